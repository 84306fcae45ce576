#include "system/physics/ZPhysicsInputStreamAdapter.h"

#include "runtime/core/module/DebugPrintf.h"

ZPhysicsInputStreamAdapter::ZPhysicsInputStreamAdapter(IInputStream* stream) {
    if (stream == nullptr) {
        Fail("no stream");
        return;
    }
    const int64_t size = stream->GetSize();
    if (size < 0) {
        Fail("the stream's size is unknown");
        return;
    }
    if (size > int64_t(0xFFFFFFFF)) {
        Fail("the stream holds more than 4 GiB - 1 bytes");
        return;
    }
    const int64_t position = stream->GetPosition();
    m_nLength = uint32_t(size);
    m_nPosition = position > 0 ? uint32_t(position < size ? position : size) : 0;
    m_bHoldsReference = stream->AddRef() >= 0;
    m_pStream = stream;
}

ZPhysicsInputStreamAdapter::~ZPhysicsInputStreamAdapter() {
    if (m_pStream != nullptr && m_bHoldsReference) m_pStream->Release();
}

void ZPhysicsInputStreamAdapter::Fail(const char* what) {
    if (!m_bFailed) DebugPrintf("ZPhysicsInputStreamAdapter: %s\n", what);
    m_bFailed = true;
}

uint32_t ZPhysicsInputStreamAdapter::read(void* destination, uint32_t count) {
    if (count == 0) return 0;
    if (m_pStream == nullptr || destination == nullptr) {
        Fail(m_pStream == nullptr ? "read from an unusable adapter" : "read into a null destination");
        return 0;
    }
    const int64_t got = m_pStream->Read(destination, int64_t(count));
    if (got < 0) {
        Fail("the stream failed to read");
        return 0;
    }
    const uint32_t n = got < int64_t(count) ? uint32_t(got) : count;
    if (n < count) Fail("read past the end of the stream");
    const uint64_t position = uint64_t(m_nPosition) + n;
    m_nPosition = uint32_t(position < m_nLength ? position : m_nLength);
    return n;
}

uint32_t ZPhysicsInputStreamAdapter::getLength() const { return m_nLength; }

uint32_t ZPhysicsInputStreamAdapter::tell() const { return m_nPosition; }

void ZPhysicsInputStreamAdapter::seek(uint32_t offset) {
    if (m_pStream == nullptr) {
        Fail("seek on an unusable adapter");
        return;
    }
    if (offset > m_nLength) {
        Fail("seek beyond the end of the stream");
        offset = m_nLength;
    }
    if (m_pStream->CanSeek()) {
        const int64_t reached = m_pStream->Seek(int64_t(offset), SEEK_ORIGIN_BEGIN);
        if (reached != int64_t(offset)) {
            Fail("the stream could not seek");
            if (reached >= 0 && reached <= int64_t(m_nLength)) m_nPosition = uint32_t(reached);
            return;
        }
        m_nPosition = offset;
        return;
    }
    if (offset < m_nPosition) {
        Fail("the stream cannot move back");
        return;
    }
    const int64_t wanted = int64_t(offset) - int64_t(m_nPosition);
    const int64_t skipped = wanted == 0 ? 0 : m_pStream->Skip(wanted);
    if (skipped > 0) m_nPosition += uint32_t(skipped < wanted ? skipped : wanted);
    if (skipped != wanted) Fail("the stream could not skip forward");
}
