#include "runtime/pathfinder/PathfinderTypes.h"

#include <cstddef>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "game/main/levelflow/ISavableEntity.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/pathfinder/ZPFObstacleEntity.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/pathfinder/ZPathfinderDebugEntity.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

constinit STypeNameBuffer s_ConfigurationName("ZPathfinderConfiguration");
constinit STypeNameBuffer s_ObstacleName("ZPFObstacleEntity");
constinit STypeNameBuffer s_BoxName("ZPFBoxEntity");
constinit STypeNameBuffer s_SeedName("ZPFSeedPoint");
constinit STypeNameBuffer s_DebugName("ZPathfinderDebugEntity");
ZClassTypeInfo s_ConfigurationType, s_ObstacleType, s_BoxType, s_SeedType, s_DebugType;

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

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
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<ZPathfinderConfiguration, &ZPathfinderConfiguration::m_NavpowerResourceID>(
            PROPERTY_ENTITY, &ZPathfinderConfiguration::SetNavpowerResourceID),
        EntityProperty<ZPathfinderConfiguration, &ZPathfinderConfiguration::m_rPivot>(0),
    };
    static STypeMember s_aMembers[] = {MakeEntityMember("m_NavpowerResourceID", s_aRecords[0]),
                                       MakeEntityMember("m_rPivot", s_aRecords[1])};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZPathfinderConfiguration>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZPathfinderConfiguration>()};
    DescribeEntityClass<ZPathfinderConfiguration>(
        s_ConfigurationType, s_ConfigurationName,
        {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
}

void DescribeObstacle() {
    using C = ZPFObstacleEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<C, &C::m_vGlobalSize, &C::OnGlobalSizeChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_fPenaltyMultiplier, &C::OnPenaltyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_nObstacleBlockageFlags, &C::OnBlockageFlagsChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_bEnabled, &C::OnEnabledChanged>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_pHelper>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_vGlobalSize", s_aRecords[0]), MakeEntityMember("m_fPenaltyMultiplier", s_aRecords[1]),
        MakeEntityMember("m_nObstacleBlockageFlags", s_aRecords[2]), MakeEntityMember("m_bEnabled", s_aRecords[3]),
        MakeEntityMember("m_pHelper", s_aRecords[4]),
    };
    const int64_t savable = BaseOffset<C, ISavableEntity>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ISavableEntity>(), savable}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<C>(), 0},               {TypeOf<ZBoundedEntity>(), 0},
                                              {TypeOf<ZSpatialEntity>(), 0},  {TypeOf<IEntity>(), 0},
                                              {TypeOf<ISavableEntity>(), savable}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(Crc32Of("SetEnabled"), MakePinHandler(&C::OnSetEnabledPin)),
        MakeInputPinRecord(Crc32Of("Enable"), MakePinHandler(&C::OnEnablePin)),
        MakeInputPinRecord(Crc32Of("Disable"), MakePinHandler(&C::OnDisablePin)),
    };
    DescribeEntityClass<C>(s_ObstacleType, s_ObstacleName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 5, s_aPins, 3});
}

