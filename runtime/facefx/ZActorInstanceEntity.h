#pragma once
// ZActorInstanceEntity: the facial animation of one character. It makes an instance of a facial
// animation actor ("FXAC") with the sets of its anim set entities mounted, plays animations by name
// on request (its pins, game code, deferred requests), and, as a link of the character's bone
// animator chain, adds the instance's per-target weights to the character's pose as weighted
// additive bone poses of the rig (the rig's additive bone poses are matched to the actor's targets
// by name). Its manager fades the instances in and out.
//
// Entity work, pins and the manager run on the main thread; the bone animator operations run where
// the character's pose is computed.
#include <cstdint>

#include "runtime/animation/IBoneAnimator.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/facefx/ZAnimSetEntity.h"
#include "runtime/resource/ZResourcePtr.h"

namespace platform {
class FaceActor;
class FaceActorInstance;
struct FaceAnimation;
} // namespace platform

// What a play asks of the runtime: two values passed on as they are (weight and rate, 1 for an
// ordinary play), the blend-in and blend-out times and the start time, in this order.
struct SFacialPlayParams {
    float m_fFirst = 1.0f;
    float m_fSecond = 1.0f;
    float m_fBlendIn = 0.0f;
    float m_fBlendOut = 0.0f;
    float m_fStartTime = 0.0f;
};

// ZActorInstanceEntity.EBlendMode: 0 adds no facial poses.
enum EFacialBlendMode : int32_t {
    FACIAL_BLEND_OFF = 0,
    FACIAL_BLEND_ADDITIVE = 1,
};

class ZActorInstanceEntity : public ZEntityImpl, public IBoneAnimator {
public:
    static constexpr uint32_t kPlayPin = 0xFEBB7184;         // "Play": m_animationName
    static constexpr uint32_t kPlayAnimationPin = 0xA4DFDA31; // an animation name
    static constexpr uint32_t kStopPin = 0x1964B988;         // "Stop"
    // Distance fading: with d the distance from the viewer to the character's head (1.6 m above its
    // origin), a = min(19 / d x the renderer's level-of-detail scale, 1); faces are only animated
    // while a is at least 19/21, and then weights below (1 - a) x 0.6 are left out.
    static constexpr float kFadeDistance = 19.0f;
    static constexpr float kHeadHeight = 1.6f;
    static constexpr float kNearFactor = 19.0f / 21.0f;
    static constexpr float kWeightThresholdScale = 0.6f;

    explicit ZActorInstanceEntity(const SEntityConstructionArgs& args);
    ~ZActorInstanceEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZActorInstanceEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;
    void Stop() override;

    // Makes the instance of the installed actor, mounts the anim sets, resets the loop slots and
    // rebuilds the bone and target maps; nothing without an installed actor.
    virtual void InitializeInstance();
    // Destroys the instance; the anim set entities lose their actor.
    virtual void ReleaseInstance();

    // ---- plays ------------------------------------------------------------------------------------

    // Searches the actor's groups (the default first) for the name; the handle, -1 when there is
    // no instance or no such animation.
    int32_t PlayAnimationByName(const ZString& name, bool loop, const SFacialPlayParams& params);
    // Mounts the installed set when the actor does not hold it; plays the named animation of the
    // set (its first one for an empty name) once with (1, 1, 0.2, 1, its start time + offset); -1
    // without instance, set or animation.
    int32_t PlayAnimationFromSet(const ZResourcePtr& set, const ZString& name, float offset);
    // Stops the play the pins started, and the one played from a set (its set dropped).
    void StopAnimation();
    // Stops one play (nothing for -1).
    void StopPlay(int32_t handle);

    // ---- IBoneAnimator ------------------------------------------------------------------------

    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view = nullptr) override;
    void ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) override;
    bool GetTrajectoryDelta(float4& rotation, float4& translation, const ZAnimationRig* rig, const ZAnimationBonePose* pose) override;
    void SetAnimatorContext(const SBoneAnimatorContext& context) override;

    // ---- fading (the manager) ---------------------------------------------------------------------

    float GetFadeWeight() const { return m_fFadeWeight; }
    void SetFadeWeight(float weight) { m_fFadeWeight = weight; }
    bool IsFadingIn() const { return m_bFadeIn; }
    void SetFadeIn(bool fadeIn) { m_bFadeIn = fadeIn; }
    bool IsDistanceFading() const { return m_bDistanceFading; }
    void SetDistanceFading(bool enabled) { m_bDistanceFading = enabled; }

    platform::FaceActorInstance* GetInstance() const { return m_pInstance; }
    int32_t GetRootIndex() const { return m_nRootIndex; }
    const TArray<int32_t>& GetBoneMap() const { return m_aBoneMap; }
    const TArray<int32_t>& GetTargetMap() const { return m_aTargetMap; }
    int32_t GetCurrentHandle() const { return m_nCurrentHandle; }

    // ---- property handlers and pins ---------------------------------------------------------------

    void OnActorResourceChanged();
    void OnBoneAnimatorChanged();
    void OnPlayPin();
    void OnPlayAnimationPin(const ZString& name);
    void OnStopPin();

    static TypeID StaticTypeID() { return TypeOf<ZActorInstanceEntity>(); }

    TResourcePtr<platform::FaceActor> m_actorResourceID;
    TEntityRef<IBoneAnimator> m_BoneAnimator;
    ZString m_animationName;
    bool m_bLoop = false;
    TArray<TEntityRef<ZAnimSetEntity>> m_animSets;
    TArray<TEntityRef<ZAnimSetEntity>> m_AdditionalAnimSets;
    EFacialBlendMode m_eBlendMode = FACIAL_BLEND_OFF;

private:
    int32_t StartAnimation(const platform::FaceAnimation* animation, bool loop, const SFacialPlayParams& params);
    void RebuildMaps();
    void PlayFromPin(const ZString& name);
    // The rig's bind pose (and its trailing entry) into the pose.
    static void CopyBindPose(const ZAnimationRig& rig, ZAnimationBonePose& pose);

    platform::FaceActorInstance* m_pInstance = nullptr;
    SBoneAnimatorContext m_Context;
    int32_t m_nCurrentHandle = -1;
    int32_t m_nRootIndex = -1;
    TArray<int32_t> m_aBoneMap;   // per actor bone: the rig bone, -1 none
    TArray<int32_t> m_aTargetMap; // per additive bone pose of the rig: the actor target, -1 none
    float m_fFadeWeight = 1.0f;
    bool m_bFadeIn = true;
    bool m_bDistanceFading = true;
    int32_t m_aLoopHandles[2] = {-1, -1};
    int32_t m_nLoopSlot = 0;
    ZResourcePtr m_SetPlaySet;      // the set of the play started from a set
    int32_t m_nSetPlayHandle = -1;
};
