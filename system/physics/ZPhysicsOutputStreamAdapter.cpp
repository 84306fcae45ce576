#include "system/physics/ZPhysicsOutputStreamAdapter.h"

#include "runtime/core/module/DebugPrintf.h"

ZPhysicsOutputStreamAdapter::ZPhysicsOutputStreamAdapter(IOutputStream* stream) {
    if (stream == nullptr) {
        Fail("no stream");
        return;
    }
    m_bHoldsReference = stream->AddRef() >= 0;
    m_pStream = stream;
}

ZPhysicsOutputStreamAdapter::~ZPhysicsOutputStreamAdapter() {
    if (m_pStream != nullptr && m_bHoldsReference) m_pStream->Release();
}

void ZPhysicsOutputStreamAdapter::Fail(const char* what) {
    if (!m_bFailed) DebugPrintf("ZPhysicsOutputStreamAdapter: %s\n", what);
    m_bFailed = true;
}

uint32_t ZPhysicsOutputStreamAdapter::write(const void* source, uint32_t count) {
    if (count == 0) return 0;
    if (m_pStream == nullptr || source == nullptr) {
        Fail(m_pStream == nullptr ? "write to an unusable adapter" : "write from a null source");
        return 0;
    }
    const int64_t taken = m_pStream->Write(source, int64_t(count));
    if (taken < 0) {
        Fail("the stream failed to write");
        return 0;
    }
    const uint32_t n = taken < int64_t(count) ? uint32_t(taken) : count;
    if (n < count) Fail("the stream took fewer bytes than written");
    m_nBytesWritten += n;
    return n;
}
