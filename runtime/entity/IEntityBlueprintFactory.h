#pragma once
// IEntityBlueprintFactory: the installed object of a blueprint resource ("CBLU", "ECPB", "TBLU",
// "ASEB"): how entities of a class are laid out in memory, constructed, initialised, started,
// torn down and destroyed.
//
// Memory contract: the caller asks GetMemoryRequirements for size, alignment and reference
// offset, allocates one block of H + size bytes with that alignment (H = 8 rounded up to the
// alignment), stores the blueprint pointer in the 8 bytes just below offset H and hands the
// address at H to CreateEntity, which returns that address plus the reference offset.
//
// Keep status: most passes take a pointer to one byte belonging to the entity being built. A
// composite build keeps one per sub-entity; a set byte means the entity was kept from an earlier
// build of the same composite and is reused: CreateEntity returns its reference without
// constructing, ConfigureEntity, InitEntity, PostInitEntity and DestroyEntity do nothing,
// ResetEntity acts only then, and DeinitEntity may set the byte to keep the entity. A null pointer
// or a zero byte means a normal build.
//
// The order in which the entity manager drives a batch: GetMemoryRequirements, allocation,
// CreateEntity, the entity factory's ConfigureEntity; InitEntity (then ConfigureSubEntities) for
// each; PostInitEntity for each; resources ready; deletion last entity first: DeinitEntity,
// ClearEntityReferences, DestroyEntity and the release of the block.
//
// Factories are not reference counted the usual way: AddRef answers -1 and Release deletes the
// object and answers 0; they live as long as their resource is installed.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZEntityType;

// The map from each external scene's (brick's) resource id to the root entity of its instance,
// handed through every build pass.
using SExternalSceneMap = THashMap<ZRuntimeResourceID, ZEntityRef>;

// Instance counts by class (CollectStatistics): per class TypeID a count, and with the detailed
// flag per class the counts by owning resource.
struct SEntityStatisticsOwner {
    ZRuntimeResourceID m_Owner;
    int32_t m_nCount = 0;
};
static_assert(sizeof(SEntityStatisticsOwner) == 12);
struct SEntityStatistics {
    bool m_bDetailed = false;
    THashMap<TypeID, uint32_t> m_Counts;
    THashMap<TypeID, TArray<SEntityStatisticsOwner>> m_Owners;
};

class IEntityBlueprintFactory : public IComponentInterface {
public:
    // Size, alignment and reference offset of one entity of this blueprint.
    virtual void GetMemoryRequirements(uint32_t& size, uint32_t& alignment, int64_t& referenceOffset) = 0;
    // The record that a new entity starts from.
    virtual ZEntityType* GetEntityType() = 0;
    // The deinit pass; true when the entity was kept and not deinitialised.
    virtual bool DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) = 0;
    // Resets the entity-reference properties to their default values (nothing with skip).
    virtual void ClearEntityReferences(const ZEntityRef& entity, void* argument, bool skip) = 0;
    // Destroys the object in place; the memory stays with the caller.
    virtual void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                               uint8_t* keepStatus) = 0;
    // Constructs in place at memory with the record (or the blueprint's own when null); returns
    // the reference.
    virtual ZEntityRef CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap* externalScenes,
                                    uint8_t* keepStatus) = 0;
    // The reset pass of a kept entity.
    virtual void ResetEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) = 0;
    virtual void InitEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) = 0;
    virtual void PostInitEntity(const ZEntityRef& entity, uint8_t* keepStatus) = 0;
    virtual void SetEntityStarted(const ZEntityRef& entity, bool start, void* passThrough) = 0;
    // Cancels the streaming requests the entity can do without.
    virtual void CancelDroppableRequests(const ZEntityRef& entity) = 0;
    // True when the entity's streamed resources are installed.
    virtual bool AreEntityResourcesReady(const ZEntityRef& entity) = 0;
    virtual void NotifyResourcesReady(const ZEntityRef& entity, void* first, void* second) = 0;
    virtual void CollectStatistics(SEntityStatistics& statistics, const ZRuntimeResourceID* owner) = 0;
    virtual uint32_t GetTypeFlags() = 0;
    // 0 when no entity can be built from the blueprint.
    virtual int32_t IsBuildable() = 0;
    virtual int32_t GetSubEntityCount() = 0;
    virtual bool IsSubEntityPresent(int32_t index) = 0;
    // One byte per sub-entity, or null when all are present.
    virtual const uint8_t* GetSubEntityPresenceMask() = 0;
    virtual bool IsSubEntityIncluded(int32_t index) = 0;
    virtual IEntityBlueprintFactory* GetSubEntityBlueprint(int32_t index) = 0;
    virtual uint64_t GetSubEntityId(int32_t index) = 0;
    virtual int32_t FindSubEntityIndex(uint64_t entityId) = 0;
    virtual ZEntityRef GetSubEntity(const ZEntityRef& root, int32_t index) = 0;
    // Entity objects one build creates, the root included.
    virtual int32_t GetEntityCount() = 0;
    virtual int32_t GetRootEntityIndex() = 0;
    virtual void ReservedHook() = 0;
    // Adds the sub-entities of a built entity.
    virtual void CollectEntities(const ZEntityRef& root, TArray<ZEntityRef>& entities) = 0;

    static TypeID StaticTypeID() { return TypeOf<IEntityBlueprintFactory>(); }
};
