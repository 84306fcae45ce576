#include "runtime/morpheme/ZCameraAlignedBoneAnimator.h"

#include <algorithm>
#include <cstring>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/entity/ZGameLoopManager.h"

ZCameraAlignedBoneAnimator::ZCameraAlignedBoneAnimator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        m_bRegistered = RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZCameraAlignedBoneAnimator::FrameUpdate),
                                            kUpdatePriority, eUpdateMode_Always);
    }
}

ZCameraAlignedBoneAnimator::~ZCameraAlignedBoneAnimator() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bRegistered && loop != nullptr) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZCameraAlignedBoneAnimator::FrameUpdate),
                              kUpdatePriority, eUpdateMode_Always);
    }
}

void* ZCameraAlignedBoneAnimator::QueryInterface(TypeID type) {
    if (type == TypeOf<ZCameraAlignedBoneAnimator>()) return this;
    if (type == TypeOf<IBoneAnimator>()) return static_cast<IBoneAnimator*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZCameraAlignedBoneAnimator::ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world,
                                                 const SMatrix* view) {
    if (m_Context.m_pRig == nullptr || pose == nullptr || rig == nullptr) return;
    if (rig == m_Context.m_pRig && m_BoneAnimator) {
        m_BoneAnimator->ComputeBonePose(rig, pose, world, view);
    } else {
        // The requester's own pose: its rig's bind pose with the bounds entry and flag.
        const uint32_t n = rig->GetBoneCount();
        pose->Reserve(n);
        pose->m_nBoneCount = n;
        std::memcpy(pose->GetEntries(), rig->m_BindPose.GetEntries(), sizeof(SQV) * (n + 1));
        pose->m_bBoundsValid = rig->m_BindPose.m_bBoundsValid;
        if (rig != m_Context.m_pRig) return;
    }
    float4 min, max;
    GetTrajectoryDelta(min, max, rig, pose);
    pose->BoundsMin() = min;
    pose->BoundsMax() = max;
    pose->m_bBoundsValid = 1;
}

void ZCameraAlignedBoneAnimator::ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world,
                                                  const SMatrix* view) {
    if (m_BoneAnimator) m_BoneAnimator->ApplyPoseWeights(rig, pose, world, view);
}

bool ZCameraAlignedBoneAnimator::GetTrajectoryDelta(float4& min, float4& max, const ZAnimationRig*, const ZAnimationBonePose* pose) {
    if (pose == nullptr) return false;
    const float4& m = pose->BoundsMin();
    const float4& M = pose->BoundsMax();
    min = float4::Splat(std::min({m.x, m.y, m.z}));
    max = float4::Splat(std::max({M.x, M.y, M.z}));
    return true;
}

void ZCameraAlignedBoneAnimator::SetAnimatorContext(const SBoneAnimatorContext& context) {
    m_Context = context;
    if (m_BoneAnimator) m_BoneAnimator->SetAnimatorContext(context);
}

void ZCameraAlignedBoneAnimator::FrameUpdate(const SGameUpdateEvent&) { m_Context.m_OnPoseChanged(); }

void ZCameraAlignedBoneAnimator::OnBoneAnimatorChanged() { m_Context.m_SecondDelegate(); }
