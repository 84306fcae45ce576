#include "system/io/ZMemoryInputStream.h"

#include <cstddef>
#include <cstring>

#include "system/io/StreamObjects.h"

struct ZMemoryInputStreamLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZMemoryInputStream, m_nRefCount) == 8, "the reference count follows the vtable pointer");
    static_assert(offsetof(ZMemoryInputStream, m_pStart) == 16 && offsetof(ZMemoryInputStream, m_pEnd) == 24 &&
                  offsetof(ZMemoryInputStream, m_nPosition) == 32 && sizeof(ZMemoryInputStream) == 40);
#pragma GCC diagnostic pop
};

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZMemoryInputStream::StaticTypeID(), 0},
    {IInputStream::StaticTypeID(), 0},
    {IBaseInputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZMemoryInputStream::ZMemoryInputStream(const void* start, const void* end)
    : m_nRefCount(1), m_pStart(static_cast<const uint8_t*>(start)), m_pEnd(static_cast<const uint8_t*>(end)),
      m_nPosition(0) {
    if (m_pStart == nullptr || m_pEnd == nullptr || m_pEnd < m_pStart) m_pEnd = m_pStart;
}

ZMemoryInputStream* ZMemoryInputStream::Create(const void* start, const void* end) {
    return NewStreamObject<ZMemoryInputStream>(start, end);
}

ZVariantRef ZMemoryInputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZMemoryInputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZMemoryInputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZMemoryInputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZMemoryInputStream::IsOpen() { return true; }
bool ZMemoryInputStream::CanSeek() { return true; }
int64_t ZMemoryInputStream::GetSize() { return m_pEnd - m_pStart; }
int64_t ZMemoryInputStream::GetPosition() { return m_nPosition; }
void ZMemoryInputStream::Close() {}
ZString ZMemoryInputStream::GetErrorText() { return ZString(); }

int64_t ZMemoryInputStream::Skip(int64_t count) {
    if (count <= 0) return 0;
    const int64_t remaining = GetSize() - m_nPosition;
    const int64_t step = count < remaining ? count : remaining;
    m_nPosition += step;
    return step;
}

int64_t ZMemoryInputStream::Seek(int64_t offset, int32_t origin) {
    const int64_t size = GetSize();
    int64_t base;
    switch (origin) {
    case SEEK_ORIGIN_END: base = size; break;
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = m_nPosition; break;
    default: return m_nPosition;
    }
    // Every base lies in [0, size], so the clamp is done without overflow.
    int64_t target;
    if (offset < -base) {
        target = 0;
    } else if (offset > size - base) {
        target = size;
    } else {
        target = base + offset;
    }
    m_nPosition = target;
    return target;
}

int64_t ZMemoryInputStream::Read(void* destination, int64_t count) {
    if (count < 0) return -1;
    const int64_t remaining = GetSize() - m_nPosition;
    const int64_t n = count < remaining ? count : remaining;
    if (n <= 0) return 0;
    if (destination == nullptr) return -1;
    memcpy(destination, m_pStart + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return n;
}

int32_t ZMemoryInputStream::ReadByte() {
    if (m_nPosition >= GetSize()) return -1;
    return m_pStart[m_nPosition++];
}
