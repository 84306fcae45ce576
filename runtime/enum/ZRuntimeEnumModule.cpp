#include "runtime/enum/ZRuntimeEnumModule.h"

#include <new>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/enum/ZEditorEnumTest.h"
#include "runtime/enum/ZEnumTypeInstaller.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

alignas(ZEnumTypeInstaller) unsigned char g_aInstallerStorage[sizeof(ZEnumTypeInstaller)];
ZEnumTypeInstaller* g_pInstaller = nullptr;

// ---- reflected types ------------------------------------------------------------------------------

constinit STypeNameBuffer s_FooName("SFooStruct");
constinit STypeMember s_aFooMembers[] = {
    VANTOR_TYPE_MEMBER(SFooStruct, m_eTest),
    VANTOR_TYPE_MEMBER(SFooStruct, m_sOther),
};
ZClassTypeInfo s_FooType = MakeClassTypeInfo<SFooStruct>(s_FooName, s_aFooMembers);

constinit TTemplateTypeNameBuffer<1> s_FooArrayName("TArray", TypeOf<SFooStruct>());
ZArrayTypeInfo s_FooArrayType = MakeArrayTypeInfo<SFooStruct>(s_FooArrayName);
constinit TTemplateTypeNameBuffer<1> s_IntArrayName("TArray", TypeOf<int32_t>());
ZArrayTypeInfo s_IntArrayType = MakeArrayTypeInfo<int32_t>(s_IntArrayName);

// The installed object's type: the argument the resource pointer's name is completed with.
constinit STypeNameBuffer s_EnumResourceName("ZEnumTypeResource");
constinit STypeMember s_aEnumResourceMembers[] = {MakeTypeMember("m_pRecord", TypeOf<const void*>(), 0)};
ZClassTypeInfo s_EnumResourceType = MakeClassTypeInfo<ZEnumTypeResource>(s_EnumResourceName, s_aEnumResourceMembers);

constinit STypeNameBuffer s_TestName("ZEditorEnumTest");
ZClassTypeInfo s_TestType;

void DescribeTest() {
    using T = ZEditorEnumTest;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<T, &T::m_eTest>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_FooThing>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_FooArray>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_nSomeInts>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_pEnumType>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_eTest", s_aRecords[0]),     MakeEntityMember("m_FooThing", s_aRecords[1]),
        MakeEntityMember("m_FooArray", s_aRecords[2]),  MakeEntityMember("m_nSomeInts", s_aRecords[3]),
        MakeEntityMember("m_pEnumType", s_aRecords[4]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<T>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<T>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<T>(s_TestType, s_TestName, {s_aMembers, 5, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
}

} // namespace

void RegisterRuntimeEnumTypes() {
    RegisterEntityModuleTypes(); // ZEntityImpl, IEntity and the resource types the entity uses
    static const bool s_bDescribed = (DescribeTest(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_TestType, &s_FooType, &s_FooArrayType, &s_IntArrayType, &s_EnumResourceType});
    RegisterResourcePtrType<ZEnumTypeResource>();
}

ZRuntimeEnumModule::ZRuntimeEnumModule() : ZSimpleModuleBase("Runtime.Enum"_zs) {}

void ZRuntimeEnumModule::RegisterComponents() {
    RegisterRuntimeEnumTypes();
    if (g_pInstaller != nullptr) return; // one installer for the process
    g_pInstaller = ::new (g_aInstallerStorage) ZEnumTypeInstaller();
    g_pInstaller->Register(ZEnumTypeInstaller::kResourceType, GetResourceManager());
    RegisterManager(g_pInstaller);
}

void ZRuntimeEnumModule::Shutdown() {
    // The base destroys the installer (which unregisters itself).
    ZSimpleModuleBase::Shutdown();
    g_pInstaller = nullptr;
}

ZEnumTypeInstaller* ZRuntimeEnumModule::GetInstaller() { return g_pInstaller; }
