#pragma once
// IBoneAnimator: how a skinned entity pulls its pose. The entity names its animator in its
// "m_BoneAnimator" property, gives it a context (its rig and a pose-changed delegate) and asks it
// for the pose and the root motion every frame.
#include <cstdint>

#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/SMatrix.h"

class ZAnimationRig;

struct SBoneAnimatorContext {
    ZAnimationRig* m_pRig = nullptr;
    ZDelegate<void()> m_OnPoseChanged;
    ZDelegate<void()> m_SecondDelegate;
};
static_assert(sizeof(SBoneAnimatorContext) == 72);

class IBoneAnimator {
public:
    virtual ~IBoneAnimator() = default;
    // Writes the pose of the requesting rig; world: the owner's world matrix.
    virtual void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world) = 0;
    virtual void ApplyPoseWeights(ZAnimationBonePose* pose) = 0;
    // What the two outputs hold is each animator's (the root motion of a network: rotation and
    // translation; a box for others). False when there is nothing to give.
    virtual bool GetTrajectoryDelta(float4& first, float4& second, const ZAnimationRig* rig, const ZAnimationBonePose* pose) = 0;
    virtual void SetAnimatorContext(const SBoneAnimatorContext& context) = 0;
};
