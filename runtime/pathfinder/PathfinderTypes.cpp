#include "runtime/pathfinder/PathfinderTypes.h"

#include <cstddef>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

constinit STypeNameBuffer s_ConfigurationName("ZPathfinderConfiguration");
ZClassTypeInfo s_ConfigurationType;
SEntityPropertyRecord s_ResourceProperty;
STypeMember s_aConfigurationMembers[1];

constexpr SEnumEntry kDebugTestEntries[] = {
    {"DEBUGTEST_PATH", int32_t(EDebugTestType::DEBUGTEST_PATH)},
    {"DEBUGTEST_STRAIGHT_LINE", int32_t(EDebugTestType::DEBUGTEST_STRAIGHT_LINE)},
    {"DEBUGTEST_PROJECTION", int32_t(EDebugTestType::DEBUGTEST_PROJECTION)},
    {"DEBUGTEST_CLEARANCE", int32_t(EDebugTestType::DEBUGTEST_CLEARANCE)},
};
constinit STypeNameBuffer s_DebugTestName("ZPathfinderDebugEntity.EDebugTestType");
constinit ZEnumTypeInfo s_DebugTestType = MakeEnumTypeInfo<EDebugTestType>(s_DebugTestName, kDebugTestEntries);

constinit STypeNameBuffer s_SaveDataName("SPFObstactleSaveData");
STypeMember s_aSaveDataMembers[] = {VANTOR_TYPE_MEMBER(SPFObstactleSaveData, m_bEnabled)};
ZClassTypeInfo s_SaveDataType = MakeClassTypeInfo<SPFObstactleSaveData>(s_SaveDataName, s_aSaveDataMembers);

void DescribeConfiguration() {
    s_ResourceProperty = EntityProperty<ZPathfinderConfiguration, &ZPathfinderConfiguration::m_NavpowerResourceID>(
        PROPERTY_ENTITY, &ZPathfinderConfiguration::SetNavpowerResourceID);
    s_aConfigurationMembers[0] = MakeEntityMember("m_NavpowerResourceID", s_ResourceProperty);
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZPathfinderConfiguration>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZPathfinderConfiguration>()};
    SEntityClassTables tables;
    tables.m_pMembers = s_aConfigurationMembers;
    tables.m_nMemberCount = 1;
    tables.m_pBases = s_aBases;
    tables.m_nBaseCount = 1;
    tables.m_pInterfaces = s_aInterfaces;
    tables.m_nInterfaceCount = 2;
    tables.m_pConstructors = s_aConstructors;
    tables.m_nConstructorCount = 1;
    DescribeEntityClass<ZPathfinderConfiguration>(s_ConfigurationType, s_ConfigurationName, tables);
}

} // namespace

ZClassTypeInfo& GetPathfinderConfigurationTypeInfo() {
    static const bool s_bDescribed = (DescribeConfiguration(), true);
    (void)s_bDescribed;
    return s_ConfigurationType;
}

void RegisterPathfinderModuleTypes() {
    RegisterResourceTypes();
    RegisterEntityBaseTypes();
    RegisterResourcePtrType<ZNavpowerNavmeshHolder>();
    RegisterTypesOnce({&GetPathfinderConfigurationTypeInfo(), &s_DebugTestType, &s_SaveDataType});
}
