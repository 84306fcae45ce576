#pragma once
// An output stream that hashes what passes through it on its way to a target stream (component
// "System.IO.HashingOutputStream"). The save system keeps the hash in its file header.
//
// The running hash starts at 0xFFFFFFFF. Each Write continues the CRC-32 of the zlib polynomial
// (reflected 0xEDB88320) from the stored value over its bytes and stores the result inverted.
// So the stored hash is the standard CRC-32 of the data only when everything came in one Write;
// with several writes each result is inverted once more before the next write continues. Saved
// games carry this value, so the chaining is part of their format and must not change.
#include <atomic>
#include <cstdint>

#include "system/io/IOutputStream.h"

class ZHashingOutputStream final : public IOutputStream {
public:
    // Forwards to target, holding a reference on it (null: no target). Count 1.
    explicit ZHashingOutputStream(IOutputStream* target);
    ~ZHashingOutputStream() override; // releases the target

    // A new stream from the default allocator; null when memory ran out.
    static ZHashingOutputStream* Create(IOutputStream* target);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZHashingOutputStream and IOutputStream.
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override; // the target's answer; false without target
    // Counts and hashes the bytes, then answers the target's Write. -1, with nothing counted or
    // hashed, without target, for a negative count or a null source.
    int64_t Write(const void* source, int64_t count) override;
    bool Flush() override;   // the target's answer; false without target
    bool Close() override;   // the target's answer; false without target
    bool CanSeek() override; // the target's answer; false without target
    int64_t Seek(int64_t offset, int32_t origin) override; // the target's answer; -1 without target
    ZString GetErrorText() override; // the target's text; empty without target

    uint32_t GetHash() const { return m_nHash; }
    int64_t GetTotalBytes() const { return m_nTotal; }
    IOutputStream* GetTarget() const { return m_pTarget; }

    // Continues the running hash value h (not inverted) over bytes: the table-driven CRC-32 step.
    static uint32_t UpdateHash(uint32_t h, const void* bytes, uint64_t count);

    static TypeID StaticTypeID() { return TypeOf<ZHashingOutputStream>(); }

private:
    std::atomic<int32_t> m_nRefCount;
    int64_t m_nTotal;
    uint32_t m_nHash;
    IOutputStream* m_pTarget;

    friend struct ZHashingOutputStreamLayout;
};
