#include "runtime/facefx/ZActorInstanceEntity.h"

#include <cmath>
#include <cstring>

#include "platform/face/FaceActor.h"
#include "platform/face/FaceActorInstance.h"
#include "platform/face/FaceFormat.h"
#include "runtime/animation/AdditiveBonePose.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/facefx/ZActorInstanceEntityManager.h"
#include "runtime/render/RenderLodScale.h"
#include "system/morpheme/ZNamedPose.h"

namespace {

platform::FacePlayParams ToRuntime(const SFacialPlayParams& p) {
    return platform::FacePlayParams{p.m_fFirst, p.m_fSecond, p.m_fBlendIn, p.m_fBlendOut, p.m_fStartTime};
}

// The play parameters of the pins: 0.1 s fades for a single play, none for a loop.
SFacialPlayParams PinParams(bool loop) {
    SFacialPlayParams params;
    params.m_fBlendIn = params.m_fBlendOut = loop ? 0.0f : 0.1f;
    return params;
}

} // namespace

ZActorInstanceEntity::ZActorInstanceEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

ZActorInstanceEntity::~ZActorInstanceEntity() {
    if (ZActorInstanceEntityManager* manager = ZActorInstanceEntityManager::GetInstance()) manager->Remove(this);
    platform::FaceActorInstance::Destroy(m_pInstance);
    m_pInstance = nullptr;
    m_SetPlaySet.Release();
    m_actorResourceID.Release();
}

void* ZActorInstanceEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZActorInstanceEntity>()) return this;
    if (type == TypeOf<IBoneAnimator>()) return static_cast<IBoneAnimator*>(this);
    return ZEntityImpl::QueryInterface(type);
}

// ---- life --------------------------------------------------------------------------------------

void ZActorInstanceEntity::Start() {
    for (const TEntityRef<ZAnimSetEntity>& set : m_AdditionalAnimSets) m_animSets.PushBack(set);
    if (ZActorInstanceEntityManager* manager = ZActorInstanceEntityManager::GetInstance()) manager->Add(this);
    InitializeInstance();
}

void ZActorInstanceEntity::Stop() {
    if (m_nSetPlayHandle != -1) StopPlay(m_nSetPlayHandle);
    m_nSetPlayHandle = -1;
    m_SetPlaySet.Release();
    ReleaseInstance();
    if (ZActorInstanceEntityManager* manager = ZActorInstanceEntityManager::GetInstance()) manager->Remove(this);
}

void ZActorInstanceEntity::InitializeInstance() {
    platform::FaceActor* actor = m_actorResourceID.GetState() == RESOURCE_STATE_VALID ? m_actorResourceID.GetRawPointer() : nullptr;
    if (actor == nullptr) return;
    if (m_pInstance == nullptr) m_pInstance = platform::FaceActorInstance::Create(actor);
    for (const TEntityRef<ZAnimSetEntity>& set : m_animSets) {
        if (!set) continue;
        set->SetActor(actor);
        set->Mount();
    }
    m_aLoopHandles[0] = m_aLoopHandles[1] = -1;
    m_nLoopSlot = 0;
    RebuildMaps();
}

void ZActorInstanceEntity::ReleaseInstance() {
    platform::FaceActorInstance::Destroy(m_pInstance);
    m_pInstance = nullptr;
    m_nCurrentHandle = -1;
    m_nSetPlayHandle = -1;
    for (const TEntityRef<ZAnimSetEntity>& set : m_animSets) {
        if (!set) continue;
        set->SetActor(nullptr);
        set->Mount();
    }
}

void ZActorInstanceEntity::OnActorResourceChanged() {
    ReleaseInstance();
    InitializeInstance();
}

void ZActorInstanceEntity::OnBoneAnimatorChanged() { m_Context.m_SecondDelegate(); }

// ---- plays -----------------------------------------------------------------------------------

