#pragma once
// Shows an engine output stream (system/io/IOutputStream.h) to the physics kit as its output stream
// (platform/physics/PhysicsStreams.h), so that what the kit writes (cooked meshes, collections)
// goes straight to a file or memory stream.
#include <cstdint>

#include "platform/physics/PhysicsStreams.h"
#include "system/io/IOutputStream.h"

class ZPhysicsOutputStreamAdapter final : public platform::IPhysicsOutputStream {
public:
    // Takes a reference on a reference-counted stream for the adapter's lifetime; a singly owned
    // stream (AddRef -1) stays its owner's and must outlive the adapter. Without a stream every write
    // takes nothing and the adapter is failed.
    explicit ZPhysicsOutputStreamAdapter(IOutputStream* stream);
    ~ZPhysicsOutputStreamAdapter() override;
    ZPhysicsOutputStreamAdapter(const ZPhysicsOutputStreamAdapter&) = delete;
    ZPhysicsOutputStreamAdapter& operator=(const ZPhysicsOutputStreamAdapter&) = delete;

    // Writes count bytes; the number the stream took. An error or a short write marks the adapter
    // failed (an error answers 0).
    uint32_t write(const void* source, uint32_t count) override;

    // All bytes the stream took through this adapter (64-bit: the kit may write in many calls).
    uint64_t GetBytesWritten() const { return m_nBytesWritten; }
    bool IsUsable() const { return m_pStream != nullptr; }
    bool HasFailed() const { return m_bFailed; }
    void ClearFailure() { m_bFailed = false; }

private:
    void Fail(const char* what);

    IOutputStream* m_pStream = nullptr;
    uint64_t m_nBytesWritten = 0;
    bool m_bHoldsReference = false;
    bool m_bFailed = false;
};
