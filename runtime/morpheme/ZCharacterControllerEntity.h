#pragma once
// ZCharacterControllerEntity: a bone animator that steers one lightweight character with an
// animation library towards a target entity. Each frame (priority 104, while the game plays) it
// turns the target into the locomotion controller's wish, advances the controller, moves the
// character's spatial entity by the root motion and tells the pose's consumer; when the consumer
// pulls the pose, the library evaluates the character's commands into it.
#include <cstdint>

#include "runtime/animation/IBoneAnimator.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/morpheme/SLocomotionController.h"
#include "runtime/morpheme/ZAnimationLibrary.h"

class ZCharacterControllerEntity : public ZEntityImpl, public IBoneAnimator {
public:
    static constexpr int32_t kUpdatePriority = 104;
    static constexpr uint32_t kSetHeadingXPin = 0xD7DD9A49; // "SetHeadingX"
    static constexpr uint32_t kSetHeadingYPin = 0xA0DAAADF; // "SetHeadingY"
    static constexpr uint32_t kSetFacingXPin = 0xFECDE598; // "SetFacingX"
    static constexpr uint32_t kSetFacingYPin = 0x89CAD50E; // "SetFacingY"
    static constexpr uint32_t kEnableFacingPin = 0xF8A30677; // "EnableFacing"
    // The wish: walking (movement state 2) beyond this distance from the target, standing (0) within.
    static constexpr float kStopDistance = 0.5f;
    // Closer than this with target steering, the character turns to the target's axis instead.
    static constexpr float kSteeringDistance = 1.5f;
    static constexpr int32_t kWalking = 2;

    explicit ZCharacterControllerEntity(const SEntityConstructionArgs& args);
    ~ZCharacterControllerEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCharacterControllerEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view = nullptr) override;
    void ApplyPoseWeights(ZAnimationRig*, ZAnimationBonePose*, const SMatrix&, const SMatrix*) override {}
    bool GetTrajectoryDelta(float4&, float4&, const ZAnimationRig*, const ZAnimationBonePose*) override { return false; }
    void SetAnimatorContext(const SBoneAnimatorContext& context) override { m_Context = context; }

    void FrameUpdate(const SGameUpdateEvent& event);
    void OnLinkedEntityChanged();
    void OnSetHeadingXPin(float value) { m_fHeadingX = value; }
    void OnSetHeadingYPin(float value) { m_fHeadingY = value; }
    void OnSetFacingXPin(float value) { m_fFacingX = value; }
    void OnSetFacingYPin(float value) { m_fFacingY = value; }
    void OnEnableFacingPin(bool enabled) { m_bFacingEnabled = enabled; }

    // What the pins stored (the frame update does not read it).
    void GetPinValues(float& headingX, float& headingY, float& facingX, float& facingY, bool& facingEnabled) const {
        headingX = m_fHeadingX;
        headingY = m_fHeadingY;
        facingX = m_fFacingX;
        facingY = m_fFacingY;
        facingEnabled = m_bFacingEnabled;
    }
    bool IsStarted() const { return m_bStarted; }
    SLocomotionController& GetLocomotion() { return m_Locomotion; }
    const TArray<int32_t>& GetChannelMap() const { return m_aChannelMap; }

    static TypeID StaticTypeID() { return TypeOf<ZCharacterControllerEntity>(); }

    TEntityRef<ZAnimationLibrary> m_animationLibrary;
    ZEntityRef m_LinkedEntity;
    TEntityRef<ZSpatialEntity> m_desiredTargetLocation;
    TEntityRef<ZSpatialEntity> m_desiredLookAtLocation;
    bool m_bUseTargetSteering = false;

private:
    bool m_bStarted = false;
    bool m_bRegistered = false;
    TArray<int32_t> m_aChannelMap;
    SBoneAnimatorContext m_Context;
    float m_fHeadingX = 0.0f, m_fHeadingY = 0.0f, m_fFacingX = 0.0f, m_fFacingY = 0.0f;
    bool m_bFacingEnabled = false;
    SLocomotionController m_Locomotion;
    TEntityRef<ZSpatialEntity> m_rLinked;
};
