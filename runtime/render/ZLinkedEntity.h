#pragma once
// ZLinkedEntity: the least of the render entities' skinned entity that the animation runtime
// uses (Part 0.61). It holds a skeleton (the rig of a bone data resource, or one set by code) and
// its bone pose, names its bone animator in the "m_BoneAnimator" property, and once a frame pulls
// the pose from the animator and builds the skinning palette. Getting and setting the pose
// (applied when the bone counts match), the bones-changed mark, the pose bounds and the
// render-state bits are what the animation code calls; rendering itself is not here.
#include <cstdint>

#include "runtime/animation/BoneTransforms.h"
#include "runtime/animation/IBoneAnimator.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class ZLinkedEntity : public ZSpatialEntity {
public:
    explicit ZLinkedEntity(const SEntityConstructionArgs& args);
    ~ZLinkedEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZLinkedEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    // The rig in use: the one set by code, else the bone data resource's once it is installed.
    ZAnimationRig* GetRig();
    // Sets the rig by code (null: back to the bone data's); the pose becomes its bind pose.
    void SetRig(ZAnimationRig* rig);

    // The bone pose (empty until there is a rig).
    const ZAnimationBonePose* GetBonePose() const { return &m_Pose; }
    // Takes the pose when its bone count is the entity's; false (nothing changed) otherwise.
    bool SetBonePose(const ZAnimationBonePose& pose);
    // Marks the pose as changed, so that the next frame refreshes the palette and the bounds.
    void BonesChanged();
    bool AreBonesChanged() const { return m_bBonesChanged; }
    // The model-space box of the bone positions at the last bounds update.
    void GetPoseBounds(float4& min, float4& max) const {
        min = m_PoseBoundsMin;
        max = m_PoseBoundsMax;
    }
    void UpdateBounds();
    void MarkRenderStateChanged(uint32_t bits) { m_nRenderStateChanged |= bits; }
    uint32_t GetRenderStateChanged() const { return m_nRenderStateChanged; }

    // One frame: asks the animator for the pose (with the world matrix), then, when the bones
    // changed, builds the skinning palette and the bounds and clears the mark.
    void UpdateAnimation();
    const TArray<SSkinningMatrix>& GetSkinningPalette() const { return m_aPalette; }

    // Change handlers of the properties.
    void OnBoneDataChanged();
    void OnBoneAnimatorChanged();

    TResourcePtr<ZAnimationBoneData> m_BoneDataResourceID;
    TEntityRef<IBoneAnimator> m_BoneAnimator;

private:
    void BindAnimator();
    void ResetPose();

    ZAnimationRig* m_pRigOverride = nullptr;
    ZAnimationRig* m_pBoundRig = nullptr;
    ZAnimationBonePose m_Pose;
    TArray<SSkinningMatrix> m_aPalette;
    float4 m_PoseBoundsMin = float4::Zero();
    float4 m_PoseBoundsMax = float4::Zero();
    uint32_t m_nRenderStateChanged = 0;
    bool m_bBonesChanged = false;
};

// Registers ZLinkedEntity's description (with the bone animator and bone data types it uses).
void RegisterLinkedEntityTypes();
