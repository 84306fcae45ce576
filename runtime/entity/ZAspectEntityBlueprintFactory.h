#pragma once
// ZAspectEntityBlueprintFactory: the blueprint of an aspect entity, installed from an "ASEB"
// resource (ZAspectEntityBlueprintInstaller): one entity made of several entity objects, its
// aspects, that share one memory block, one entity reference (the first aspect's) and one merged
// entity type record.
//
// Kept aspects: the listed blueprints in list order, without those whose class is excluded from
// aspect entities (type flags 0x1 or 0x2, outside the editor) and those that cannot be built. The
// kept aspects are laid out by the composite base; the first is the root.
//
// The merged record (built once, shared by every instance, all tables owned): each kept aspect's
// properties, interfaces (without IEntity and void), exposed entities, subsets and pins, every
// distance raised by the aspect's offset; entries of one property or pin id stay together (a later
// aspect's entry goes first); subsets of one name are merged; then the pair (void, -root offset)
// and the IEntity pair: none when no aspect is an entity, the one aspect's when one is, else a
// ZEntityProxy behind the aspects that answers for the whole.
//
// Instance memory: the aspects at their offsets; the first aspect's slot word is the record the
// entity was created with, every other aspect's slot word the odd form that leads to the first
// aspect's slot (or, inside an outer composite, straight to the outer slot); the proxy, when there
// is one, at the end rounded up to 8. Keep status: the aspects' keep-status areas in aspect order;
// bit 7 of the first byte marks an instance all of whose aspects were kept by DeinitEntity.
//
// Sub-entities of an aspect entity are its aspects' sub-entities, aspect after aspect.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/entity/ZCompositeEntityBlueprintFactoryBase.h"
#include "runtime/entity/ZEntityProxy.h"

// A sub-entity of an aspect entity: the kept aspect and the sub-entity within it.
struct SAspectSubEntityIndex {
    uint32_t m_nAspect;
    uint32_t m_nSubEntity;
};
static_assert(sizeof(SAspectSubEntityIndex) == 8);

class ZAspectEntityBlueprintFactory final : public ZCompositeEntityBlueprintFactoryBase {
public:
    // Built from the factory's own resource id and the aspect blueprints in list order (none may
    // be null).
    ZAspectEntityBlueprintFactory(const ZRuntimeResourceID& resource, const TArray<IEntityBlueprintFactory*>& aspects);
    ~ZAspectEntityBlueprintFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAspectEntityBlueprintFactory>(), this); }
    void* QueryInterface(TypeID type) override;

    ZEntityType* GetEntityType() override { return m_pCompositeEntityType; }
    bool DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) override;
    // The second argument is the keep status.
    void ClearEntityReferences(const ZEntityRef& entity, void* argument, bool skip) override;
    void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    ZEntityRef CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap* externalScenes,
                            uint8_t* keepStatus) override;
    void ResetEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) override;
    void InitEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    void PostInitEntity(const ZEntityRef& entity, uint8_t* keepStatus) override;
    void SetEntityStarted(const ZEntityRef& entity, bool start, void* passThrough) override;
    void CancelDroppableRequests(const ZEntityRef& entity) override;
    bool AreEntityResourcesReady(const ZEntityRef& entity) override;
    void NotifyResourcesReady(const ZEntityRef& entity, void* first, void* second) override;
    void CollectStatistics(SEntityStatistics& statistics, const ZRuntimeResourceID* owner) override;
    uint32_t GetTypeFlags() override { return 0; }
    int32_t IsBuildable() override { return m_aSubBlueprints.IsEmpty() ? 0 : 1; }
    int32_t GetSubEntityCount() override { return int32_t(m_aFlatSubEntities.Size()); }
    bool IsSubEntityPresent(int32_t index) override;
    const uint8_t* GetSubEntityPresenceMask() override { return nullptr; }
    bool IsSubEntityIncluded(int32_t) override { return true; }
    IEntityBlueprintFactory* GetSubEntityBlueprint(int32_t index) override;
    uint64_t GetSubEntityId(int32_t index) override;
    int32_t FindSubEntityIndex(uint64_t entityId) override;
    ZEntityRef GetSubEntity(const ZEntityRef& root, int32_t index) override;
    void CollectEntities(const ZEntityRef& root, TArray<ZEntityRef>& entities) override;

    // For each kept aspect, its position in the blueprint resource's list (which is also the
    // position of its entity type in the "ASET" list).
    const TArray<uint32_t>& GetAspectSourceIndices() const { return m_aAspectSourceIndices; }
    const SEntityProxyData* GetProxyData() const { return m_pProxyData; }
    const TArray<SAspectSubEntityIndex>& GetFlatSubEntities() const { return m_aFlatSubEntities; }

    static TypeID StaticTypeID() { return TypeOf<ZAspectEntityBlueprintFactory>(); }

private:
    void MergeAspectEntityTypes();
    // Entry i of the flat sub-entities, or null for an index out of range.
    const SAspectSubEntityIndex* FlatEntry(int32_t index) const;

    ZEntityType* m_pCompositeEntityType = nullptr;
    TArray<SAspectSubEntityIndex> m_aFlatSubEntities;
    THashMap<uint64_t, uint32_t> m_mapSubEntityIndices;
    SEntityProxyData* m_pProxyData = nullptr;
    TArray<uint32_t> m_aAspectSourceIndices;
};
