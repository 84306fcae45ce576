#include "game/ai/GameAITypes.h"

#include "game/ai/ZAIGridVantorMappingVolume.h"
#include "game/ai/ZDisableGridArea.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

constinit STypeNameBuffer s_AreaName("ZDisableGridArea");
constinit STypeNameBuffer s_VolumeName("ZAIGridVantorMappingVolume");
ZClassTypeInfo s_AreaType, s_VolumeType;

TTemplateTypeNameBuffer<1> s_VolumesName("TArray", TypeOf<TEntityRef<ITriggerVolume>>());
ZArrayTypeInfo s_VolumesType = MakeArrayTypeInfo<TEntityRef<ITriggerVolume>>(s_VolumesName);

void DescribeAll() {
    using A = ZDisableGridArea;
    static const SEntityPropertyRecord s_aAreaRecords[] = {
        EntityProperty<A, &A::m_aVolumes>(PROPERTY_ENTITY),
        EntityProperty<A, &A::m_bDisabledFromStart>(PROPERTY_ENTITY),
    };
    static STypeMember s_aAreaMembers[] = {MakeEntityMember("m_aVolumes", s_aAreaRecords[0]),
                                           MakeEntityMember("m_bDisabledFromStart", s_aAreaRecords[1])};
    static const STypeBase s_aAreaBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aAreaInterfaces[] = {{TypeOf<A>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aAreaConstructors[] = {MakeEntityConstructor<A>()};
    static const STypeHandler s_aAreaPins[] = {
        MakeInputPinRecord(A::kApplyPinID, MakePinHandler(&A::OnApplyPin)),
        MakeInputPinRecord(A::kWithdrawPinID, MakePinHandler(&A::OnWithdrawPin)),
    };
    DescribeEntityClass<A>(s_AreaType, s_AreaName,
                           {s_aAreaMembers, CountOf(s_aAreaMembers), s_aAreaConstructors, 1, s_aAreaBases, 1,
                            s_aAreaInterfaces, 2, s_aAreaPins, 2});

    using V = ZAIGridVantorMappingVolume;
    static const SEntityPropertyRecord s_aVolumeRecords[] = {
        NotifyingEntityProperty<V, &V::m_vGlobalSize, &V::OnGlobalSizeChanged>(PROPERTY_ENTITY),
        EntityProperty<V, &V::m_rMappingPosition>(PROPERTY_ENTITY),
    };
    static STypeMember s_aVolumeMembers[] = {MakeEntityMember("m_vGlobalSize", s_aVolumeRecords[0]),
                                             MakeEntityMember("m_rMappingPosition", s_aVolumeRecords[1])};
    static const STypeBase s_aVolumeBases[] = {{TypeOf<ZBoundedEntity>(), 0}};
    static const STypeBase s_aVolumeInterfaces[] = {
        {TypeOf<V>(), 0}, {TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aVolumeConstructors[] = {MakeEntityConstructor<V>()};
    DescribeEntityClass<V>(s_VolumeType, s_VolumeName,
                           {s_aVolumeMembers, CountOf(s_aVolumeMembers), s_aVolumeConstructors, 1, s_aVolumeBases, 1,
                            s_aVolumeInterfaces, 4, nullptr, 0});
}

} // namespace

ZClassTypeInfo& GetDisableGridAreaTypeInfo() {
    static const bool s_bDescribed = (DescribeAll(), true);
    (void)s_bDescribed;
    return s_AreaType;
}

ZClassTypeInfo& GetAIGridMappingVolumeTypeInfo() {
    GetDisableGridAreaTypeInfo();
    return s_VolumeType;
}

void RegisterGameAIModuleTypes() {
    RegisterEntityModuleTypes();
    RegisterEntityRefType<ITriggerVolume>();
    GetDisableGridAreaTypeInfo();
    RegisterTypesOnce({&s_VolumesType, &s_AreaType, &s_VolumeType});
}
