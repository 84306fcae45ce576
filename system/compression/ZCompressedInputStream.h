#pragma once
// "System.Compression.CompressedInputStream": inflates a zlib (RFC 1950) or, with the gzip flag,
// a gzip (RFC 1952) byte sequence taken from a shared byte buffer or from another input stream.
// The whole input is taken at the first Read: a source buffer must stay alive and unchanged for
// the life of the stream; from a source stream everything that remains (its size minus its
// position) is read at once into memory, and nothing more is read from it afterwards.
//
// Creation arguments (typed list): the source, a ZSharedBuffer* or an input stream
// (IInputStream*, or an IBaseInputStream* / IComponentInterface* that offers IInputStream); then
// the gzip flag (bool, optional, default false; counted only when it is a bool). A source of any
// other type is refused: the stream then answers -1 to Read and says why in GetErrorText.
//
// Damaged input is reported: Read answers -1 once zlib finds corrupt data or the data ends before
// the end of the compressed stream, and GetErrorText tells which. The clean end answers 0.
#include <atomic>
#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/module/IModule.h"
#include "system/compression/ZDecompressor.h"
#include "system/io/IInputStream.h"

class ZCompressedInputStream final : public IInputStream {
public:
    explicit ZCompressedInputStream(const SComponentArguments& arguments);
    // The buffer is not counted: it belongs to the caller (may be null: an empty source).
    ZCompressedInputStream(ZSharedBuffer* source, bool gzip);
    // Holds a reference on the source stream (may be null: an empty source).
    ZCompressedInputStream(IInputStream* source, bool gzip);
    ~ZCompressedInputStream() override; // releases the decompressor and the source stream
    ZCompressedInputStream(const ZCompressedInputStream&) = delete;
    ZCompressedInputStream& operator=(const ZCompressedInputStream&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Before the input is taken from a source stream: that stream's IsOpen. Afterwards, and for a
    // buffer source, true, until an error is recorded.
    bool IsOpen() override;
    bool CanSeek() override;      // false
    int64_t GetSize() override;     // -1
    int64_t GetPosition() override; // -1
    void Close() override;        // closes the source stream, if any
    // The recorded error, else the source stream's error text, else empty.
    ZString GetErrorText() override;
    int64_t Skip(int64_t count) override;                   // -1
    int64_t Seek(int64_t offset, int32_t origin) override;  // -1
    // The number of bytes produced (up to count): fewer than asked at the end of the data, 0
    // after it and while a source yields nothing; -1 for a bad argument or once the input
    // proved damaged.
    int64_t Read(void* destination, int64_t count) override;
    // The next byte unsigned (0..255), as the System.IO streams answer it; -1 at the end of the
    // data or on an error.
    int32_t ReadByte() override;

    static TypeID StaticTypeID() { return TypeOf<ZCompressedInputStream>(); }

    std::atomic<int32_t> m_nRefCount;
    ZSharedBuffer* m_pSourceBuffer;
    ZDecompressor* m_pDecompressor;
    IInputStream* m_pSourceStream;

private:
    void Start(ZSharedBuffer* buffer, IInputStream* stream, bool gzip);
    // Hands the source's bytes to the decompressor once.
    void TakeInput();
};

// A new compressed input stream (count 1) over a buffer or a stream; release it with Release().
ZCompressedInputStream* CreateCompressedInputStream(ZSharedBuffer* source, bool gzip = false);
ZCompressedInputStream* CreateCompressedInputStream(IInputStream* source, bool gzip = false);
