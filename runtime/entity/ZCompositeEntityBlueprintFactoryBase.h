#pragma once
// ZCompositeEntityBlueprintFactoryBase: the base of the blueprints that build several entity
// objects in one memory block (aspect entities, templates). It keeps the sub-entities' blueprints
// and lays the included ones out side by side (LayoutSubEntities):
//   - each sub-entity in its own sub-block, in ascending order, aligned to its blueprint's
//     alignment, with no padding after the last; the block's alignment is the largest;
//   - m_aSubEntityOffsets: the distance from the root sub-entity's reference to each
//     sub-entity's reference (-1 for one left out); the root offset of the whole is the root
//     sub-entity's reference in the block;
//   - the entity objects of one build counted through, in sub-entity order: each sub-entity's
//     first object (m_aFirstEntityIndices, also the offset of its keep-status bytes) and its own
//     root object (m_aRootEntityIndices); the count is the size of the build's keep-status area.
// A composite without sub-entities, or whose root sub-entity is not laid out, has size 0,
// alignment 0 and root offset -1 (all ones) and cannot be built.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZEntityBlueprintFactoryBase.h"

class ZCompositeEntityBlueprintFactoryBase : public ZEntityBlueprintFactoryBase {
public:
    static constexpr uint32_t kNotLaidOut = 0xFFFFFFFFu;
    // Bit 7 of a composite's first keep-status byte: every sub-entity of the instance was kept.
    static constexpr uint8_t kAllKeptBit = 0x80;

    // Also answers ZCompositeEntityBlueprintFactoryBase.
    void* QueryInterface(TypeID type) override;

    // The sub-entity's blueprint; null for an index out of range.
    IEntityBlueprintFactory* GetSubEntityBlueprint(int32_t index) override;
    bool IsSubEntityIncluded(int32_t index) override { return IsSubEntityPresent(index); }
    int32_t GetEntityCount() override { return m_nEntityCount; }
    int32_t GetRootEntityIndex() override { return m_nRootEntityIndex; }

    // The layout pass (see the top); called once the sub-blueprint list is complete.
    void LayoutSubEntities();

    int32_t GetRootSubEntity() const { return m_nRootSubEntity; }
    uint32_t GetSubBlueprintCount() const { return m_aSubBlueprints.Size(); }
    const TArray<IEntityBlueprintFactory*>& GetSubBlueprints() const { return m_aSubBlueprints; }
    const TArray<int64_t>& GetSubEntityOffsets() const { return m_aSubEntityOffsets; }
    const TArray<uint32_t>& GetFirstEntityIndices() const { return m_aFirstEntityIndices; }
    const TArray<int32_t>& GetRootEntityIndices() const { return m_aRootEntityIndices; }
    // Whether sub-entity i was laid out.
    bool IsLaidOut(uint32_t i) const { return i < m_aFirstEntityIndices.Size() && m_aFirstEntityIndices[i] != kNotLaidOut; }
    // Whether the layout gives something to build (the root sub-entity is laid out).
    bool HasRoot() const { return m_nRootSubEntity >= 0 && IsLaidOut(uint32_t(m_nRootSubEntity)); }

    static TypeID StaticTypeID() { return TypeOf<ZCompositeEntityBlueprintFactoryBase>(); }

protected:
    ZCompositeEntityBlueprintFactoryBase() = default;

    // Sub-entity i's reference in an instance, and its keep-status bytes (null without).
    ZEntityRef SubEntityRef(const ZEntityRef& entity, uint32_t i) const { return entity.Offset(m_aSubEntityOffsets[i]); }
    uint8_t* SubEntityStatus(uint8_t* keepStatus, uint32_t i) const {
        return keepStatus != nullptr ? keepStatus + m_aFirstEntityIndices[i] : nullptr;
    }
    static bool IsAllKept(const uint8_t* keepStatus) { return keepStatus != nullptr && (*keepStatus & kAllKeptBit) != 0; }
    // Sets or clears bit 7 of the first keep-status byte.
    static void MarkAllKept(uint8_t* keepStatus, bool kept);

    int32_t m_nRootSubEntity = 0;
    int32_t m_nRootEntityIndex = -1;
    int32_t m_nEntityCount = 0;
    TArray<IEntityBlueprintFactory*> m_aSubBlueprints;
    TArray<int64_t> m_aSubEntityOffsets;
    TArray<uint32_t> m_aFirstEntityIndices;
    TArray<int32_t> m_aRootEntityIndices;
};
