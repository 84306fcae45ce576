#pragma once
// ZTemplateEntityBlueprintFactory: the blueprint of a template, installed from a "TBLU" resource
// (ZTemplateBlueprintInstaller). A template is an entity made of sub-entities of any kind (native,
// extended, aspect entities, nested templates), built together in one memory block by the
// composite base's layout and wired together by pins, property aliases, exposed entities and
// interfaces and subsets.
//
// Sub-entities are named by their position in the record's list (-1: none). Present: not removed
// (an editor-only sub-entity outside the editor, one whose blueprint cannot be built, one deleted
// by another template with its logical children). Removed sub-entities get no memory, no entity
// type and no keep-status bytes, and every pass and query skips them.
//
// The factory keeps its own copy of each present sub-entity's entity type (m_aEntityTypes); the
// link pass (TemplateBlueprintLinking.cpp) adds the template's wiring to these copies once, so an
// instance only receives its values. Layout and link run at install for a record of sub-type 0,
// else at the first GetMemoryRequirements; the record is freed afterwards.
//
// External scenes: templates of other bricks of the same scene, named in the record by their
// "TEMP" resources; references into them are resolved per build through the build context (the
// map from each brick's resource id to the root of its instance).
//
// Keep status: one byte per entity object of a build; sub-entity i's bytes start at its first
// entity index; bit 7 of the first byte marks an instance all of whose sub-entities were kept.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/ZCompositeEntityBlueprintFactoryBase.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/resource/ZResourcePtr.h"

// The overrides of a template's blueprint, made on first need (every sub-entity present then).
struct STemplateBlueprintOverrides {
    // One byte per sub-entity: 1 present, 0 removed.
    TArray<uint8_t> m_aPresence;
    // Connections of this template that other templates deleted, by their fromID.
    THashMap<int32_t, TArray<SEntityTemplatePinConnection>> m_mapDeletedPinConnections;
    // This template's pin connection overrides, applied by its entity factory.
    TArray<SExternalEntityTemplatePinConnection> m_aPinConnectionOverrides;
};

// A sub-entity whose logical parent lies in an external scene.
struct STemplateExternalParentLink {
    int32_t m_nSubEntity;
    int32_t m_nScene;
    int32_t m_nIndexInScene;
};

// What a template reference resolves to in a blueprint: the external scene (-1 for the own
// template), the sub-entity index (-1 for none) and the first target offset of a named exposed
// entity (0 without one).
struct STemplateResolvedReference {
    int32_t m_nScene = -1;
    int32_t m_nIndex = -1;
    int64_t m_nTarget = 0;
};

class ZTemplateEntityBlueprintFactory final : public ZCompositeEntityBlueprintFactoryBase {
public:
    // One external scene as the installer found it: the id of its "TEMP" resource and its
    // blueprint.
    struct SExternalScene {
        ZRuntimeResourceID m_ID;
        IEntityBlueprintFactory* m_pBlueprint;
    };

