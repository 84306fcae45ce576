#include "runtime/entity/ZEntityRef.h"

#include "runtime/core/string/HashFnv1a.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

void* ZEntityRef::QueryInterface(TypeID type) const {
    const ZEntityType* record = GetEntityType();
    if (record == nullptr || record->m_pInterfaces == nullptr) return nullptr;
    // Size() reads the count in both storage modes: a table of one pair may be kept inline.
    const TArray<SEntityInterfaceEntry>& table = *record->m_pInterfaces;
    const uint32_t count = table.Size();
    const SEntityInterfaceEntry* pairs = table.Data();
    for (uint32_t i = 0; i < count; ++i) {
        if (pairs[i].m_pType == type) return At(pairs[i].m_nOffset);
    }
    return nullptr;
}

void ZEntityRef::SetLogicalParent(const ZEntityRef& entity, const ZEntityRef& logicalParent) {
    if (entity.IsEmpty()) return;
    ZEntityType* record = entity.GetEntityImpl()->GetOwnEntityType(0);
    record->m_nLogicalParentOffset = logicalParent.IsEmpty() ? 0 : entity.DistanceTo(logicalParent);
}

ZString ZEntityRef::GetDebugName(const ZEntityRef& ref) { return ref.IsEmpty() ? "nullptr"_zs : ZString(); }

uint32_t ComputeEntityPathHash(const ZEntityRef& ref) {
    uint32_t hash = 0;
    ZEntityRef current = ref;
    while (!current.IsEmpty()) {
        const ZEntityType* record = current.GetEntityType();
        if (record == nullptr) break;
        const uint64_t id = record->m_nEntityId;
        uint32_t h = kFnv1aOffsetBasis;
        for (int byte = 0; byte < 8; ++byte) h = HashByteFnv1a(h, char(uint8_t(id >> (8 * byte))));
        uint32_t combined = kFnv1aOffsetBasis;
        for (int byte = 0; byte < 4; ++byte) combined = HashByteFnv1a(combined, char(uint8_t(hash >> (8 * byte))));
        for (int byte = 0; byte < 4; ++byte) combined = HashByteFnv1a(combined, char(uint8_t(h >> (8 * byte))));
        hash = combined;
        if (record->m_nOwnerOffset == 0) break;
        current = current.Offset(record->m_nOwnerOffset);
    }
    return hash;
}

// ---- ZEntityReference ---------------------------------------------------------------------------

bool ZEntityReference::operator==(const ZEntityReference& other) const {
    return m_EntityID.m_sStr == other.m_EntityID.m_sStr && m_sExposedEntity == other.m_sExposedEntity;
}

bool ZEntityReference::operator<(const ZEntityReference& other) const {
    if (m_EntityID.m_sStr < other.m_EntityID.m_sStr) return true;
    if (other.m_EntityID.m_sStr < m_EntityID.m_sStr) return false;
    return m_sExposedEntity < other.m_sExposedEntity;
}

ZString ZEntityReference::ToString() const {
    if (m_sExposedEntity.IsEmpty()) return ZString::FormatArgs("[{0}]"_zs, m_EntityID.m_sStr);
    return ZString::FormatArgs("[{0}/{1}]"_zs, m_EntityID.m_sStr, m_sExposedEntity);
}
