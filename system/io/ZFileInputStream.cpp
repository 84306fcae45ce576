#include "system/io/ZFileInputStream.h"

#include <cstddef>
#include <cstring>

#include "system/io/StreamObjects.h"
#include "system/io/StreamPath.h"

struct ZFileInputStreamLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZFileInputStream, m_nRefCount) == 8, "the reference count follows the vtable pointer");
#pragma GCC diagnostic pop
};

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZFileInputStream::StaticTypeID(), 0},
    {IInputStream::StaticTypeID(), 0},
    {IBaseInputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

// base + offset, false when it overflows or is negative.
bool AddPosition(int64_t base, int64_t offset, int64_t* result) {
    if (__builtin_add_overflow(base, offset, result)) return false;
    return *result >= 0;
}

} // namespace

ZFileInputStream::ZFileInputStream(const ZString& path)
    : m_nRefCount(1), m_nSize(-1), m_nPosition(0), m_pBuffer(nullptr), m_nBufferStart(0), m_nBufferLength(0) {
    ZString mapped;
    ZString reason;
    if (OpenStreamFile(m_File, path, platform::FileOpenMode::Read, mapped, reason)) {
        // Without the buffer the stream still works, one system call per read.
        m_pBuffer = static_cast<uint8_t*>(MemAlloc(kBufferSize));
        return;
    }
    m_sErrorText = ZString::FromLiteral("Failed to open file '") + mapped + "' for read - " + reason;
}

ZFileInputStream::~ZFileInputStream() { Close(); }

ZFileInputStream* ZFileInputStream::Create(const ZString& path) { return NewStreamObject<ZFileInputStream>(path); }

ZVariantRef ZFileInputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZFileInputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZFileInputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZFileInputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZFileInputStream::IsOpen() { return m_File.IsOpen(); }
bool ZFileInputStream::CanSeek() { return true; }

int64_t ZFileInputStream::GetSize() {
    if (!m_File.IsOpen()) return -1;
    if (m_nSize == -1) m_nSize = m_File.GetSize();
    return m_nSize;
}

int64_t ZFileInputStream::GetPosition() { return m_File.IsOpen() ? m_nPosition : -1; }

void ZFileInputStream::DropBuffer() {
    MemFree(m_pBuffer);
    m_pBuffer = nullptr;
    m_nBufferLength = 0;
}

void ZFileInputStream::Close() {
    m_File.Close();
    DropBuffer();
}

ZString ZFileInputStream::GetErrorText() { return m_sErrorText; }

int64_t ZFileInputStream::Skip(int64_t count) {
    int64_t target;
    if (!m_File.IsOpen() || !AddPosition(m_nPosition, count, &target)) return 0;
    m_nPosition = target;
    return count;
}

int64_t ZFileInputStream::Seek(int64_t offset, int32_t origin) {
    if (!m_File.IsOpen()) return -1;
    int64_t base;
    switch (origin) {
    case SEEK_ORIGIN_END: base = m_File.GetSize(); break;
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = m_nPosition; break;
    default: return -1;
    }
    int64_t target;
    if (base < 0 || !AddPosition(base, offset, &target)) return -1;
    m_nPosition = target;
    return 0;
}

int64_t ZFileInputStream::Read(void* destination, int64_t count) {
    if (!m_File.IsOpen() || count < 0 || (destination == nullptr && count > 0)) return -1;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int64_t done = 0;
    // What the buffer already holds at the read position.
    if (m_nPosition >= m_nBufferStart && m_nPosition - m_nBufferStart < int64_t(m_nBufferLength)) {
        const int64_t available = m_nBufferStart + m_nBufferLength - m_nPosition;
        const int64_t take = count < available ? count : available;
        memcpy(out, m_pBuffer + (m_nPosition - m_nBufferStart), static_cast<size_t>(take));
        done = take;
        m_nPosition += take;
    }
    if (done == count) return done;

    const int64_t remaining = count - done;
    if (m_pBuffer == nullptr || remaining >= int64_t(kBufferSize)) {
        const int64_t n = m_File.ReadAt(out + done, static_cast<uint64_t>(remaining), static_cast<uint64_t>(m_nPosition));
        if (n < 0) return -1;
        m_nPosition += n;
        return done + n;
    }
    const int64_t n = m_File.ReadAt(m_pBuffer, kBufferSize, static_cast<uint64_t>(m_nPosition));
    if (n < 0) {
        m_nBufferLength = 0;
        return -1;
    }
    m_nBufferStart = m_nPosition;
    m_nBufferLength = static_cast<uint32_t>(n);
    const int64_t take = remaining < n ? remaining : n;
    memcpy(out + done, m_pBuffer, static_cast<size_t>(take));
    m_nPosition += take;
    return done + take;
}

int32_t ZFileInputStream::ReadByte() {
    if (m_File.IsOpen() && m_nPosition >= m_nBufferStart && m_nPosition - m_nBufferStart < int64_t(m_nBufferLength)) {
        return m_pBuffer[m_nPosition++ - m_nBufferStart];
    }
    uint8_t value;
    return Read(&value, 1) == 1 ? value : -1;
}
