// The reflected types of the animation libraries: the gait, speed and blend-mode enumerations, the
// clip and transition clip entities, the library and the composite, the character controller and
// the AT2 controller with their records, pins and the typed references and arrays they use.
#include "runtime/morpheme/AnimationLibraryTypes.h"

#include <cstdio>
#include <mutex>

#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/morpheme/TypeTableCount.h"
#include "runtime/morpheme/ZAT2Controller.h"
#include "runtime/morpheme/ZAnimationClipEntity.h"
#include "runtime/morpheme/ZAnimationLibrary.h"
#include "runtime/morpheme/ZCharacterControllerEntity.h"

namespace {

// Enumerations whose values are used as numbers: entries "<prefix><value>".
template <size_t N>
struct TNumberedEnum {
    char m_aNames[N][16];
    SEnumEntry m_aEntries[N];

    explicit TNumberedEnum(const char* prefix) {
        for (size_t i = 0; i < N; ++i) {
            std::snprintf(m_aNames[i], sizeof m_aNames[i], "%s%zu", prefix, i);
            m_aEntries[i] = SEnumEntry{m_aNames[i], int32_t(i)};
        }
    }
};

constinit STypeNameBuffer s_GaitName("EGait");
constinit STypeNameBuffer s_SpeedName("ESpeed");
constinit STypeNameBuffer s_BlendModeName("EAnimBlendMode");
constinit STypeNameBuffer s_FootName("ZAT2Controller.EFoot");
constinit STypeNameBuffer s_MovementName("ZAT2Controller.EFootstepsMovementType");
constinit STypeNameBuffer s_GaitEntryName("SGaitTransitionEntry");
constinit STypeNameBuffer s_FootstepName("ZAT2Controller.SGeneratedFootstepEvent");
constinit STypeNameBuffer s_PreviewName("ZAT2Controller.SEventPreviewInfo");
constinit STypeNameBuffer s_ClipBaseName("ZAnimationClipBaseEntity");
constinit STypeNameBuffer s_ClipName("ZAnimationClipEntity");
constinit STypeNameBuffer s_TransitionName("ZTransitionClipEntity");
constinit STypeNameBuffer s_LibraryName("ZAnimationLibrary");
constinit STypeNameBuffer s_CompositeName("ZAnimationLibraryComposite");
constinit STypeNameBuffer s_ControllerName("ZCharacterControllerEntity");
constinit STypeNameBuffer s_AT2Name("ZAT2Controller");
constinit TTemplateTypeNameBuffer<1> s_ClipArrayName("TArray", TypeOf<TEntityRef<ZAnimationClipEntity>>());
constinit TTemplateTypeNameBuffer<1> s_TransitionArrayName("TArray", TypeOf<TEntityRef<ZTransitionClipEntity>>());
constinit TTemplateTypeNameBuffer<1> s_LibraryArrayName("TArray", TypeOf<TEntityRef<ZAnimationLibrary>>());
constinit TTemplateTypeNameBuffer<1> s_GaitArrayName("TArray", TypeOf<SGaitTransitionEntry>());
constinit TTemplateTypeNameBuffer<1> s_FootstepArrayName("TArray", TypeOf<ZAT2Controller::SGeneratedFootstepEvent>());

ZEnumTypeInfo s_GaitType, s_SpeedType, s_BlendModeType, s_FootType, s_MovementType;
ZClassTypeInfo s_GaitEntryType, s_FootstepType, s_PreviewType, s_ClipBaseType, s_ClipType, s_TransitionType, s_LibraryType,
    s_CompositeType, s_ControllerType, s_AT2Type;
ZArrayTypeInfo s_ClipArrayType, s_TransitionArrayType, s_LibraryArrayType, s_GaitArrayType, s_FootstepArrayType;

void DescribeEnumsAndRecords() {
    static const TNumberedEnum<108> s_Gaits("GAIT_");
    static const TNumberedEnum<5> s_Speeds("SPEED_");
    static const TNumberedEnum<4> s_BlendModes("ANIMBLEND_");
    static const TNumberedEnum<2> s_Feet("FOOT_");
    static const TNumberedEnum<4> s_Movements("MOVEMENT_");
    s_GaitType = MakeEnumTypeInfo<EGait>(s_GaitName, s_Gaits.m_aEntries);
    s_SpeedType = MakeEnumTypeInfo<ESpeed>(s_SpeedName, s_Speeds.m_aEntries);
    s_BlendModeType = MakeEnumTypeInfo<EAnimBlendMode>(s_BlendModeName, s_BlendModes.m_aEntries);
    s_FootType = MakeEnumTypeInfo<ZAT2Controller::EFoot>(s_FootName, s_Feet.m_aEntries);
    s_MovementType = MakeEnumTypeInfo<ZAT2Controller::EFootstepsMovementType>(s_MovementName, s_Movements.m_aEntries);

    static STypeMember s_aGaitMembers[] = {VANTOR_TYPE_MEMBER(SGaitTransitionEntry, m_gait), VANTOR_TYPE_MEMBER(SGaitTransitionEntry, m_speed)};
    s_GaitEntryType = MakeClassTypeInfo<SGaitTransitionEntry>(s_GaitEntryName, s_aGaitMembers);
    using F = ZAT2Controller::SGeneratedFootstepEvent;
    static STypeMember s_aFootstepMembers[] = {VANTOR_TYPE_MEMBER(F, m_eFoot), VANTOR_TYPE_MEMBER(F, m_fFrame)};
    s_FootstepType = MakeClassTypeInfo<F>(s_FootstepName, s_aFootstepMembers);
    using P = ZAT2Controller::SEventPreviewInfo;
    static STypeMember s_aPreviewMembers[] = {VANTOR_TYPE_MEMBER(P, m_nEventID), VANTOR_TYPE_MEMBER(P, m_sConsumerID),
                                              VANTOR_TYPE_MEMBER(P, m_fDuration), VANTOR_TYPE_MEMBER(P, m_sExtraDataTypeName),
                                              VANTOR_TYPE_MEMBER(P, m_extraDataProperties)};
    s_PreviewType = MakeClassTypeInfo<P>(s_PreviewName, s_aPreviewMembers);

    s_ClipArrayType = MakeArrayTypeInfo<TEntityRef<ZAnimationClipEntity>>(s_ClipArrayName);
    s_TransitionArrayType = MakeArrayTypeInfo<TEntityRef<ZTransitionClipEntity>>(s_TransitionArrayName);
    s_LibraryArrayType = MakeArrayTypeInfo<TEntityRef<ZAnimationLibrary>>(s_LibraryArrayName);
    s_GaitArrayType = MakeArrayTypeInfo<SGaitTransitionEntry>(s_GaitArrayName);
    s_FootstepArrayType = MakeArrayTypeInfo<F>(s_FootstepArrayName);
}

void DescribeClips() {
    static const STypeConstructor s_aBaseConstructors[] = {MakeEntityConstructor<ZAnimationClipBaseEntity>()};
    static const STypeBase s_aBaseBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aBaseInterfaces[] = {{TypeOf<ZAnimationClipBaseEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZAnimationClipBaseEntity>(s_ClipBaseType, s_ClipBaseName,
                                                  {nullptr, 0, s_aBaseConstructors, 1, s_aBaseBases, 1, s_aBaseInterfaces, 2, nullptr, 0});

    using C = ZAnimationClipEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<C, &C::m_sAnimName>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_animationResourceID, &C::OnAnimationResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        EntityProperty<C, &C::m_gait>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_speed>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_eAnimBlendMode>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bIsEnabled>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bStartFromBeginning>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bMirrored>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bCanBeUsedAsIntermediateAnimation>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_sAnimName", s_aRecords[0]),           MakeEntityMember("m_animationResourceID", s_aRecords[1]),
        MakeEntityMember("m_gait", s_aRecords[2]),                MakeEntityMember("m_speed", s_aRecords[3]),
        MakeEntityMember("m_eAnimBlendMode", s_aRecords[4]),      MakeEntityMember("m_bIsEnabled", s_aRecords[5]),
        MakeEntityMember("m_bStartFromBeginning", s_aRecords[6]), MakeEntityMember("m_bMirrored", s_aRecords[7]),
        MakeEntityMember("m_bCanBeUsedAsIntermediateAnimation", s_aRecords[8]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZAnimationClipBaseEntity>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<C>(), 0}, {TypeOf<ZAnimationClipBaseEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<C>(s_ClipType, s_ClipName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 1, s_aInterfaces, CountOf(s_aInterfaces), nullptr, 0});

    using T = ZTransitionClipEntity;
    static const SEntityPropertyRecord s_aTransitionRecords[] = {
        EntityProperty<T, &T::m_bMustAlwaysBeUsed>(PROPERTY_ENTITY), EntityProperty<T, &T::m_sourceClips>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_targetClips>(PROPERTY_ENTITY),       EntityProperty<T, &T::m_SourceGaits>(PROPERTY_ENTITY),
        EntityProperty<T, &T::m_TargetGaits>(PROPERTY_ENTITY),
    };
    static STypeMember s_aTransitionMembers[] = {
        MakeEntityMember("m_bMustAlwaysBeUsed", s_aTransitionRecords[0]), MakeEntityMember("m_sourceClips", s_aTransitionRecords[1]),
        MakeEntityMember("m_targetClips", s_aTransitionRecords[2]),       MakeEntityMember("m_SourceGaits", s_aTransitionRecords[3]),
        MakeEntityMember("m_TargetGaits", s_aTransitionRecords[4]),
    };
    static const STypeConstructor s_aTransitionConstructors[] = {MakeEntityConstructor<T>()};
    static const STypeBase s_aTransitionBases[] = {{TypeOf<C>(), 0}};
    static const STypeBase s_aTransitionInterfaces[] = {
        {TypeOf<T>(), 0}, {TypeOf<C>(), 0}, {TypeOf<ZAnimationClipBaseEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<T>(s_TransitionType, s_TransitionName,
                           {s_aTransitionMembers, CountOf(s_aTransitionMembers), s_aTransitionConstructors, 1, s_aTransitionBases, 1,
                            s_aTransitionInterfaces, CountOf(s_aTransitionInterfaces), nullptr, 0});
}

void DescribeLibraries() {
    using L = ZAnimationLibrary;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<L, &L::m_defaultClip>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_animationClips>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_transitionClips>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_partialAnimationClips>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_rigResourceID>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        EntityProperty<L, &L::m_maxSamplingBuffers>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_pageKiloByteSize>(PROPERTY_ENTITY),
        EntityProperty<L, &L::m_maxLODForFractionalSampling>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_defaultClip", s_aRecords[0]),         MakeEntityMember("m_animationClips", s_aRecords[1]),
        MakeEntityMember("m_transitionClips", s_aRecords[2]),     MakeEntityMember("m_partialAnimationClips", s_aRecords[3]),
        MakeEntityMember("m_rigResourceID", s_aRecords[4]),       MakeEntityMember("m_maxSamplingBuffers", s_aRecords[5]),
        MakeEntityMember("m_pageKiloByteSize", s_aRecords[6]),    MakeEntityMember("m_maxLODForFractionalSampling", s_aRecords[7]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<L>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<L>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<L>(s_LibraryType, s_LibraryName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 1, s_aInterfaces, CountOf(s_aInterfaces), nullptr, 0});

    using M = ZAnimationLibraryComposite;
    static const SEntityPropertyRecord s_Libraries = EntityProperty<M, &M::m_libraries>(PROPERTY_ENTITY);
    static STypeMember s_aCompositeMembers[] = {MakeEntityMember("m_libraries", s_Libraries)};
    static const STypeConstructor s_aCompositeConstructors[] = {MakeEntityConstructor<M>()};
    static const STypeBase s_aCompositeBases[] = {{TypeOf<L>(), 0}};
    static const STypeBase s_aCompositeInterfaces[] = {{TypeOf<M>(), 0}, {TypeOf<L>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<M>(s_CompositeType, s_CompositeName,
                           {s_aCompositeMembers, 1, s_aCompositeConstructors, 1, s_aCompositeBases, 1, s_aCompositeInterfaces,
                            CountOf(s_aCompositeInterfaces), nullptr, 0});
}

void DescribeControllers() {
    using C = ZCharacterControllerEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<C, &C::m_animationLibrary>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_LinkedEntity, &C::OnLinkedEntityChanged>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_desiredTargetLocation>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_desiredLookAtLocation>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bUseTargetSteering>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_animationLibrary", s_aRecords[0]),      MakeEntityMember("m_LinkedEntity", s_aRecords[1]),
        MakeEntityMember("m_desiredTargetLocation", s_aRecords[2]), MakeEntityMember("m_desiredLookAtLocation", s_aRecords[3]),
        MakeEntityMember("m_bUseTargetSteering", s_aRecords[4]),
    };
    const int64_t animator = BaseOffset<C, IBoneAnimator>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<C>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(C::kSetHeadingXPin, MakePinHandler(&C::OnSetHeadingXPin)),
        MakeInputPinRecord(C::kSetHeadingYPin, MakePinHandler(&C::OnSetHeadingYPin)),
        MakeInputPinRecord(C::kSetFacingXPin, MakePinHandler(&C::OnSetFacingXPin)),
        MakeInputPinRecord(C::kSetFacingYPin, MakePinHandler(&C::OnSetFacingYPin)),
        MakeInputPinRecord(C::kEnableFacingPin, MakePinHandler(&C::OnEnableFacingPin)),
    };
    DescribeEntityClass<C>(s_ControllerType, s_ControllerName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, CountOf(s_aBases), s_aInterfaces,
                            CountOf(s_aInterfaces), s_aPins, CountOf(s_aPins)});

    using A = ZAT2Controller;
    static const SEntityPropertyRecord s_aAT2Records[] = {
        EntityProperty<A, &A::m_pCharacter>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_animationResourceID, &A::OnAnimationResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        EntityProperty<A, &A::m_footsteps>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_bDisplayFootsteps, &A::OnDisplayFootstepsChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_bAnimationResourceLoading, &A::OnLoadingChanged>(PROPERTY_ENTITY),
        EntityProperty<A, &A::m_nCurrentFrame>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_nFootstepsMovementType, &A::OnFootstepSettingsChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_bFootstepsLooping, &A::OnFootstepSettingsChanged>(PROPERTY_ENTITY),
    };
    static STypeMember s_aAT2Members[] = {
        MakeEntityMember("m_pCharacter", s_aAT2Records[0]),
        MakeEntityMember("m_animationResourceID", s_aAT2Records[1]),
        MakeEntityMember("m_footsteps", s_aAT2Records[2]),
        MakeEntityMember("m_bDisplayFootsteps", s_aAT2Records[3]),
        MakeEntityMember("m_bAnimationResourceLoading", s_aAT2Records[4]),
        MakeEntityMember("m_nCurrentFrame", s_aAT2Records[5]),
        MakeEntityMember("m_nFootstepsMovementType", s_aAT2Records[6]),
        MakeEntityMember("m_bFootstepsLooping", s_aAT2Records[7]),
    };
    static const STypeConstructor s_aAT2Constructors[] = {MakeEntityConstructor<A>()};
    static const STypeBase s_aAT2Bases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aAT2Interfaces[] = {{TypeOf<A>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aAT2Pins[] = {
        MakeInputPinRecord(A::kPreviewEventPin, MakePinHandler(&A::OnPreviewEventPin)),
        MakeInputPinRecord(A::kCalcFootstepsPin, MakePinHandler(&A::OnCalcFootstepsPin)),
    };
    DescribeEntityClass<A>(s_AT2Type, s_AT2Name,
                           {s_aAT2Members, CountOf(s_aAT2Members), s_aAT2Constructors, 1, s_aAT2Bases, 1, s_aAT2Interfaces,
                            CountOf(s_aAT2Interfaces), s_aAT2Pins, CountOf(s_aAT2Pins)});
}

} // namespace

void RegisterAnimationLibraryTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        DescribeEnumsAndRecords();
        DescribeClips();
        DescribeLibraries();
        DescribeControllers();
    });
    RegisterTypesOnce({&s_GaitType, &s_SpeedType, &s_BlendModeType, &s_FootType, &s_MovementType, &s_GaitEntryType, &s_FootstepType,
                       &s_PreviewType, &s_ClipBaseType, &s_ClipType, &s_TransitionType, &s_LibraryType, &s_CompositeType,
                       &s_ControllerType, &s_AT2Type});
    RegisterEntityRefType<ZAnimationClipEntity>();
    RegisterEntityRefType<ZTransitionClipEntity>();
    RegisterEntityRefType<ZAnimationLibrary>();
    RegisterEntityRefType<ZLinkedEntity>();
    RegisterTypesOnce({&s_ClipArrayType, &s_TransitionArrayType, &s_LibraryArrayType, &s_GaitArrayType, &s_FootstepArrayType});
}
