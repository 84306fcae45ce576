#pragma once
// An input stream over a caller's block of memory (component "System.IO.MemoryInputStream"). The
// stream owns nothing: the memory must outlive it and stay unchanged while it is read.
#include <atomic>
#include <cstdint>

#include "system/io/IInputStream.h"

// A block of memory as one creation argument of "System.IO.MemoryInputStream": the first byte
// and the end (one past the last byte).
struct SMemoryRange {
    const void* m_pStart;
    const void* m_pEnd;
};

class ZMemoryInputStream final : public IInputStream {
public:
    // Reads the bytes from start up to end (end before start gives an empty stream). Count 1.
    ZMemoryInputStream(const void* start, const void* end);
    ~ZMemoryInputStream() override = default;

    // A new stream from the default allocator; null when memory ran out.
    static ZMemoryInputStream* Create(const void* start, const void* end);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZMemoryInputStream, IInputStream and IBaseInputStream.
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override;         // true
    bool CanSeek() override;        // true
    int64_t GetSize() override;     // end - start
    int64_t GetPosition() override;
    void Close() override;          // nothing to close
    ZString GetErrorText() override; // always empty
    // Advances by min(count, size - position) and answers it; 0 for a count of 0 or less.
    int64_t Skip(int64_t count) override;
    // Origin 1 from the end, 2 from the start, 3 from the current position; the result is kept
    // within [0, size], set as the position and answered. Another origin leaves the position
    // and answers it.
    int64_t Seek(int64_t offset, int32_t origin) override;
    // Copies min(count, size - position) bytes and advances; 0 at the end; -1 for a negative
    // count or a null destination.
    int64_t Read(void* destination, int64_t count) override;
    // The next byte (0..255), or -1 at the end.
    int32_t ReadByte() override;

    // The first byte of the memory, whatever the read position.
    const uint8_t* GetData() const { return m_pStart; }

    static TypeID StaticTypeID() { return TypeOf<ZMemoryInputStream>(); }

private:
    std::atomic<int32_t> m_nRefCount;
    const uint8_t* m_pStart;
    const uint8_t* m_pEnd;
    int64_t m_nPosition;

    friend struct ZMemoryInputStreamLayout;
};
