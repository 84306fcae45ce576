#include "runtime/facefx/RuntimeFaceFXTypes.h"

#include <mutex>

#include "platform/face/FaceActor.h"
#include "runtime/animation/BoneAnimatorTypes.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/facefx/ZActorInstanceEntity.h"
#include "runtime/facefx/ZAnimSetEntity.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

constexpr SEnumEntry kBlendModeEntries[] = {
    {"FACIAL_BLEND_OFF", FACIAL_BLEND_OFF},
    {"FACIAL_BLEND_ADDITIVE", FACIAL_BLEND_ADDITIVE},
};
constinit STypeNameBuffer s_BlendModeName("ZActorInstanceEntity.EBlendMode");
constinit ZEnumTypeInfo s_BlendModeType = MakeEnumTypeInfo<EFacialBlendMode>(s_BlendModeName, kBlendModeEntries);

constinit STypeNameBuffer s_ActorInstanceName("ZActorInstanceEntity");
constinit STypeNameBuffer s_AnimSetName("ZAnimSetEntity");
constinit TTemplateTypeNameBuffer<1> s_SetArrayName("TArray", TypeOf<TEntityRef<ZAnimSetEntity>>());
ZClassTypeInfo s_ActorInstanceType, s_AnimSetType;
ZArrayTypeInfo s_SetArrayType;

void DescribeAnimSetEntity() {
    static const SEntityPropertyRecord s_Resource =
        NotifyingEntityProperty<ZAnimSetEntity, &ZAnimSetEntity::m_animSetResourceID, &ZAnimSetEntity::OnAnimSetResourceChanged>(
            PROPERTY_ENTITY | PROPERTY_RESOURCE);
    static STypeMember s_aMembers[] = {MakeEntityMember("m_animSetResourceID", s_Resource)};
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZAnimSetEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZAnimSetEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZAnimSetEntity>(s_AnimSetType, s_AnimSetName, {s_aMembers, 1, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
}

void DescribeActorInstanceEntity() {
    using E = ZActorInstanceEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<E, &E::m_actorResourceID, &E::OnActorResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        NotifyingEntityProperty<E, &E::m_BoneAnimator, &E::OnBoneAnimatorChanged>(PROPERTY_ENTITY),
        EntityProperty<E, &E::m_animationName>(PROPERTY_ENTITY),
        EntityProperty<E, &E::m_bLoop>(PROPERTY_ENTITY),
        EntityProperty<E, &E::m_animSets>(PROPERTY_ENTITY),
        EntityProperty<E, &E::m_AdditionalAnimSets>(PROPERTY_ENTITY),
        EntityProperty<E, &E::m_eBlendMode>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_actorResourceID", s_aRecords[0]),   MakeEntityMember("m_BoneAnimator", s_aRecords[1]),
        MakeEntityMember("m_animationName", s_aRecords[2]),     MakeEntityMember("m_bLoop", s_aRecords[3]),
        MakeEntityMember("m_animSets", s_aRecords[4]),          MakeEntityMember("m_AdditionalAnimSets", s_aRecords[5]),
        MakeEntityMember("m_eBlendMode", s_aRecords[6]),
    };
    const int64_t animator = BaseOffset<E, IBoneAnimator>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<E>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<E>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(E::kPlayPin, MakePinHandler(&E::OnPlayPin)),
        MakeInputPinRecord(E::kPlayAnimationPin, MakePinHandler(&E::OnPlayAnimationPin)),
        MakeInputPinRecord(E::kStopPin, MakePinHandler(&E::OnStopPin)),
    };
    DescribeEntityClass<E>(s_ActorInstanceType, s_ActorInstanceName, {s_aMembers, 7, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 3, s_aPins, 3});
}

} // namespace

void RegisterRuntimeFaceFXTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        DescribeAnimSetEntity();
        DescribeActorInstanceEntity();
        s_SetArrayType = MakeArrayTypeInfo<TEntityRef<ZAnimSetEntity>>(s_SetArrayName);
    });
    RegisterEntityModuleTypes();
    RegisterBoneAnimatorTypes();
    RegisterResourceTypes();
    RegisterResourcePtrType<platform::FaceActor>();
    RegisterResourcePtrType<platform::FaceAnimSet>();
    RegisterTypesOnce({&s_BlendModeType, &s_AnimSetType, &s_ActorInstanceType});
    RegisterEntityRefType<ZAnimSetEntity>();
    RegisterTypesOnce({&s_SetArrayType});
}
