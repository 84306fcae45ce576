#pragma once
// ZFileResourceSource: the synchronous streamer's source for resources in files: mounted package
// files (the table entry gives the package slot, data offset, sizes and whether the data is
// scrambled) and, without package files, loose resource files (header, reference block, a
// skipped block, then the data) named by the file mediator.
//
// Data is read at the entry's offset; scrambled bytes are descrambled (DescrambleResourceData);
// data stored compressed is an LZ4 block that must decompress to exactly the entry's data size.
// A short read, a failed or short decompression, or a loose header that does not fit its file
// fails the resource with the reason.
#include <cstdint>

#include "runtime/resource/IResourceSource.h"

class ZLocalResourceFileMediator;
class IInputStream;
class ZFileInputStream;

class ZFileResourceSource final : public IResourceSource {
public:
    // The mediator (not owned) names loose files and tells whether package files are used.
    explicit ZFileResourceSource(ZLocalResourceFileMediator* mediator);
    ~ZFileResourceSource() override = default;

    bool Locate(int32_t index, const SResourceTableEntry& entry) override;
    bool ReadHeader(int32_t index, const SResourceTableEntry& entry, SResourceSourceHeader& header,
                    ZString& error) override;
    bool ReadData(int32_t index, const SResourceTableEntry& entry, uint8_t* destination, uint32_t size,
                  ZString& error) override;

    // Decodes stored bytes in place into destination: descrambles them when scrambled (the stored
    // bytes are changed), then copies them (storedSize 0: size bytes) or decompresses the LZ4
    // block of storedSize bytes, which must give exactly size bytes.
    static bool DecodeStoredData(uint8_t* stored, uint32_t storedSize, bool scrambled, uint8_t* destination,
                                 uint32_t size, ZString& error);

private:
    // The file that holds the entry: its package, or its loose file.
    ZString GetFileName(const SResourceTableEntry& entry);
    // That file opened (one reference), or null with the reason.
    ZFileInputStream* OpenFile(const SResourceTableEntry& entry, ZString& name, ZString& error);
    static bool ReadLooseHeader(IInputStream& stream, const ZString& name, SResourceSourceHeader& header, ZString& error);
    static bool ReadStoredData(IInputStream& stream, const SResourceTableEntry& entry, uint8_t* destination,
                               uint32_t size, ZString& error);

    ZLocalResourceFileMediator* m_pMediator;
};