    // Takes over the record block (from ReadEntityResourceRecordBlock; freed with MemFree) and the
    // counted pointers read with it. subBlueprints: the installed blueprint of each sub-entity, in
    // record order; externalScenes: in the order of the record's list. The installer has checked
    // that none is null and that the root index names a sub-entity.
    ZTemplateEntityBlueprintFactory(const ZRuntimeResourceID& own, STemplateEntityBlueprint* record,
                                    TArray<ZResourcePtr>&& recordPointers,
                                    const TArray<IEntityBlueprintFactory*>& subBlueprints,
                                    const TArray<SExternalScene>& externalScenes);
    ~ZTemplateEntityBlueprintFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTemplateEntityBlueprintFactory>(), this); }
    void* QueryInterface(TypeID type) override;

    // Lays out and links first when that has not happened.
    void GetMemoryRequirements(uint32_t& size, uint32_t& alignment, int64_t& referenceOffset) override;
    ZEntityType* GetEntityType() override;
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
    // The number of present sub-entities (0 when the root sub-entity is not present).
    int32_t IsBuildable() override;
    int32_t GetSubEntityCount() override { return int32_t(m_aSubBlueprints.Size()); }
    bool IsSubEntityPresent(int32_t index) override;
    const uint8_t* GetSubEntityPresenceMask() override;
    uint64_t GetSubEntityId(int32_t index) override;
    int32_t FindSubEntityIndex(uint64_t entityId) override;
    ZEntityRef GetSubEntity(const ZEntityRef& root, int32_t index) override;
    void CollectEntities(const ZEntityRef& root, TArray<ZEntityRef>& entities) override;

    // ---- used by the link pass, the entity factory and other templates --------------------------

    STemplateBlueprintOverrides& EnsureOverrides();
    const STemplateBlueprintOverrides* GetOverrides() const { return m_pOverrides; }
    // Removes the sub-entity; with cascade also every sub-entity whose chain of logical parents
    // holds it. Refused (with a message) once the blueprint is linked: its wiring may lead to it.
    bool RemoveSubEntity(int32_t index, bool cascade);
    // Resolves a template reference against the external scenes (scene = externalSceneIndex,
    // index by entity id, target by exposed entity). An out-of-range scene, or a scene whose
    // blueprint is not a template, resolves to index -1.
    STemplateResolvedReference ResolveTemplateReference(const SEntityTemplateReference& reference);
    // The factory's own copy of the sub-entity's entity type, with the tables of the mask made its
    // own.
    ZEntityType* GetOwnSubEntityType(int32_t index, uint32_t tableMask);

    bool IsLinked() const { return m_bLinked; }
    // The factory's copy of sub-entity i's entity type (null when not present or not linked).
    ZEntityType* GetSubEntityType(int32_t index) const;
    const TArray<ZRuntimeResourceID>& GetExternalSceneIds() const { return m_aExternalSceneIds; }
    const TArray<IEntityBlueprintFactory*>& GetExternalSceneBlueprints() const { return m_aExternalSceneBlueprints; }
    // The root of external scene k's instance in the build context, or null.
    ZEntityRef FindExternalSceneRoot(const SExternalSceneMap* externalScenes, int32_t scene) const;
    const TArray<STemplateExternalParentLink>& GetExternalParentLinks() const { return m_aExternalParentLinks; }
    const TArray<SEntityPinHandler>& GetInputForwarders() const { return m_aInputForwarders; }
    const TArray<SEntityPinHandler>& GetOutputForwarders() const { return m_aOutputForwarders; }

    static TypeID StaticTypeID() { return TypeOf<ZTemplateEntityBlueprintFactory>(); }

private:
    // Layout, link, free the record.
    void LayOutAndLink();
    // The link pass (TemplateBlueprintLinking.cpp).
    void LinkTemplateBlueprint(const STemplateEntityBlueprint& record);
    bool IsPresent(uint32_t i) const;
    // The keep-status byte of entry's property in sub-entity i, or null.
    const uint8_t* PropertyStatus(const uint8_t* keepStatus, uint32_t i, const SEntityPropertyEntry& entry) const;

    TArray<ZRuntimeResourceID> m_aExternalSceneIds;
    TArray<IEntityBlueprintFactory*> m_aExternalSceneBlueprints;
    TArray<STemplateExternalParentLink> m_aExternalParentLinks;
    TArray<uint64_t> m_aSubEntityIds;
    TArray<int32_t> m_aLogicalParentIndices;
    TArray<SEntityPinHandler> m_aOutputForwarders;
    TArray<SEntityPinHandler> m_aInputForwarders;
    THashMap<uint64_t, int32_t> m_mapSubEntityIndices;
    TArray<ZEntityType*> m_aEntityTypes;
    TArray<uint8_t> m_aOwnedEntityTypes; // 1 when entry i belongs to the factory
    int32_t m_nPresentCount = 0;
    bool m_bLinked = false;
    STemplateBlueprintOverrides* m_pOverrides = nullptr;
    STemplateEntityBlueprint* m_pBlueprintData = nullptr;
    TArray<ZResourcePtr> m_aRecordPointers;
};
