// The reflected types of the clip players: the anim resource entity, the play list, the
// camera-aligned bone animator and the anim player entity with their interfaces, pins and the
// typed references and arrays their properties use.
#include "runtime/morpheme/AnimPlayerTypes.h"

#include <mutex>

#include "game/main/levelflow/ISavableEntity.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/morpheme/TypeTableCount.h"
#include "runtime/morpheme/ZAnimPlayerEntity.h"
#include "runtime/morpheme/ZAnimResourceEntity.h"
#include "runtime/morpheme/ZCameraAlignedBoneAnimator.h"

namespace {

constinit STypeNameBuffer s_ResourceInterfaceName("IAnimResourceEntity");
constinit STypeNameBuffer s_PlayerInterfaceName("IAnimPlayerEntity");
constinit STypeNameBuffer s_CutSequenceInterfaceName("IMorphemeCutSequenceAnimatable");
constinit STypeNameBuffer s_ResourceEntityName("ZAnimResourceEntity");
constinit STypeNameBuffer s_PlayListName("ZAnimPlayListEntity");
constinit STypeNameBuffer s_CameraAlignedName("ZCameraAlignedBoneAnimator");
constinit STypeNameBuffer s_PlayerName("ZAnimPlayerEntity");
constinit TTemplateTypeNameBuffer<1> s_ResourceArrayName("TArray", TypeOf<TEntityRef<IAnimResourceEntity>>());
ZClassTypeInfo s_ResourceInterfaceType, s_PlayerInterfaceType, s_CutSequenceInterfaceType, s_ResourceEntityType, s_PlayListType,
    s_CameraAlignedType, s_PlayerType;
ZArrayTypeInfo s_ResourceArrayType;

const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};

void DescribeResourceEntityAndPlayList() {
    using R = ZAnimResourceEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<R, &R::m_animationResourceID, &R::OnAnimationResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        EntityProperty<R, &R::m_sAnimName>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {MakeEntityMember("m_animationResourceID", s_aRecords[0]),
                                       MakeEntityMember("m_sAnimName", s_aRecords[1])};
    const int64_t resource = BaseOffset<R, IAnimResourceEntity>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<R>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IAnimResourceEntity>(), resource}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<R>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IAnimResourceEntity>(), resource}};
    DescribeEntityClass<R>(s_ResourceEntityType, s_ResourceEntityName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, CountOf(s_aBases), s_aInterfaces,
                            CountOf(s_aInterfaces), nullptr, 0});

    using L = ZAnimPlayListEntity;
    static const SEntityPropertyRecord s_aListRecords[] = {
        EntityProperty<L, &L::m_AnimList>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_bShuffle>(PROPERTY_ENTITY),
    };
    static STypeMember s_aListMembers[] = {MakeEntityMember("m_AnimList", s_aListRecords[0]),
                                           MakeEntityMember("m_bShuffle", s_aListRecords[1])};
    static const STypeConstructor s_aListConstructors[] = {MakeEntityConstructor<L>()};
    static const STypeBase s_aListBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aListInterfaces[] = {{TypeOf<L>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aListPins[] = {MakeInputPinRecord(L::kToggleShufflePin, MakePinHandler(&L::OnToggleShufflePin))};
    DescribeEntityClass<L>(s_PlayListType, s_PlayListName,
                           {s_aListMembers, CountOf(s_aListMembers), s_aListConstructors, 1, s_aListBases, 1, s_aListInterfaces,
                            CountOf(s_aListInterfaces), s_aListPins, CountOf(s_aListPins)});
}

void DescribeCameraAlignedAnimator() {
    using C = ZCameraAlignedBoneAnimator;
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<C, &C::m_BoneAnimator, &C::OnBoneAnimatorChanged>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_spatialEntity>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {MakeEntityMember("m_BoneAnimator", s_aRecords[0]),
                                       MakeEntityMember("m_spatialEntity", s_aRecords[1])};
    const int64_t animator = BaseOffset<C, IBoneAnimator>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<C>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    DescribeEntityClass<C>(s_CameraAlignedType, s_CameraAlignedName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, CountOf(s_aBases), s_aInterfaces,
                            CountOf(s_aInterfaces), nullptr, 0});
}

