#include "runtime/render/ZLinkedEntity.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "runtime/animation/ZRuntimeAnimationModule.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/resource/ResourceTypes.h"

ZLinkedEntity::ZLinkedEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

ZLinkedEntity::~ZLinkedEntity() {
    m_BoneAnimator = TEntityRef<IBoneAnimator>();
    m_BoneDataResourceID.Release();
}

void* ZLinkedEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZLinkedEntity>()) return this;
    return ZSpatialEntity::QueryInterface(type);
}

void ZLinkedEntity::Init() {
    ZSpatialEntity::Init();
    ResetPose();
    BindAnimator();
}

ZAnimationRig* ZLinkedEntity::GetRig() {
    if (m_pRigOverride != nullptr) return m_pRigOverride;
    ZAnimationBoneData* data = m_BoneDataResourceID.GetState() == RESOURCE_STATE_VALID ? m_BoneDataResourceID.GetRawPointer() : nullptr;
    return data != nullptr ? &data->m_Rig : nullptr;
}

void ZLinkedEntity::SetRig(ZAnimationRig* rig) {
    m_pRigOverride = rig;
    ResetPose();
    BindAnimator();
}

void ZLinkedEntity::ResetPose() {
    ZAnimationRig* rig = GetRig();
    if (rig == nullptr) {
        m_Pose.m_nBoneCount = 0;
        m_aPalette.Clear();
        return;
    }
    const uint32_t n = rig->GetBoneCount();
    m_Pose.Reserve(n);
    m_Pose.m_nBoneCount = n;
    std::memcpy(m_Pose.GetEntries(), rig->m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
    m_aPalette.Resize(n);
    BonesChanged();
}

bool ZLinkedEntity::SetBonePose(const ZAnimationBonePose& pose) {
    if (pose.m_nBoneCount != m_Pose.m_nBoneCount || pose.m_nBoneCount == 0) return false;
    std::memcpy(m_Pose.GetEntries(), pose.GetEntries(), sizeof(SQV) * (pose.m_nBoneCount + 1));
    BonesChanged();
    return true;
}

void ZLinkedEntity::BonesChanged() { m_bBonesChanged = true; }

void ZLinkedEntity::UpdateBounds() {
    ZAnimationRig* rig = GetRig();
    const uint32_t n = m_Pose.m_nBoneCount;
    if (rig == nullptr || n == 0) {
        m_PoseBoundsMin = m_PoseBoundsMax = float4::Zero();
        return;
    }
    TArray<SQV> model;
    model.Resize(n);
    PoseLocalToModel(n, model.Begin(), m_Pose.GetEntries(), rig->m_aParents.Begin());
    float4 lo = model[0].Translation, hi = model[0].Translation;
    for (uint32_t i = 1; i < n; ++i) {
        const float4& t = model[i].Translation;
        lo = float4(std::min(lo.x, t.x), std::min(lo.y, t.y), std::min(lo.z, t.z), 0.0f);
        hi = float4(std::max(hi.x, t.x), std::max(hi.y, t.y), std::max(hi.z, t.z), 0.0f);
    }
    m_PoseBoundsMin = lo;
    m_PoseBoundsMax = hi;
}

void ZLinkedEntity::UpdateAnimation() {
    ZAnimationRig* rig = GetRig();
    if (rig == nullptr) return;
    if (m_pBoundRig != rig) BindAnimator();
    if (m_BoneAnimator) {
        m_BoneAnimator->ComputeBonePose(rig, &m_Pose, GetWorldMatrix());
        m_bBonesChanged = true;
    }
    if (!m_bBonesChanged || m_Pose.m_nBoneCount == 0) return;
    const uint32_t n = m_Pose.m_nBoneCount;
    m_aPalette.Resize(n);
    const SMeshSkinDesc skin{rig->m_aInverseBindMatrices, rig->m_aParents.Begin(), n};
    BuildSkinningPaletteForPose(m_aPalette.Begin(), n, skin, &m_Pose, nullptr);
    UpdateBounds();
    MarkRenderStateChanged(1);
    m_bBonesChanged = false;
}

void ZLinkedEntity::BindAnimator() {
    ZAnimationRig* rig = GetRig();
    m_pBoundRig = rig;
    if (!m_BoneAnimator || rig == nullptr) return;
    SBoneAnimatorContext context;
    context.m_pRig = rig;
    context.m_OnPoseChanged = ZDelegate<void()>(this, &ZLinkedEntity::BonesChanged);
    m_BoneAnimator->SetAnimatorContext(context);
}

void ZLinkedEntity::OnBoneDataChanged() {
    ResetPose();
    BindAnimator();
}

void ZLinkedEntity::OnBoneAnimatorChanged() { BindAnimator(); }

// ---- reflected type -----------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_LinkedName("ZLinkedEntity");
ZClassTypeInfo s_LinkedType;

void DescribeLinkedEntity() {
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<ZLinkedEntity, &ZLinkedEntity::m_BoneDataResourceID, &ZLinkedEntity::OnBoneDataChanged>(
            PROPERTY_ENTITY | PROPERTY_RESOURCE),
        NotifyingEntityProperty<ZLinkedEntity, &ZLinkedEntity::m_BoneAnimator, &ZLinkedEntity::OnBoneAnimatorChanged>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_BoneDataResourceID", s_aRecords[0]),
        MakeEntityMember("m_BoneAnimator", s_aRecords[1]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZLinkedEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZLinkedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZLinkedEntity>(s_LinkedType, s_LinkedName, {s_aMembers, 2, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 3, nullptr, 0});
}

} // namespace

void RegisterLinkedEntityTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { DescribeLinkedEntity(); });
    RegisterEntityModuleTypes();
    RegisterRuntimeAnimationTypes();
    RegisterTypesOnce({&s_LinkedType});
}
