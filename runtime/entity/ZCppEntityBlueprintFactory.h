#pragma once
// ZCppEntityBlueprintFactory: the blueprint of a native entity class, installed from a "CBLU"
// resource (ZCppEntityBlueprintInstaller).
//
// It derives once, from the class's reflection data, the entity type record that every entity it
// builds shares (NativeEntityType.h), extends the class's memory footprint with bookkeeping for
// resource-valued properties, and runs the passes of IEntityBlueprintFactory by invoking the
// class's reflected constructor and destructor in place and calling the IEntity hooks.
//
// Entity memory: the class object (reference offset: its ZEntityImpl part plus 8); when the class
// has any property, size and alignment rounded up to 8 and one 24-byte record per streamed
// resource property (ResourcePropertyRecords.h); when it has acquired resource properties, size
// and alignment rounded up to 4 and one 12-byte holder per such property (a state byte and, 4
// bytes in, the resource's runtime id in state 0 or its pointer in state 1).
//
// Entity state bits written: 0x1 by InitEntity, 0x2 by PostInitEntity, 0x8 by DeinitEntity, 0x10
// while started.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ResourcePropertyRecords.h"
#include "runtime/entity/ZEntityBlueprintFactoryBase.h"
#include "runtime/entity/ZEntityImpl.h"

// The holder of an acquired resource property.
struct SAcquiredResourceHolder {
    uint8_t m_nState; // 0: m_aValue holds a ZRuntimeResourceID; 1: a ZResourcePtr
    uint8_t m_aPadding[3];
    uint8_t m_aValue[8];

    ZRuntimeResourceID* GetId() { return reinterpret_cast<ZRuntimeResourceID*>(m_aValue); }
    ZResourcePtr* GetPointer() { return reinterpret_cast<ZResourcePtr*>(m_aValue); }
};
static_assert(sizeof(SAcquiredResourceHolder) == 12 && alignof(SAcquiredResourceHolder) == 1);

// Writes a default-constructed value of the property's type into its storage, as the passes that
// clear entity references write it: through the property's setter (with notification) when it has
// one, else by a plain store for pointer types and the type's assignment for others; for a ZVariant
// or ZVariantRef member the value it holds is the one cleared.
void StoreDefaultPropertyValue(void* storage, const SEntityPropertyRecord& property);

// The holder of an acquired resource property entry (entry flag 0x2): the entry's record is the
// blueprint's private copy, whose context word leads from the member to the holder. owner is the
// reference the entry's distance counts from.
inline SAcquiredResourceHolder* GetAcquiredResourceHolder(const ZEntityRef& owner, const SEntityPropertyEntry& entry) {
    return reinterpret_cast<SAcquiredResourceHolder*>(static_cast<char*>(owner.At(entry.m_nOffset)) +
                                                      entry.m_pProperty->m_nContext);
}

class ZCppEntityBlueprintFactory : public ZEntityBlueprintFactoryBase {
public:
    // Builds the factory for the class. IsValid tells whether it can be used (a registered entity
    // class whose record could be built).
    ZCppEntityBlueprintFactory(const ZRuntimeResourceID& resource, const ZTypeInfo* classType,
                               const SCppEntityBlueprint& record);
    ~ZCppEntityBlueprintFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCppEntityBlueprintFactory>(), this); }
    // Also answers ZCppEntityBlueprintFactory.
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZCppEntityBlueprintFactory>() ? this : ZEntityBlueprintFactoryBase::QueryInterface(type);
    }
    // 0 for a class without a constructor from the construction arguments: nothing can be built.
    int32_t IsBuildable() override { return HasConstructor() ? 1 : 0; }

    bool IsValid() const { return m_Type.m_pType != nullptr; }
    // Whether entities can be constructed (the class has a constructor from the construction
    // arguments).
    bool HasConstructor() const { return m_nConstructorIndex >= 0; }
    const ZTypeInfo* GetClassType() const { return m_pClassType; }
    uint32_t GetCppTypeFlags() const { return m_nTypeFlags; }

    ZEntityType* GetEntityType() override { return m_Type.m_pType; }
    bool DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void* passThrough) override;
    void ClearEntityReferences(const ZEntityRef& entity, void* argument, bool skip) override;
    void DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    // Constructs the class in place; a class without a fitting constructor builds nothing (null).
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
    uint32_t GetTypeFlags() override { return m_nTypeFlags; }
    void CollectEntities(const ZEntityRef&, TArray<ZEntityRef>&) override {}

    // The holder of an acquired resource property entry (its private record's context word leads
    // from the member to it), or null when the entry is not one of this factory's.
    SAcquiredResourceHolder* FindHolder(const ZEntityRef& entity, const SEntityPropertyEntry& entry) const;
    bool IsOwnAcquiredRecord(const SEntityPropertyRecord* property) const;

    // The resource records of an entity (a count of GetStreamedPropertyCount).
    SResourcePropertyRecord* GetResourceRecords(const ZEntityRef& entity) const;
    uint32_t GetStreamedPropertyCount() const { return m_nStreamedCount; }
    uint32_t GetAcquiredPropertyCount() const { return m_aAcquiredRecords.Size(); }

protected:
    // The record of the class and its constructor, without the resource layout (IsValid tells
    // whether the record could be built); the derived blueprint adds to the record and then lays
    // the resource properties out behind its own size and alignment.
    ZCppEntityBlueprintFactory(const ZRuntimeResourceID& resource, const ZTypeInfo* classType, uint32_t typeFlags,
                               const TArray<SCppEntitySubsetInfo>* subsets);
    // Lays out the streamed resource records and the acquired holders behind an instance of the
    // given size and alignment, and sets the entity size and alignment.
    void LayOutResourceProperties(uint32_t size, uint32_t alignment);

    char* ObjectOf(const ZEntityRef& entity) const { return static_cast<char*>(entity.GetSlot()) - m_nReferenceOffset; }
    ZEntityImpl* ImplOf(const ZEntityRef& entity) const { return entity.GetEntityImpl(); }
    IEntity* EntityOf(const ZEntityRef& entity) const;
    void ReleaseHolders(const ZEntityRef& entity);

private:
    const ZTypeInfo* m_pClassType;
    SNativeEntityType m_Type;
    uint32_t m_nTypeFlags;
    int32_t m_nConstructorIndex = -1;
    uint32_t m_nStreamedCount = 0;
    bool m_bMayKeep;
    // Private copies of the acquired resource properties' records (context: member to holder).
    TArray<SEntityPropertyRecord> m_aAcquiredRecords;
    TArray<SResourcePropertyProxy> m_aProxies;
    int32_t m_nRecordsOffset = 0;
    int32_t m_nHoldersOffset = 0;
};