void DescribeAnimPlayer() {
    using P = ZAnimPlayerEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<P, &P::m_bLoop>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_bPlaying>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_fAnimTime>(PROPERTY_ENTITY, &P::SetAnimTimeProperty),
        NotifyingEntityProperty<P, &P::m_bTrajectoryEnabled, &P::OnTrajectoryEnabledChanged>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_bTriggerEvents>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_AnimPlayListEntity>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_ActorInstance>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_pEventConsumerCollection>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_LinkedEntity>(PROPERTY_ENTITY, &P::SetLinkedEntityProperty),
        EntityProperty<P, &P::m_bAnimationScalingEnabled>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_bPlayInRealTimeAndDuringPause>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_bDisableSavegame>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_bLoop", s_aRecords[0]),
        MakeEntityMember("m_bPlaying", s_aRecords[1]),
        MakeEntityMember("m_fAnimTime", s_aRecords[2]),
        MakeEntityMember("m_bTrajectoryEnabled", s_aRecords[3]),
        MakeEntityMember("m_bTriggerEvents", s_aRecords[4]),
        MakeEntityMember("m_AnimPlayListEntity", s_aRecords[5]),
        MakeEntityMember("m_ActorInstance", s_aRecords[6]),
        MakeEntityMember("m_pEventConsumerCollection", s_aRecords[7]),
        MakeEntityMember("m_LinkedEntity", s_aRecords[8]),
        MakeEntityMember("m_bAnimationScalingEnabled", s_aRecords[9]),
        MakeEntityMember("m_bPlayInRealTimeAndDuringPause", s_aRecords[10]),
        MakeEntityMember("m_bDisableSavegame", s_aRecords[11]),
    };
    const int64_t player = BaseOffset<P, IAnimPlayerEntity>();
    const int64_t animator = BaseOffset<P, IBoneAnimator>();
    const int64_t cut = BaseOffset<P, IMorphemeCutSequenceAnimatable>();
    const int64_t savable = BaseOffset<P, ISavableEntity>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<P>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0},
                                         {TypeOf<IAnimPlayerEntity>(), player},
                                         {TypeOf<IBoneAnimator>(), animator},
                                         {TypeOf<IMorphemeCutSequenceAnimatable>(), cut},
                                         {TypeOf<ISavableEntity>(), savable}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<P>(), 0},
                                              {TypeOf<IEntity>(), 0},
                                              {TypeOf<IAnimPlayerEntity>(), player},
                                              {TypeOf<IBoneAnimator>(), animator},
                                              {TypeOf<IMorphemeCutSequenceAnimatable>(), cut},
                                              {TypeOf<ISavableEntity>(), savable}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(P::kPlayPin, MakePinHandler(&P::OnPlayPin)),
        MakeInputPinRecord(P::kStopPin, MakePinHandler(&P::OnStopPin)),
        MakeInputPinRecord(P::kSelectAnimPin, MakePinHandler(&P::OnSelectAnimPin)),
        MakeInputPinRecord(P::kSetTimePin, MakePinHandler(&P::OnSetTimePin)),
        MakeInputPinRecord(P::kNextAnimationPin, MakePinHandler(&P::OnNextAnimationPin)),
    };
    DescribeEntityClass<P>(s_PlayerType, s_PlayerName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, CountOf(s_aBases), s_aInterfaces,
                            CountOf(s_aInterfaces), s_aPins, CountOf(s_aPins)});
}

} // namespace

void RegisterAnimPlayerTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        DescribeEntityInterface<IAnimResourceEntity>(s_ResourceInterfaceType, s_ResourceInterfaceName, s_aComponentBase, 1);
        DescribeEntityInterface<IAnimPlayerEntity>(s_PlayerInterfaceType, s_PlayerInterfaceName, s_aComponentBase, 1);
        DescribeEntityInterface<IMorphemeCutSequenceAnimatable>(s_CutSequenceInterfaceType, s_CutSequenceInterfaceName);
        s_ResourceArrayType = MakeArrayTypeInfo<TEntityRef<IAnimResourceEntity>>(s_ResourceArrayName);
        DescribeResourceEntityAndPlayList();
        DescribeCameraAlignedAnimator();
        DescribeAnimPlayer();
    });
    RegisterSavableEntityTypes();
    RegisterAnimPlayerSaveTypes();
    RegisterTypesOnce({&s_ResourceInterfaceType, &s_PlayerInterfaceType, &s_CutSequenceInterfaceType, &s_ResourceEntityType,
                       &s_PlayListType, &s_CameraAlignedType, &s_PlayerType});
    RegisterEntityRefType<IAnimResourceEntity>();
    RegisterEntityRefType<ZAnimPlayListEntity>();
    RegisterEntityRefType<IEventConsumerCollection>();
    RegisterEntityRefType<IAnimPlayerEntity>();
    RegisterTypesOnce({&s_ResourceArrayType});
}
