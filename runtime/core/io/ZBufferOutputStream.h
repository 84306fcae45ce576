#pragma once
// An output stream that writes into the shared buffer held by a caller's handle, from its first
// byte on. Bytes are staged 1024 at a time and moved into the buffer by Flush, Close and the
// destructor; the buffer grows (through ZSharedBuffer::Resize, which also makes a private copy
// of a shared block) as the stream needs. The caller alone should hold the handle while the
// stream writes, and the handle must outlive the stream.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "system/io/IOutputStream.h"

class ZBufferOutputStream final : public IOutputStream {
public:
    static constexpr uint32_t kStagingSize = 1024;

    explicit ZBufferOutputStream(ZSharedBuffer** handle);
    ~ZBufferOutputStream() override; // flushes first

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override; // true
    // Answers count; -1 (nothing written) for a negative count, a null source or when the buffer
    // would outgrow what one shared block can hold.
    int64_t Write(const void* source, int64_t count) override;
    bool Flush() override;
    bool Close() override;   // flushes; true
    bool CanSeek() override; // false
    int64_t Seek(int64_t offset, int32_t origin) override; // -1: not supported
    ZString GetErrorText() override; // always empty

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }

    std::atomic<int32_t> m_nRefCount;
    uint8_t m_aStaging[kStagingSize];
    uint32_t m_nStaged;
    uint32_t m_nWritten;
    ZSharedBuffer** m_pHandle;
};

// A new stream (count 1, nothing staged, nothing written) that writes into the buffer held by
// *handle. Null when memory runs out or the handle address is null. Release it with Release().
ZBufferOutputStream* CreateBufferOutputStream(ZSharedBuffer** handle);
