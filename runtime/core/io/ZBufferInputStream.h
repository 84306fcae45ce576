#pragma once
// An input stream over the bytes of a shared buffer. The stream takes no reference on the buffer:
// its creator keeps the buffer alive and unchanged while the stream is read.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "system/io/IInputStream.h"

class ZBufferInputStream final : public IInputStream {
public:
    ZBufferInputStream(const uint8_t* data, int64_t size);
    ~ZBufferInputStream() override = default;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override;        // position < size
    bool CanSeek() override;       // true
    int64_t GetSize() override;
    int64_t GetPosition() override;
    void Close() override;         // nothing to close
    ZString GetErrorText() override; // always empty
    // Advances by min(count, size - position) and returns it; -1 at the end or for a negative count.
    int64_t Skip(int64_t count) override;
    // Origin 1 from the end, 2 from the start, 3 from the current position; another origin leaves
    // the position. A result beyond the size stops at the size and answers -1; a result before
    // the start answers -1 and leaves the position; else 0.
    int64_t Seek(int64_t offset, int32_t origin) override;
    // Copies min(count, size - position) bytes and advances; -1 at the end or for a bad argument.
    int64_t Read(void* destination, int64_t count) override;
    // The next byte as 0..255, or -1 at the end.
    int32_t ReadByte() override;

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }

    std::atomic<int32_t> m_nRefCount;
    int64_t m_nPosition;
    int64_t m_nSize;
    const uint8_t* m_pData;
};

// A new stream (count 1, position 0) over the handle's bytes; a null handle gives an empty stream.
// Null when memory runs out. Release it with Release().
ZBufferInputStream* CreateBufferInputStream(const ZSharedBuffer* handle);
