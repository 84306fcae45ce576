#pragma once
// An output stream into a file (component "System.IO.FileOutputStream").
//
// The path is mapped as StreamPath.h describes (so a "temporaryOnlineStorage:" path that climbs
// out of its folder is refused, and ".." is folded before anything is created). The missing
// folders of the file's own folder are then created from the top down: only that folder and the
// folders above it, never a folder that a later ".." would leave again (a bare drive such as
// "C:" is skipped). The file is created, or emptied when it exists. A stream whose file did not
// open answers IsOpen false, its GetErrorText gives the system's reason, and every other
// operation fails.
//
// Writes are collected in a buffer of kBufferSize bytes and handed to the file when it is full
// and by Flush, Seek, Close and the destructor, as a buffered C file stream does; a write error
// may therefore show only at one of those. Counts and positions are 64-bit.
#include <atomic>
#include <cstdint>

#include "platform/os/File.h"
#include "system/io/IOutputStream.h"

class ZFileOutputStream final : public IOutputStream {
public:
    static constexpr uint32_t kBufferSize = 32 * 1024;

    // Opens the file at once (count 1). Use Create for a stream from the default allocator.
    explicit ZFileOutputStream(const ZString& path);
    ~ZFileOutputStream() override; // closes an open file (writing what is buffered)
    ZFileOutputStream(const ZFileOutputStream&) = delete;
    ZFileOutputStream& operator=(const ZFileOutputStream&) = delete;

    // A new stream from the default allocator (count 1), open or not; null when memory ran out.
    static ZFileOutputStream* Create(const ZString& path);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZFileOutputStream and IOutputStream.
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override; // the file is open
    // Takes count bytes; answers count, or -1 without file, for a negative count, a null source
    // or when the file reports an error.
    int64_t Write(const void* source, int64_t count) override;
    // Hands the buffered bytes to the file; false without file or when that fails.
    bool Flush() override;
    // Flushes and closes; true when both succeeded, false without file.
    bool Close() override;
    bool CanSeek() override; // true
    // Flushes, then moves: origin 1 from the end, 2 from the start, 3 from the current position.
    // Answers 0; -1 (position kept) without file, for another origin, when the position would be
    // negative or the flush failed. Positions past the end are allowed: a write there fills the
    // gap with zeros.
    int64_t Seek(int64_t offset, int32_t origin) override;
    ZString GetErrorText() override; // the system's reason when the file did not open

    static TypeID StaticTypeID() { return TypeOf<ZFileOutputStream>(); }

private:
    bool WriteBuffered();

    std::atomic<int32_t> m_nRefCount;
    platform::File m_File;
    ZString m_sErrorText;
    uint8_t* m_pBuffer;       // kBufferSize bytes, null when writes go straight to the file
    uint32_t m_nBuffered;     // bytes waiting in the buffer
    bool m_bWriteFailed;      // a buffered write failed; reported by Flush and Close

    friend struct ZFileOutputStreamLayout;
};
