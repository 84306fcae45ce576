// Reflected types of the composite and resource entities of the module: ZCompositeEntity (a
// spatial entity class without members) and ZEntitySingletonManager (a component, no
// constructor; its operations default-construct and destruct it).
#include <new>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZCompositeEntity.h"
#include "runtime/entity/ZEntitySingletonManager.h"

namespace {

constinit STypeNameBuffer s_CompositeName("ZCompositeEntity");
constinit STypeNameBuffer s_SingletonManagerName("ZEntitySingletonManager");
ZClassTypeInfo s_CompositeType, s_SingletonManagerType;

void ConstructSingletonManager(void* value) { ::new (value) ZEntitySingletonManager(); }
void DestructSingletonManager(void* value) { static_cast<ZEntitySingletonManager*>(value)->~ZEntitySingletonManager(); }
constexpr STypeOperations kSingletonManagerOperations = {&ConstructSingletonManager, nullptr, &DestructSingletonManager,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void Describe() {
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZCompositeEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aInterfaces[] = {
        {TypeOf<ZCompositeEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZCompositeEntity>(s_CompositeType, s_CompositeName,
                                          {nullptr, 0, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 3, nullptr, 0});

    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityClass<ZEntitySingletonManager>(s_SingletonManagerType, s_SingletonManagerName,
                                                 {nullptr, 0, nullptr, 0, s_aComponentBase, 1, nullptr, 0, nullptr, 0});
    s_SingletonManagerType.m_pOperations = &kSingletonManagerOperations;
}

} // namespace

void RegisterEntityCompositeTypes() {
    static const bool s_bDescribed = (Describe(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_CompositeType, &s_SingletonManagerType});
}