int32_t ZActorInstanceEntity::StartAnimation(const platform::FaceAnimation* animation, bool loop, const SFacialPlayParams& params) {
    int32_t slot = 0;
    if (loop) {
        StopPlay(m_aLoopHandles[m_nLoopSlot]);
        m_aLoopHandles[m_nLoopSlot] = -1;
        m_nLoopSlot ^= 1;
        slot = m_nLoopSlot + 1;
    }
    const int32_t handle = m_pInstance->Play(animation, ToRuntime(params), loop, slot);
    if (loop) m_aLoopHandles[m_nLoopSlot] = handle;
    return handle;
}

int32_t ZActorInstanceEntity::PlayAnimationByName(const ZString& name, bool loop, const SFacialPlayParams& params) {
    if (m_pInstance == nullptr || m_pInstance->GetActor() == nullptr) return -1;
    const platform::FaceAnimation* animation = m_pInstance->GetActor()->FindAnimation(name.CStr());
    if (animation == nullptr) return -1;
    return StartAnimation(animation, loop, params);
}

int32_t ZActorInstanceEntity::PlayAnimationFromSet(const ZResourcePtr& set, const ZString& name, float offset) {
    if (m_pInstance == nullptr || m_pInstance->GetActor() == nullptr || set.GetState() != RESOURCE_STATE_VALID) return -1;
    auto* animSet = static_cast<platform::FaceAnimSet*>(set.GetRawPointer());
    platform::FaceActor* actor = m_pInstance->GetActor();
    if (animSet == nullptr) return -1;
    if (!actor->HoldsAnimSet(animSet) && !actor->MountAnimSet(animSet)) return -1;
    const platform::FaceAnimGroup& group = animSet->GetGroup();
    const platform::FaceAnimation* animation =
        name.IsEmpty() ? (group.m_aAnimations.IsEmpty() ? nullptr : &group.m_aAnimations[0]) : group.Find(name.CStr());
    if (animation == nullptr) return -1;
    SFacialPlayParams params;
    params.m_fBlendIn = 0.2f;
    params.m_fBlendOut = 1.0f;
    params.m_fStartTime = animation->m_fStartTime + offset;
    const int32_t handle = StartAnimation(animation, false, params);
    if (handle != -1) {
        m_SetPlaySet = set;
        m_nSetPlayHandle = handle;
    }
    return handle;
}

void ZActorInstanceEntity::StopPlay(int32_t handle) {
    if (handle != -1 && m_pInstance != nullptr) m_pInstance->Stop(handle);
}

void ZActorInstanceEntity::StopAnimation() {
    StopPlay(m_nCurrentHandle);
    m_nCurrentHandle = -1;
    StopPlay(m_nSetPlayHandle);
    m_nSetPlayHandle = -1;
    m_SetPlaySet.Release();
}

void ZActorInstanceEntity::PlayFromPin(const ZString& name) {
    StopPlay(m_nCurrentHandle);
    m_nCurrentHandle = PlayAnimationByName(name, m_bLoop, PinParams(m_bLoop));
}

void ZActorInstanceEntity::OnPlayPin() { PlayFromPin(m_animationName); }
void ZActorInstanceEntity::OnPlayAnimationPin(const ZString& name) { PlayFromPin(name); }
void ZActorInstanceEntity::OnStopPin() {
    StopPlay(m_nCurrentHandle);
    m_nCurrentHandle = -1;
}

// ---- bone animator ----------------------------------------------------------------------------

void ZActorInstanceEntity::CopyBindPose(const ZAnimationRig& rig, ZAnimationBonePose& pose) {
    const uint32_t n = rig.GetBoneCount();
    pose.Reserve(n);
    pose.m_nBoneCount = n;
    std::memcpy(pose.GetEntries(), rig.m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
    pose.m_bBoundsValid = rig.m_BindPose.m_bBoundsValid;
}

void ZActorInstanceEntity::ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) {
    if (m_Context.m_pRig == nullptr || pose == nullptr || rig == nullptr) return;
    if (rig != m_Context.m_pRig) {
        CopyBindPose(*rig, *pose);
        return;
    }
    if (m_BoneAnimator) {
        m_BoneAnimator->ComputeBonePose(rig, pose, world, view);
    } else {
        CopyBindPose(*rig, *pose);
    }
    ApplyPoseWeights(rig, pose, world, view);
}