void DescribeMarkup() {
    using B = ZPFBoxEntity;
    static const SEntityPropertyRecord s_aBoxRecords[] = {
        EntityProperty<B, &B::m_eType>(PROPERTY_ENTITY_ALT),
        NotifyingEntityProperty<B, &B::m_vGlobalSize, &B::OnGlobalSizeChanged>(PROPERTY_ENTITY),
        EntityProperty<B, &B::m_eRegionMask>(PROPERTY_ENTITY_ALT),
        EntityProperty<B, &B::m_bAffectVisibility>(PROPERTY_ENTITY_ALT),
        EntityProperty<B, &B::m_pHelper>(PROPERTY_ENTITY),
    };
    static STypeMember s_aBoxMembers[] = {
        MakeEntityMember("m_eType", s_aBoxRecords[0]),           MakeEntityMember("m_vGlobalSize", s_aBoxRecords[1]),
        MakeEntityMember("m_eRegionMask", s_aBoxRecords[2]),     MakeEntityMember("m_bAffectVisibility", s_aBoxRecords[3]),
        MakeEntityMember("m_pHelper", s_aBoxRecords[4]),
    };
    static const STypeConstructor s_aBoxConstructors[] = {MakeEntityConstructor<B>()};
    static const STypeBase s_aBoxBases[] = {{TypeOf<ZBoundedEntity>(), 0}};
    static const STypeBase s_aBoxInterfaces[] = {
        {TypeOf<B>(), 0}, {TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<B>(s_BoxType, s_BoxName,
                           {s_aBoxMembers, CountOf(s_aBoxMembers), s_aBoxConstructors, 1, s_aBoxBases, 1, s_aBoxInterfaces,
                            4, nullptr, 0});

    static const SEntityPropertyRecord s_aSeedRecords[] = {EntityProperty<ZPFSeedPoint, &ZPFSeedPoint::m_pHelper>(PROPERTY_ENTITY)};
    static STypeMember s_aSeedMembers[] = {MakeEntityMember("m_pHelper", s_aSeedRecords[0])};
    static const STypeConstructor s_aSeedConstructors[] = {MakeEntityConstructor<ZPFSeedPoint>()};
    static const STypeBase s_aSeedBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aSeedInterfaces[] = {{TypeOf<ZPFSeedPoint>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZPFSeedPoint>(s_SeedType, s_SeedName,
                                      {s_aSeedMembers, 1, s_aSeedConstructors, 1, s_aSeedBases, 1, s_aSeedInterfaces, 3,
                                       nullptr, 0});

    using D = ZPathfinderDebugEntity;
    static const SEntityPropertyRecord s_aDebugRecords[] = {
        EntityProperty<D, &D::m_eTestType>(PROPERTY_ENTITY),      EntityProperty<D, &D::m_nCollisionMask>(PROPERTY_ENTITY),
        EntityProperty<D, &D::m_fRadius>(PROPERTY_ENTITY),        EntityProperty<D, &D::m_sourceLocation>(0),
        EntityProperty<D, &D::m_targetLocation>(0),
    };
    static STypeMember s_aDebugMembers[] = {
        MakeEntityMember("m_eTestType", s_aDebugRecords[0]),      MakeEntityMember("m_nCollisionMask", s_aDebugRecords[1]),
        MakeEntityMember("m_fRadius", s_aDebugRecords[2]),        MakeEntityMember("m_sourceLocation", s_aDebugRecords[3]),
        MakeEntityMember("m_targetLocation", s_aDebugRecords[4]),
    };
    static const STypeConstructor s_aDebugConstructors[] = {MakeEntityConstructor<D>()};
    static const STypeBase s_aDebugBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aDebugInterfaces[] = {{TypeOf<D>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<D>(s_DebugType, s_DebugName,
                           {s_aDebugMembers, CountOf(s_aDebugMembers), s_aDebugConstructors, 1, s_aDebugBases, 1,
                            s_aDebugInterfaces, 2, nullptr, 0});
}

void DescribeAll() {
    DescribeConfiguration();
    DescribeObstacle();
    DescribeMarkup();
}

} // namespace

ZClassTypeInfo& GetPathfinderConfigurationTypeInfo() {
    static const bool s_bDescribed = (DescribeAll(), true);
    (void)s_bDescribed;
    return s_ConfigurationType;
}

ZClassTypeInfo& GetPathfinderObstacleTypeInfo() {
    GetPathfinderConfigurationTypeInfo();
    return s_ObstacleType;
}

void RegisterPathfinderModuleTypes() {
    RegisterResourceTypes();
    RegisterEntityModuleTypes();
    RegisterSavableEntityTypes();
    RegisterResourcePtrType<ZNavpowerNavmeshHolder>();
    GetPathfinderConfigurationTypeInfo();
    // The classes with their resource pointer and entity reference types (registered by the
    // entity and resource modules), then the enumeration and the save record.
    RegisterTypesOnce({&s_ConfigurationType, &s_DebugType, &s_BoxType, &s_ObstacleType, &s_SeedType, &s_DebugTestType,
                       &s_SaveDataType});
}
