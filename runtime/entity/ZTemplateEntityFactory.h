#pragma once
// ZTemplateEntityFactory: the entity type of a template, installed from a "TEMP" resource
// (ZTemplateInstaller). After the template's blueprint (ZTemplateEntityBlueprintFactory) has built
// an instance, it lets each sub-entity's own entity factory configure it, then writes the
// template's property values into the sub-entities, resolves entity-reference properties, stores
// resource ids, and applies the template's property overrides and pin connection overrides to
// entities of its external scenes.
//
// Compiling (at install for a record of sub-type 0, else at the first ConfigureEntity, once the
// blueprint is linked): plain values are converted once into one value block and become a flat
// list of assignments and setter calls; references become resolved items (external scene, sub-
// entity index, extra offset) that only need the instance's addresses; values that fit no
// property, or whose sub-entity is not present, are dropped. Platform-specific values replace the
// plain value of their property for the current platform value (g_nActivePlatformMask, or
// g_nAlternativePlatformMask while g_bAlternativePlatform is set): an exact match wins, else the
// greatest value not above it whose three byte fields each match or are 0.
//
// Per build (main thread): ConfigureEntity after the blueprint's CreateEntity, ConfigureSubEntities
// after its InitEntity (post-init references and the overrides of reference-kind properties, with
// change notification). A property whose keep-status byte is set keeps its value.
//
// Load dependencies of the resource (other than itself) are held for the factory's lifetime.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/resource/ZResourcePtr.h"

class ZResourceReader;
class ZTemplateEntityBlueprintFactory;

// A template reference resolved in a blueprint: external scene (-1 for the own template), sub-
// entity index (-1 for none) and extra offset (an exposed entity's target).
struct SResolvedTemplateReference {
    int32_t m_nScene = -1;
    int32_t m_nIndex = -1;
    int64_t m_nExtraOffset = 0;
};
static_assert(sizeof(SResolvedTemplateReference) == 16);

class ZTemplateEntityFactory final : public IEntityFactory {
public:
    // Takes over the record block (freed with MemFree) and its counted pointers. blueprint: the
    // installed "TBLU"; subFactories and externalScenes as the installer found them (none null).
    // externalScenes: the id of each external scene's "TEMP" and its blueprint.
    struct SExternalScene {
        ZRuntimeResourceID m_ID;
        IEntityBlueprintFactory* m_pBlueprint;
    };
    ZTemplateEntityFactory(const ZRuntimeResourceID& own, STemplateEntityFactory* record,
                           TArray<ZResourcePtr>&& recordPointers, const ZResourcePtr& blueprint,
                           const TArray<IEntityFactory*>& subFactories, const TArray<SExternalScene>& externalScenes,
                           const ZResourceReader& reader);
    ~ZTemplateEntityFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTemplateEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // The resource ids of the external scenes' "TEMP" resources.
    void CollectSubFactories(TArray<ZRuntimeResourceID>& ids) override;
    void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    void ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                              uint8_t* keepStatus) override;
    IEntityBlueprintFactory* GetBlueprintFactory() override;
    void GetBlueprintResource(ZResourcePtr& out) override { out = m_pBlueprint; }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_TEMPLATE; }

    const ZRuntimeResourceID& GetResourceID() const { return m_ridResource; }
    bool IsCompiled() const { return m_bCompiled; }
    const TArray<ZRuntimeResourceID>& GetHeldResourceIds() const { return m_aHeldResourceIds; }
    uint32_t GetValueWriteCount() const { return m_aValueWrites.Size(); }
    uint32_t GetValueSetterCallCount() const { return m_aValueSetterCalls.Size(); }
    uint32_t GetOverrideCount() const { return m_aOverrides.Size(); }
    uint32_t GetPostInitOverrideCount() const { return m_aPostInitOverrides.Size(); }

    // The platform value templates select their platform-specific values with.
    static uint32_t GetCurrentPlatformValue();
    // The value of the sub-entity for the property that wins for the platform value, or null.
    static const SEntityTemplatePlatformSpecificProperty* FindPlatformSpecificValue(
        const STemplateFactorySubEntity& subEntity, uint32_t propertyID, uint32_t platform);

    struct SValueWrite {
        int32_t m_nSubEntity;
        int32_t m_nEntityIndex;
        int64_t m_nDistance; // from the instance root to the property
        ZVariantRef m_Value;
    };
    struct SValueSetterCall {
        int32_t m_nSubEntity;
        int32_t m_nEntityIndex;
        int64_t m_nDistance; // from the instance root to the property's owner
        const SEntityPropertyRecord* m_pProperty;
        ZVariantRef m_Value;
    };
    struct SResourceIdRecord {
        int32_t m_nSubEntity;
        uint32_t m_nPropertyID;
        ZRuntimeResourceID m_ID;
    };
    // A compiled reference: m_nCount -1 for a single reference (one item), else the items of an
    // array; the items start at m_nFirstItem of the owning item list.
    struct SReferenceRecord {
        int32_t m_nSubEntity;
        uint32_t m_nPropertyID;
        int32_t m_nCount;
        uint32_t m_nFirstItem;
    };
    struct SOverride {
        int32_t m_nScene;
        int32_t m_nIndex;
        int64_t m_nExtraOffset;
        uint32_t m_nPropertyID;
        ZVariant m_Value;
    };
    struct SReferenceRecords {
        TArray<SReferenceRecord> m_aRecords;
        TArray<SResolvedTemplateReference> m_aItems;
    };
    static_assert(sizeof(SValueWrite) == 32 && sizeof(SValueSetterCall) == 40 && sizeof(SResourceIdRecord) == 16 &&
                  sizeof(SOverride) == 40);

