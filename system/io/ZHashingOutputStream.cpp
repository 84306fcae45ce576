#include "system/io/ZHashingOutputStream.h"

#include <cstddef>

#include "runtime/core/config/Crc32.h"
#include "system/io/StreamObjects.h"

struct ZHashingOutputStreamLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZHashingOutputStream, m_nRefCount) == 8, "the reference count follows the vtable pointer");
    static_assert(offsetof(ZHashingOutputStream, m_nTotal) == 16 && offsetof(ZHashingOutputStream, m_nHash) == 24 &&
                  offsetof(ZHashingOutputStream, m_pTarget) == 32 && sizeof(ZHashingOutputStream) == 40);
#pragma GCC diagnostic pop
};

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZHashingOutputStream::StaticTypeID(), 0},
    {IOutputStream::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

uint32_t ZHashingOutputStream::UpdateHash(uint32_t h, const void* bytes, uint64_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (uint64_t i = 0; i < count; ++i) h = (h >> 8) ^ crc32_detail::kCrc32Table[(h ^ p[i]) & 0xFF];
    return h;
}

ZHashingOutputStream::ZHashingOutputStream(IOutputStream* target)
    : m_nRefCount(1), m_nTotal(0), m_nHash(0xFFFFFFFFu), m_pTarget(target) {
    if (m_pTarget != nullptr) m_pTarget->AddRef();
}

ZHashingOutputStream::~ZHashingOutputStream() {
    if (m_pTarget != nullptr) m_pTarget->Release();
}

ZHashingOutputStream* ZHashingOutputStream::Create(IOutputStream* target) {
    return NewStreamObject<ZHashingOutputStream>(target);
}

ZVariantRef ZHashingOutputStream::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZHashingOutputStream::AddRef() { return CountedAddRef(m_nRefCount); }
int32_t ZHashingOutputStream::Release() { return CountedRelease(this, m_nRefCount); }
void* ZHashingOutputStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZHashingOutputStream::IsOpen() { return m_pTarget != nullptr && m_pTarget->IsOpen(); }

int64_t ZHashingOutputStream::Write(const void* source, int64_t count) {
    if (m_pTarget == nullptr || count < 0 || (source == nullptr && count > 0)) return -1;
    m_nTotal += count;
    m_nHash = ~UpdateHash(m_nHash, source, static_cast<uint64_t>(count));
    return m_pTarget->Write(source, count);
}

bool ZHashingOutputStream::Flush() { return m_pTarget != nullptr && m_pTarget->Flush(); }
bool ZHashingOutputStream::Close() { return m_pTarget != nullptr && m_pTarget->Close(); }
bool ZHashingOutputStream::CanSeek() { return m_pTarget != nullptr && m_pTarget->CanSeek(); }
int64_t ZHashingOutputStream::Seek(int64_t offset, int32_t origin) {
    return m_pTarget != nullptr ? m_pTarget->Seek(offset, origin) : -1;
}
ZString ZHashingOutputStream::GetErrorText() { return m_pTarget != nullptr ? m_pTarget->GetErrorText() : ZString(); }
