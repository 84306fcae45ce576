#pragma once
// IEntityFactory: the installed object of an entity type resource ("CPPT", "ECPT", "TEMP",
// "ASET"): the property values and pin connection overrides that a new instance receives, and
// the blueprint that builds it.
//
// Factory kinds (GetFactoryKind): 0 native, 1 template, 2 aspect, 3 extended native.
// Not reference counted the usual way: AddRef answers -1, Release deletes the factory.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/ZResourcePtr.h"

enum EEntityFactoryKind : int32_t {
    ENTITY_FACTORY_NATIVE = 0,
    ENTITY_FACTORY_TEMPLATE = 1,
    ENTITY_FACTORY_ASPECT = 2,
    ENTITY_FACTORY_EXTENDED_NATIVE = 3,
};

class IEntityFactory : public IComponentInterface {
public:
    // Appends the resource ids of the external scenes' template resources (templates only).
    virtual void CollectSubFactories(TArray<ZRuntimeResourceID>& ids) = 0;
    // Writes the factory's property values into a newly created entity (nothing when kept).
    virtual void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                 uint8_t* keepStatus) = 0;
    // The second configuration pass, right after the blueprint's InitEntity.
    virtual void ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                      uint8_t* keepStatus) = 0;
    // The blueprint resource's installed object while it is installed, else null.
    virtual IEntityBlueprintFactory* GetBlueprintFactory() = 0;
    // A copy of the blueprint resource pointer (one more reference).
    virtual void GetBlueprintResource(ZResourcePtr& out) = 0;
    virtual int32_t GetFactoryKind() = 0;

    static TypeID StaticTypeID() { return TypeOf<IEntityFactory>(); }
};
