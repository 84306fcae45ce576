#pragma once
// ZCameraAlignedBoneAnimator: a link in a character's bone animator chain that passes the pose of
// its inner animator (or the incoming pose) on with its bounding box made a cube: the minimum
// takes the smallest of the three coordinates on every axis, the maximum the largest, so the box
// does not change as the character turns. Every frame (priority 85, always) it tells the pose's
// consumer that the pose changed.
#include "runtime/animation/IBoneAnimator.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"

class ZCameraAlignedBoneAnimator : public ZEntityImpl, public IBoneAnimator {
public:
    static constexpr int32_t kUpdatePriority = 85;

    explicit ZCameraAlignedBoneAnimator(const SEntityConstructionArgs& args);
    ~ZCameraAlignedBoneAnimator() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCameraAlignedBoneAnimator>(), this); }
    void* QueryInterface(TypeID type) override;

    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view = nullptr) override;
    void ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) override;
    // The cube bounds of the pose's bounds entry (the two other arguments are not read); false
    // without a pose.
    bool GetTrajectoryDelta(float4& min, float4& max, const ZAnimationRig* rig, const ZAnimationBonePose* pose) override;
    void SetAnimatorContext(const SBoneAnimatorContext& context) override;

    void FrameUpdate(const SGameUpdateEvent& event);
    void OnBoneAnimatorChanged();

    static TypeID StaticTypeID() { return TypeOf<ZCameraAlignedBoneAnimator>(); }

    TEntityRef<IBoneAnimator> m_BoneAnimator;
    TEntityRef<ZSpatialEntity> m_spatialEntity;

private:
    SBoneAnimatorContext m_Context;
    bool m_bRegistered = false;
};
