#include "system/io/ZFileOutputStream.h"

#include <cstddef>
#include <cstring>

#include "system/io/StreamObjects.h"
#include "system/io/StreamPath.h"

struct ZFileOutputStreamLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZFileOutputStream, m_nRefCount) == 8, "the reference count follows the vtable pointer");
#pragma GCC diagnostic pop
};

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZFileOutputStream::StaticTypeID(), 0},
    {IOutputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZFileOutputStream::ZFileOutputStream(const ZString& path)
    : m_nRefCount(1), m_pBuffer(nullptr), m_nBuffered(0), m_bWriteFailed(false) {
    ZString mapped;
    ZString reason;
    if (!OpenStreamFile(m_File, path, platform::FileOpenMode::CreateAlways, mapped, reason)) {
        m_sErrorText = reason;
        return;
    }
    // Without the buffer the stream still works, one system call per write.
    m_pBuffer = static_cast<uint8_t*>(MemAlloc(kBufferSize));
}

ZFileOutputStream::~ZFileOutputStream() {
    if (m_File.IsOpen()) Close();
    MemFree(m_pBuffer);
}

ZFileOutputStream* ZFileOutputStream::Create(const ZString& path) { return NewStreamObject<ZFileOutputStream>(path); }

ZVariantRef ZFileOutputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZFileOutputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZFileOutputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZFileOutputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZFileOutputStream::IsOpen() { return m_File.IsOpen(); }

bool ZFileOutputStream::WriteBuffered() {
    if (m_nBuffered == 0) return true;
    const int64_t written = m_File.Write(m_pBuffer, m_nBuffered);
    m_nBuffered = 0;
    if (written < 0) {
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

int64_t ZFileOutputStream::Write(const void* source, int64_t count) {
    if (!m_File.IsOpen() || count < 0 || (source == nullptr && count > 0)) return -1;
    if (count == 0) return 0;
    if (m_pBuffer != nullptr && count <= int64_t(kBufferSize - m_nBuffered)) {
        memcpy(m_pBuffer + m_nBuffered, source, static_cast<size_t>(count));
        m_nBuffered += static_cast<uint32_t>(count);
        if (m_nBuffered == kBufferSize && !WriteBuffered()) return -1;
        return count;
    }
    if (!WriteBuffered()) return -1;
    if (m_pBuffer != nullptr && count < int64_t(kBufferSize)) {
        memcpy(m_pBuffer, source, static_cast<size_t>(count));
        m_nBuffered = static_cast<uint32_t>(count);
        return count;
    }
    if (m_File.Write(source, static_cast<uint64_t>(count)) < 0) {
        m_bWriteFailed = true;
        return -1;
    }
    return count;
}

bool ZFileOutputStream::Flush() {
    if (!m_File.IsOpen()) return false;
    return WriteBuffered() && !m_bWriteFailed;
}

bool ZFileOutputStream::Close() {
    if (!m_File.IsOpen()) return false;
    const bool flushed = WriteBuffered() && !m_bWriteFailed;
    const bool closed = m_File.Close();
    MemFree(m_pBuffer);
    m_pBuffer = nullptr;
    return flushed && closed;
}

bool ZFileOutputStream::CanSeek() { return true; }

int64_t ZFileOutputStream::Seek(int64_t offset, int32_t origin) {
    if (!m_File.IsOpen()) return -1;
    platform::SeekOrigin from;
    switch (origin) {
    case SEEK_ORIGIN_END: from = platform::SeekOrigin::End; break;
    case SEEK_ORIGIN_BEGIN: from = platform::SeekOrigin::Begin; break;
    case SEEK_ORIGIN_CURRENT: from = platform::SeekOrigin::Current; break;
    default: return -1;
    }
    if (!WriteBuffered()) return -1;
    return m_File.Seek(offset, from) < 0 ? -1 : 0;
}

ZString ZFileOutputStream::GetErrorText() { return m_sErrorText; }
