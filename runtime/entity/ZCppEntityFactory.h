#pragma once
// ZCppEntityFactory: the entity type of a native entity, installed from a "CPPT" resource
// (ZCppEntityTypeInstaller). It names its blueprint ("CBLU") and compiles, once, the resource's
// property values against the blueprint's entity type into three arrays of ready values, so that
// ConfigureEntity only walks them:
//   - direct values (member offset, value already of the member's type), assigned;
//   - setter values (offset, property record, value) of accessor-only properties, written through
//     the setter without notification;
//   - resource ids (property id, runtime id), stored by SetResourcePropertyId.
// A value is matched against every property entry of its id; an entry takes it when its type is
// the value's or the type registry converts the value to it. Values that fit no property are
// dropped. Entity references cannot be stored in a resource: values of ZEntityReference and of the
// entity-reference value types are skipped, as are values of unknown types.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/resource/ZResourcePtr.h"

class ZCppEntityBlueprintFactory;

class ZCppEntityFactory : public IEntityFactory {
public:
    struct SDirectValue {
        int64_t m_nOffset;
        ZVariant m_Value;
    };
    struct SSetterValue {
        int64_t m_nOffset;
        const SEntityPropertyRecord* m_pProperty;
        ZVariant m_Value;
    };
    struct SResourceIdValue {
        uint32_t m_nPropertyID;
        ZRuntimeResourceID m_ID;
    };
    static_assert(sizeof(SDirectValue) == 24 && sizeof(SSetterValue) == 32 && sizeof(SResourceIdValue) == 12);

    // Compiles the values of the record against the installed blueprint (the pointer's installed
    // object). own is the "CPPT" resource's id.
    ZCppEntityFactory(const ZRuntimeResourceID& own, const ZResourcePtr& blueprint, const SCppEntity& record);
    // Releases the blueprint and clears the values.
    ~ZCppEntityFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCppEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    void CollectSubFactories(TArray<ZRuntimeResourceID>&) override {}
    void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    // The same values for an entity that another blueprint of the class built (an extended
    // blueprint, whose holders of acquired resource properties lie elsewhere): resource ids go to
    // that blueprint's holders.
    void ConfigureEntityBuiltBy(const ZEntityRef& entity, uint8_t* keepStatus, IEntityBlueprintFactory* blueprint);
    void ConfigureSubEntities(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
    IEntityBlueprintFactory* GetBlueprintFactory() override;
    void GetBlueprintResource(ZResourcePtr& out) override { out = m_pBlueprint; }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_NATIVE; }

    const ZRuntimeResourceID& GetResourceID() const { return m_ridResource; }
    const TArray<SDirectValue>& GetDirectValues() const { return m_aDirectValues; }
    const TArray<SSetterValue>& GetSetterValues() const { return m_aSetterValues; }
    const TArray<SResourceIdValue>& GetResourceIdValues() const { return m_aResourceIds; }

private:
    TArray<SDirectValue> m_aDirectValues;
    TArray<SSetterValue> m_aSetterValues;
    TArray<SResourceIdValue> m_aResourceIds;
    ZResourcePtr m_pBlueprint;
    ZRuntimeResourceID m_ridResource;
};

// Stores a runtime id into the property of the id: into the holders of an acquired resource
// property (releasing a resource one holds), else as a plain ZRuntimeResourceID value through
// ZEntityRef::SetProperty without notification (a missing property is ignored).
void SetResourcePropertyId(const ZEntityRef& entity, uint32_t propertyID, const ZRuntimeResourceID& id,
                           IEntityBlueprintFactory* blueprint);
