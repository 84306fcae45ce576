#pragma once
// Shows an engine input stream (system/io/IInputStream.h) to the physics kit as its input data
// (platform/physics/PhysicsStreams.h), so that the kit can read cooked data straight from a file,
// memory or compressed stream.
//
// The kit's interface counts in 32 bits while engine streams count in 64: the adapter accepts only
// a stream whose size is known and at most 4 GiB - 1 bytes. Any other stream (or none) gives an
// adapter that reads nothing and reports the refusal (IsUsable false, HasFailed true, one line on
// the debug output). Positions are offsets from the stream's start.
#include <cstdint>

#include "platform/physics/PhysicsStreams.h"
#include "system/io/IInputStream.h"

class ZPhysicsInputStreamAdapter final : public platform::IPhysicsInputData {
public:
    // Takes a reference on a reference-counted stream for the adapter's lifetime; a singly owned
    // stream (AddRef -1) stays its owner's and must outlive the adapter.
    explicit ZPhysicsInputStreamAdapter(IInputStream* stream);
    ~ZPhysicsInputStreamAdapter() override;
    ZPhysicsInputStreamAdapter(const ZPhysicsInputStreamAdapter&) = delete;
    ZPhysicsInputStreamAdapter& operator=(const ZPhysicsInputStreamAdapter&) = delete;

    // Reads up to count bytes; the number read. A stream error gives 0 and marks the adapter failed;
    // so does a read that ends short of count.
    uint32_t read(void* destination, uint32_t count) override;
    // The stream's size (0 for an unusable adapter).
    uint32_t getLength() const override;
    // Moves to offset from the stream's start: by seeking when the stream can, else by skipping
    // forward. An offset beyond the end stops at the end; a move the stream cannot make leaves the
    // position; both mark the adapter failed.
    void seek(uint32_t offset) override;
    uint32_t tell() const override;

    bool IsUsable() const { return m_pStream != nullptr; }
    bool HasFailed() const { return m_bFailed; }
    void ClearFailure() { m_bFailed = false; }

private:
    void Fail(const char* what);

    IInputStream* m_pStream = nullptr;
    uint32_t m_nLength = 0;
    uint32_t m_nPosition = 0;
    bool m_bHoldsReference = false;
    bool m_bFailed = false;
};