private:
    void Compile();
    ZTemplateEntityBlueprintFactory* GetTemplateBlueprint();
    // Appends the items a reference resolves to (at least one; null items for what does not
    // resolve).
    void ResolveTemplateReferenceItems(ZTemplateEntityBlueprintFactory& blueprint, const SEntityTemplateReference& reference,
                                       TArray<SResolvedTemplateReference>& items);
    // One item in an instance: the entity, or null.
    ZEntityRef ResolveEntityRef(const ZEntityRef& root, const SExternalSceneMap* externalScenes,
                                const SResolvedTemplateReference& item);
    void CompileReference(ZTemplateEntityBlueprintFactory& blueprint, int32_t subEntity,
                          const SEntityTemplateProperty& value, SReferenceRecords& out);
    void ApplyReferenceRecords(const SReferenceRecords& records, const ZEntityRef& root,
                               const SExternalSceneMap* externalScenes, uint8_t* keepStatus, bool notify);
    void ApplyOverrides(const TArray<SOverride>& overrides, const ZEntityRef& root, const SExternalSceneMap* externalScenes,
                        bool notify);
    void ApplyPinConnectionOverrides(ZTemplateEntityBlueprintFactory& blueprint, const ZEntityRef& root,
                                     const SExternalSceneMap* externalScenes);
    void DestroyCompiledValues();
    // Calls pass(factory, sub-entity, its keep-status bytes) for each present sub-entity with a
    // factory, first to last.
    template <typename TPass>
    void ForEachSubEntityFactory(ZTemplateEntityBlueprintFactory& blueprint, const ZEntityRef& entity,
                                 uint8_t* keepStatus, TPass pass);

    STemplateEntityFactory* m_pFactoryData;
    TArray<ZResourcePtr> m_aFactoryPointers;
    bool m_bCompiled = false;
    int32_t m_nRootEntityIndex;
    TArray<IEntityFactory*> m_aSubEntityFactories;
    ZRuntimeResourceID m_ridResource;
    ZResourcePtr m_pBlueprint;
    TArray<ZRuntimeResourceID> m_aExternalSceneIds;
    TArray<IEntityBlueprintFactory*> m_aExternalSceneBlueprints;
    TArray<ZRuntimeResourceID> m_aHeldResourceIds;
    TArray<ZResourcePtr> m_aHeldResources;
    SReferenceRecords m_ReferenceRecords;
    TArray<SResourceIdRecord> m_aResourceIdRecords;
    void* m_pValueBlock = nullptr;
    TArray<SValueWrite> m_aValueWrites;
    TArray<SValueSetterCall> m_aValueSetterCalls;
    TArray<SOverride> m_aOverrides;
    SReferenceRecords m_PostInitReferenceRecords;
    TArray<SOverride> m_aPostInitOverrides;
};
