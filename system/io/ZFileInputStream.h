#pragma once
// An input stream over a file (component "System.IO.FileInputStream").
//
// The path is mapped as StreamPath.h describes and opened for reading; a stream whose file did not
// open answers IsOpen false, tells why through GetErrorText ("Failed to open file '<mapped path>'
// for read - <reason>") and fails every other operation (-1, 0 or false as listed below).
// Positions, sizes and skips are 64-bit, so files beyond 4 GiB work throughout.
//
// Reads go through a read-ahead buffer of kBufferSize bytes, so that small reads (single bytes,
// the binary and text readers) do not each cost a system call; reads of at least the buffer's
// size go straight to the file.
#include <atomic>
#include <cstdint>

#include "platform/os/File.h"
#include "system/io/IInputStream.h"

class ZFileInputStream final : public IInputStream {
public:
    static constexpr uint32_t kBufferSize = 32 * 1024;

    // Opens the file at once (count 1). Use Create for a stream from the default allocator.
    explicit ZFileInputStream(const ZString& path);
    ~ZFileInputStream() override; // closes an open file
    ZFileInputStream(const ZFileInputStream&) = delete;
    ZFileInputStream& operator=(const ZFileInputStream&) = delete;

    // A new stream from the default allocator (count 1), open or not; null when memory ran out.
    static ZFileInputStream* Create(const ZString& path);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZFileInputStream, IInputStream and IBaseInputStream.
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override;        // the file is open
    bool CanSeek() override;       // true
    int64_t GetSize() override;    // the file's size (asked once, then kept); -1 without file
    int64_t GetPosition() override; // the read position; -1 without file
    void Close() override;         // closes the file; the stream stays closed
    ZString GetErrorText() override; // why opening failed; empty otherwise
    // Moves forward by count bytes (a negative count moves back); answers count, or 0 when the
    // position would become negative or there is no file. The position may pass the end, as a
    // seek may; reads there answer 0.
    int64_t Skip(int64_t count) override;
    // Origin 1 from the end, 2 from the start, 3 from the current position. Answers 0 when the
    // position moved; -1 (position kept) without file, for another origin or when the position
    // would be negative. Positions past the end are allowed.
    int64_t Seek(int64_t offset, int32_t origin) override;
    // Copies up to count bytes; the number read (short only at the end of the file), 0 for a
    // count of 0, -1 without file, for a negative count, a null destination or a read error.
    int64_t Read(void* destination, int64_t count) override;
    // The next byte (0..255), or -1 at the end of the file, on an error or without file.
    int32_t ReadByte() override;

    static TypeID StaticTypeID() { return TypeOf<ZFileInputStream>(); }

private:
    void DropBuffer();

    std::atomic<int32_t> m_nRefCount;
    platform::File m_File;
    int64_t m_nSize;          // -1 until first asked
    ZString m_sErrorText;
    int64_t m_nPosition;      // the read position
    uint8_t* m_pBuffer;       // kBufferSize bytes, null when reads go unbuffered
    int64_t m_nBufferStart;   // file offset of the buffer's first byte
    uint32_t m_nBufferLength; // valid bytes in the buffer

    friend struct ZFileInputStreamLayout;
};
