#include "runtime/core/io/ZBufferInputStream.h"

#include <cstring>
#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ReferenceCounting.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZBufferInputStream, m_nRefCount) == 8);
static_assert(offsetof(ZBufferInputStream, m_nPosition) == 16);
static_assert(offsetof(ZBufferInputStream, m_nSize) == 24);
static_assert(offsetof(ZBufferInputStream, m_pData) == 32);
static_assert(sizeof(ZBufferInputStream) == 40);
#pragma GCC diagnostic pop

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZBufferInputStream::StaticTypeID(), 0},
    {IInputStream::StaticTypeID(), 0},
    {IBaseInputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZBufferInputStream::ZBufferInputStream(const uint8_t* data, int64_t size)
    : m_nRefCount(1), m_nPosition(0), m_nSize(size), m_pData(data) {}

ZVariantRef ZBufferInputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZBufferInputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZBufferInputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZBufferInputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZBufferInputStream::IsOpen() { return m_nPosition < m_nSize; }
bool ZBufferInputStream::CanSeek() { return true; }
int64_t ZBufferInputStream::GetSize() { return m_nSize; }
int64_t ZBufferInputStream::GetPosition() { return m_nPosition; }
void ZBufferInputStream::Close() {}
ZString ZBufferInputStream::GetErrorText() { return ZString(); }

int64_t ZBufferInputStream::Skip(int64_t count) {
    if (m_nPosition >= m_nSize || count < 0) return -1;
    const int64_t remaining = m_nSize - m_nPosition;
    const int64_t step = count < remaining ? count : remaining;
    m_nPosition += step;
    return step;
}

int64_t ZBufferInputStream::Seek(int64_t offset, int32_t origin) {
    // The target is computed without overflow: every base lies in [0, size].
    int64_t base;
    switch (origin) {
    case SEEK_ORIGIN_END: base = m_nSize; break;
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = m_nPosition; break;
    default: return 0;
    }
    if (offset < -base) return -1; // before the start: refused, the position stays
    if (offset > m_nSize - base) {
        m_nPosition = m_nSize;
        return -1;
    }
    m_nPosition = base + offset;
    return 0;
}

int64_t ZBufferInputStream::Read(void* destination, int64_t count) {
    if (m_nPosition >= m_nSize || count < 0) return -1;
    const int64_t remaining = m_nSize - m_nPosition;
    const int64_t n = count < remaining ? count : remaining;
    if (n > 0) {
        if (destination == nullptr) return -1;
        memcpy(destination, m_pData + m_nPosition, static_cast<size_t>(n));
    }
    m_nPosition += n;
    return n;
}

int32_t ZBufferInputStream::ReadByte() {
    if (m_nPosition >= m_nSize) return -1;
    // Unsigned, so that a byte 0xFF is not taken for the end of the data.
    return m_pData[m_nPosition++];
}

ZBufferInputStream* CreateBufferInputStream(const ZSharedBuffer* handle) {
    void* memory = MemAllocAligned(sizeof(ZBufferInputStream), alignof(ZBufferInputStream) < 16 ? 16 : alignof(ZBufferInputStream));
    if (memory == nullptr) return nullptr;
    if (handle == nullptr) return new (memory) ZBufferInputStream(nullptr, 0);
    return new (memory) ZBufferInputStream(handle->GetData(), handle->m_nLength);
}