void ZActorInstanceEntity::ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) {
    if (rig == nullptr || pose == nullptr) return;
    if (rig != m_Context.m_pRig) {
        CopyBindPose(*rig, *pose);
        return;
    }
    if (m_pInstance == nullptr || !m_pInstance->HasPlays() || m_eBlendMode == FACIAL_BLEND_OFF ||
        !(m_bFadeIn || m_fFadeWeight > 1.0f / 4096.0f) || m_nRootIndex < 0 || view == nullptr) {
        return;
    }
    // The distance factor: 1 up close, falling with the distance beyond 19 m (times the scale).
    const float4 head = world.Trans + float4(0.0f, 0.0f, kHeadHeight, 0.0f) - view->Trans;
    const float d = std::sqrt(head.x * head.x + head.y * head.y + head.z * head.z);
    float a = 1.0f;
    if (d > 0.0f) a = std::fmin(kFadeDistance / d * GetRenderLodScale(), 1.0f);
    if (m_bDistanceFading && a < kNearFactor) return;
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    m_pInstance->Update(clock != nullptr ? double(clock->m_nGameTime) / double(ZGameTimeManager::kTicksPerSecond) : 0.0);
    EnsurePoseScales(*pose);
    const float threshold = m_bDistanceFading ? (1.0f - a) * kWeightThresholdScale : 0.0f;
    const uint32_t poses = rig->GetAdditiveBonePoseCount();
    for (uint32_t i = 0; i < poses && i < m_aTargetMap.Size(); ++i) {
        const int32_t target = m_aTargetMap[i];
        if (target < 0) continue;
        const float l = m_pInstance->GetTargetWeight(uint32_t(target)) * m_fFadeWeight;
        if (std::fabs(l) > threshold) ApplyAdditiveBonePose(*pose, *rig->GetAdditiveBonePose(i), l);
    }
    m_pInstance->ClearWeights();
}

bool ZActorInstanceEntity::GetTrajectoryDelta(float4& rotation, float4& translation, const ZAnimationRig* rig,
                                              const ZAnimationBonePose* pose) {
    if (m_BoneAnimator) return m_BoneAnimator->GetTrajectoryDelta(rotation, translation, rig, pose);
    if (rig == nullptr) return false;
    const SQV& trailing = rig->m_BindPose.GetEntries()[rig->GetBoneCount()];
    rotation = trailing.Rotation;
    translation = trailing.Translation;
    return true;
}

void ZActorInstanceEntity::SetAnimatorContext(const SBoneAnimatorContext& context) {
    m_Context = context;
    if (m_BoneAnimator) m_BoneAnimator->SetAnimatorContext(context);
    if (context.m_pRig != nullptr) RebuildMaps();
}

void ZActorInstanceEntity::RebuildMaps() {
    m_nRootIndex = -1;
    m_aBoneMap.Clear();
    m_aTargetMap.Clear();
    const ZAnimationRig* rig = m_Context.m_pRig;
    platform::FaceActor* actor = m_pInstance != nullptr ? m_pInstance->GetActor() : nullptr;
    if (rig == nullptr || actor == nullptr) return;
    m_aBoneMap.Resize(actor->GetBoneCount());
    for (uint32_t b = 0; b < actor->GetBoneCount(); ++b) {
        const char* name = actor->GetBoneName(b);
        m_aBoneMap[b] = -1;
        if (platform::FaceNameStartsWith(name, platform::kFaceRootBonePrefix)) {
            m_nRootIndex = int32_t(b);
            continue;
        }
        for (uint32_t r = 0; r < rig->m_aBoneNames.Size(); ++r) {
            if (platform::FaceNameEquals(rig->m_aBoneNames[r].CStr(), name)) {
                m_aBoneMap[b] = int32_t(r);
                break;
            }
        }
    }
    const uint32_t poses = rig->GetAdditiveBonePoseCount();
    m_aTargetMap.Resize(poses);
    for (uint32_t i = 0; i < poses; ++i) m_aTargetMap[i] = actor->FindTarget(rig->GetAdditiveBonePose(i)->GetName());
}
