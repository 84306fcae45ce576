#include "runtime/entity/ZCompositeEntityBlueprintFactoryBase.h"

void* ZCompositeEntityBlueprintFactoryBase::QueryInterface(TypeID type) {
    if (type == TypeOf<ZCompositeEntityBlueprintFactoryBase>()) return this;
    return ZEntityBlueprintFactoryBase::QueryInterface(type);
}

IEntityBlueprintFactory* ZCompositeEntityBlueprintFactoryBase::GetSubEntityBlueprint(int32_t index) {
    return index >= 0 && uint32_t(index) < m_aSubBlueprints.Size() ? m_aSubBlueprints[uint32_t(index)] : nullptr;
}

void ZCompositeEntityBlueprintFactoryBase::MarkAllKept(uint8_t* keepStatus, bool kept) {
    if (keepStatus == nullptr) return;
    *keepStatus = kept ? uint8_t(*keepStatus | kAllKeptBit) : uint8_t(*keepStatus & ~kAllKeptBit);
}

void ZCompositeEntityBlueprintFactoryBase::LayoutSubEntities() {
    const uint32_t n = m_aSubBlueprints.Size();
    m_aSubEntityOffsets.Reset();
    m_aFirstEntityIndices.Reset();
    m_aRootEntityIndices.Reset();
    m_aSubEntityOffsets.Resize(n, -1);
    m_aFirstEntityIndices.Resize(n, kNotLaidOut);
    m_aRootEntityIndices.Resize(n, -1);
    m_nEntityCount = 0;
    m_nRootEntityIndex = -1;

    uint64_t position = 0;
    uint32_t count = 0;
    uint32_t alignment = 0;
    for (uint32_t i = 0; i < n; ++i) {
        IEntityBlueprintFactory* blueprint = m_aSubBlueprints[i];
        if (blueprint == nullptr || !IsSubEntityIncluded(int32_t(i))) continue;
        m_aFirstEntityIndices[i] = count;
        m_aRootEntityIndices[i] = int32_t(count) + blueprint->GetRootEntityIndex();
        count += uint32_t(blueprint->GetEntityCount());
        uint32_t size = 0, subAlignment = 0;
        int64_t referenceOffset = 0;
        blueprint->GetMemoryRequirements(size, subAlignment, referenceOffset);
        if (subAlignment == 0) subAlignment = 1; // only an empty composite reports 0, and it is left out
        alignment = alignment > subAlignment ? alignment : subAlignment;
        position = (position + subAlignment - 1) / subAlignment * subAlignment;
        m_aSubEntityOffsets[i] = int64_t(position) + referenceOffset;
        position += size;
    }
    m_nEntityCount = int32_t(count);

    if (!HasRoot()) {
        // Nothing to build: no sub-entities, or the root sub-entity is left out.
        m_nEntitySize = 0;
        m_nEntityAlignment = 0;
        m_nReferenceOffset = -1;
        return;
    }
    m_nEntityAlignment = alignment;
    m_nEntitySize = uint32_t(position);
    const int64_t root = m_aSubEntityOffsets[uint32_t(m_nRootSubEntity)];
    m_nReferenceOffset = root;
    for (uint32_t i = 0; i < n; ++i) {
        if (IsLaidOut(i)) m_aSubEntityOffsets[i] -= root;
    }
    m_nRootEntityIndex = m_aSubBlueprints[uint32_t(m_nRootSubEntity)]->GetRootEntityIndex() +
                         int32_t(m_aFirstEntityIndices[uint32_t(m_nRootSubEntity)]);
}
