#include "system/io/ZMemoryOutputStream.h"

#include <cstddef>

#include "system/io/StreamObjects.h"

struct ZMemoryOutputStreamLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZMemoryOutputStream, m_nRefCount) == 8, "the reference count follows the vtable pointer");
    static_assert(offsetof(ZMemoryOutputStream, m_pArray) == 16 && offsetof(ZMemoryOutputStream, m_fGrowthFactor) == 24 &&
                  offsetof(ZMemoryOutputStream, m_nExtraGrowth) == 28 && sizeof(ZMemoryOutputStream) == 32);
#pragma GCC diagnostic pop
};

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZMemoryOutputStream::StaticTypeID(), 0},
    {IOutputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

constexpr uint32_t kMaxArrayBytes = 0xFFFFFFFFu;

} // namespace

ZMemoryOutputStream::ZMemoryOutputStream(TArray<uint8_t>* target, float growthFactor, uint32_t extraGrowth)
    : m_nRefCount(1), m_pArray(target), m_fGrowthFactor(growthFactor), m_nExtraGrowth(extraGrowth) {}

ZMemoryOutputStream* ZMemoryOutputStream::Create(TArray<uint8_t>* target, float growthFactor, uint32_t extraGrowth) {
    return NewStreamObject<ZMemoryOutputStream>(target, growthFactor, extraGrowth);
}

ZVariantRef ZMemoryOutputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZMemoryOutputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZMemoryOutputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZMemoryOutputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZMemoryOutputStream::IsOpen() { return m_pArray != nullptr; }

int64_t ZMemoryOutputStream::Write(const void* source, int64_t count) {
    if (m_pArray == nullptr || count == 0) return 0;
    if (count < 0 || source == nullptr) return -1;
    const uint32_t size = m_pArray->Size();
    if (uint64_t(count) > uint64_t(kMaxArrayBytes - size)) return -1; // the size would wrap
    const uint32_t needed = size + static_cast<uint32_t>(count);
    if (m_pArray->Capacity() < needed) {
        const float wanted = float(needed) * m_fGrowthFactor + float(m_nExtraGrowth);
        uint32_t capacity = needed;
        if (wanted >= float(kMaxArrayBytes)) {
            capacity = kMaxArrayBytes;
        } else if (wanted > float(needed)) { // also false for a NaN factor
            const uint64_t rounded = static_cast<uint64_t>(wanted);
            if (rounded > needed) capacity = static_cast<uint32_t>(rounded);
        }
        m_pArray->Reserve(capacity, false);
    }
    m_pArray->AppendRange(static_cast<const uint8_t*>(source), static_cast<uint32_t>(count));
    return count;
}

bool ZMemoryOutputStream::Flush() { return true; }
bool ZMemoryOutputStream::Close() { return true; }
bool ZMemoryOutputStream::CanSeek() { return false; }
int64_t ZMemoryOutputStream::Seek(int64_t, int32_t) { return m_pArray != nullptr ? int64_t(m_pArray->Size()) : -1; }
ZString ZMemoryOutputStream::GetErrorText() { return ZString(); }
