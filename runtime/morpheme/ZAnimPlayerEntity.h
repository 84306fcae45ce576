#pragma once
// ZAnimPlayerEntity: plays single clips on a skinned entity without an animation network. It takes
// its clips from an anim play list, advances a clip time every frame, samples the clip into a bone
// pose that it hands to the entity it is linked to (a ZLinkedEntity) as the last link of that
// entity's bone animator chain, optionally moves the linked entity by the clip's root motion,
// cross-fades between clips, fires the clip's events, can be driven by a cut sequence, and saves
// and restores the pose of its linked entity with the level's save data.
//
// The clip position is a phase (0 = first frame, 1 = end), turned into seconds with the clip's
// duration. All of it runs on the main thread.
#include <cstdint>

#include "game/main/levelflow/ISavableEntity.h"
#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimSource.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/animation/IBoneAnimator.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/morpheme/IMorphemeCutSequenceAnimatable.h"
#include "runtime/morpheme/ZAnimPlayListEntity.h"
#include "runtime/morpheme/ZEventConsumerCollection.h"

namespace platform {
struct AnimTransformBuffer;
}
class ZLinkedEntity;

// The save records (the names as registered, "Quaterion" included).
struct SBoneTransformSaveData {
    SVector4 mQuaterion;
    SVector4 mTranslation;

    bool operator==(const SBoneTransformSaveData& other) const {
        return mQuaterion.x == other.mQuaterion.x && mQuaterion.y == other.mQuaterion.y && mQuaterion.z == other.mQuaterion.z &&
               mQuaterion.w == other.mQuaterion.w && mTranslation.x == other.mTranslation.x &&
               mTranslation.y == other.mTranslation.y && mTranslation.z == other.mTranslation.z &&
               mTranslation.w == other.mTranslation.w;
    }
};
struct SAnimPlayerSaveData {
    SVector4 mTrajectoryQuaterion{0.0f, 0.0f, 0.0f, 1.0f};
    SVector4 mTrajectoryTranslation{0.0f, 0.0f, 0.0f, 1.0f};
    TArray<SBoneTransformSaveData> m_aBones;
};

class IAnimPlayerEntity : public IComponentInterface {
public:
    ~IAnimPlayerEntity() override = default;
    virtual bool HasAnimation(const ZString& name) = 0;
    virtual bool PlayAnimation(const ZString& name, float blendTime, bool playOnce) = 0;
    virtual bool PlayAnimationAtIndex(uint32_t index, float blendTime) = 0;
    virtual int32_t GetAnimationIndex(const ZString& name) = 0;
    virtual int32_t GetCurrentAnimationIndex() = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual void SetTrajectoryEnabled(bool enabled) = 0;
    virtual void SetAnimTime(float seconds) = 0;
    virtual float GetAnimationDuration() = 0;
    virtual void Rewind() = 0;
    virtual const platform::AnimSource* GetCurrentAnimSource() = 0;
    virtual float GetTransitionWeight() = 0;
    virtual float GetNormalizedTime() = 0;
    static TypeID StaticTypeID() { return TypeOf<IAnimPlayerEntity>(); }
};

class ZAnimPlayerEntity : public ZEntityImpl,
                          public IAnimPlayerEntity,
                          public IBoneAnimator,
                          public IMorphemeCutSequenceAnimatable,
                          public ISavableEntity {
public:
    // Input pins (ids: CRC-32 of the names).
    static constexpr uint32_t kPlayPin = 0xFEBB7184;          // "Play"
    static constexpr uint32_t kStopPin = 0x1964B988;          // "Stop"
    static constexpr uint32_t kSelectAnimPin = 0x9D7868E2;    // "SelectAnim"
    static constexpr uint32_t kSetTimePin = 0x35D81CD5;       // "SetTime"
    static constexpr uint32_t kNextAnimationPin = 0xAA074404; // "NextAnimation"
    static constexpr uint32_t kTrajectoryEnabledPropertyID = Crc32Of("m_bTrajectoryEnabled");
    static constexpr uint32_t kAnimTimePropertyID = Crc32Of("m_fAnimTime");
    static constexpr uint32_t kLinkedEntityPropertyID = Crc32Of("m_LinkedEntity");
    // A cross-fade or blend shorter than this (2^-12 s) is none.
    static constexpr float kMinimumBlendTime = 1.0f / 4096.0f;

    explicit ZAnimPlayerEntity(const SEntityConstructionArgs& args);
    ~ZAnimPlayerEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimPlayerEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // ---- entity hooks -------------------------------------------------------------------------
    void Start() override;
    void Stop() override;
    void PostInit() override;
    void Deinit() override;
    int32_t GetActivationPriority() override { return 11; }

    // ---- IAnimPlayerEntity ------------------------------------------------------------------
    bool HasAnimation(const ZString& name) override;
    bool PlayAnimation(const ZString& name, float blendTime, bool playOnce) override;
    bool PlayAnimationAtIndex(uint32_t index, float blendTime) override;
    int32_t GetAnimationIndex(const ZString& name) override;
    int32_t GetCurrentAnimationIndex() override;
    void SetPlaying(bool playing) override { m_bPlaying = playing; }
    void SetTrajectoryEnabled(bool enabled) override;
    void SetAnimTime(float seconds) override;
    float GetAnimationDuration() override;
    void Rewind() override;
    const platform::AnimSource* GetCurrentAnimSource() override { return m_pAnimSource; }
    float GetTransitionWeight() override;
    float GetNormalizedTime() override { return m_fPhase; }

    // ---- IBoneAnimator ----------------------------------------------------------------------
    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view = nullptr) override;
    void ApplyPoseWeights(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world, const SMatrix* view) override;
    // False: the player moves its linked entity itself.
    bool GetTrajectoryDelta(float4&, float4&, const ZAnimationRig*, const ZAnimationBonePose*) override { return false; }
    void SetAnimatorContext(const SBoneAnimatorContext& context) override;

    // ---- IMorphemeCutSequenceAnimatable -----------------------------------------------------
    void BeginCutSequence(ZSequenceEntity* sequence, const ZString& name) override;
    void UpdateCutSequence(ZSequenceEntity* sequence, ZString name) override;
    SMatrix43 GetWorldTransform() override;
    void SetWorldTransform(const SMatrix43& transform) override;
    SMatrix43 GetLocalTransform() override;
    void SetLocalTransform(const SMatrix43& transform) override;
    void EndCutSequence(ZSequenceEntity* sequence, ZString name) override;
    ZEvent<void()>& GetCutSequenceEvent() override { return m_eCutSequence; }
    void StopCutSequence() override;
    bool SetCutSequenceAnimation(ZSequenceEntity* sequence, const SCutSequenceAnimation& animation) override;
    bool IsInCutSequence() const { return m_pCutSequence != nullptr; }

    // ---- ISavableEntity -------------------------------------------------------------------------
    void GetSaveData(ZVariant& out) override;
    void SetSaveData(const ZVariant& data) override;

    // ---- frame updates (the manager) --------------------------------------------------------
    // One frame while the game plays (and, for players in real time, while it does not).
    void Update(const SGameUpdateEvent& event);
    // One frame while the game does not play: the current clip sampled at its unchanged time.
    void UpdateNotPlaying(const SGameUpdateEvent& event);

    // ---- pins and property handlers -------------------------------------------------------------
    void OnPlayPin() { SetPlaying(true); }
    void OnStopPin() { SetPlaying(false); }
    void OnSelectAnimPin(const ZString& name) { PlayAnimation(name, 0.0f, false); }
    void OnSetTimePin(float seconds) { SetAnimTime(seconds); }
    void OnNextAnimationPin();
    // Setters that run the reactions (they see the old value).
    static void SetAnimTimeProperty(void* storage, const void* value, int64_t context, bool notify);
    static void SetLinkedEntityProperty(void* storage, const void* value, int64_t context, bool notify);
    void OnTrajectoryEnabledChanged();

    // Inspection.
    const platform::AnimTransformBuffer* GetPoseBuffer() const { return m_pPoseBuffer; }
    platform::AnimTransformBuffer* GetPoseBuffer() { return m_pPoseBuffer; }
    const TArray<int32_t>& GetBoneMap() const { return m_aBoneMap; }
    const TArray<platform::AnimEvent>& GetEvents() const { return m_aEvents; }
    float GetPhaseDelta() const { return m_fPhaseDelta; }
    float GetPreviousPhase() const { return m_fPrevPhase; }
    float GetTime() const { return m_fTime; }
    bool IsPosePulled() const { return m_bPosePulled; }
    const SMatrix& GetTrajectoryOrigin() const { return m_mTrajectoryOrigin; }
    // Pairs (target bone, source bone) whose target takes the source's model transform.
    TArray<int32_t>& GetBoneCopies() { return m_aBoneCopies; }

    static TypeID StaticTypeID() { return TypeOf<ZAnimPlayerEntity>(); }

    // ---- properties, in registration order ---------------------------------------------------
    bool m_bLoop = true;
    bool m_bPlaying = false;
    float m_fAnimTime = 0.0f;
    bool m_bTrajectoryEnabled = true;
    bool m_bTriggerEvents = false;
    TEntityRef<ZAnimPlayListEntity> m_AnimPlayListEntity;
    TEntityRef<IBoneAnimator> m_ActorInstance;
    TEntityRef<IEventConsumerCollection> m_pEventConsumerCollection;
    ZEntityRef m_LinkedEntity;
    bool m_bAnimationScalingEnabled = false;
    bool m_bPlayInRealTimeAndDuringPause = false;
    bool m_bDisableSavegame = false;

private:
    // Time.
    void AdvanceTime(float dt);
    void ApplyTimeWrap();
    void OnAnimTimeChanged(float old);
    bool IsLoopingAllowed() const { return !m_bPlayOnce && m_bLoop && m_pCutSequence == nullptr; }
    float Duration() const;

    // Clips.
    bool AcquirePlayListAnimation();
    bool AcquireCutSequenceAnimation();
    void ClearAnimation();
    void BuildBoneMap();
    void SamplePose();
    void NotifyPoseChanged();
    void StartTransition(float blendTime);
    // The local transform of bone i from the buffer (bind when the clip does not drive it).
    SQV LocalTransformOf(uint32_t bone) const;
    void SampleScaleTrack(ZAnimationBonePose& pose) const;
    void ApplyBufferWeights(ZAnimationBonePose& pose) const;
    SMatrix GetTrajectoryMatrix() const;
    void CaptureTrajectoryOrigin();
    void ApplyBoneCopies(ZAnimationBonePose& pose) const;

    // Events.
    uint32_t GatherEvents(bool countOnly);
    void CollectEvents();
    void DispatchEvents();

    // The linked entity's chain.
    void AttachToLinkedEntity();
    void DetachFromLinkedEntity(const ZEntityRef& linked);
    void OnLinkedEntityChanged(const ZEntityRef& old);
    ZLinkedEntity* GetLinked() const;
    void FreePoseBuffer();

    // ---- state, in declaration order ---------------------------------------------------------
    float m_fLastCutSequenceTime = 0.0f;
    float m_fPrevAnimTime = 0.0f;
    float m_fPrevPhase = 0.0f;
    float m_fPhase = 0.0f;
    float m_fPhaseDelta = 0.0f;
    float m_fSampledTime = -1.0f;
    float m_fTime = 0.0f;
    TEntityRef<ZSpatialEntity> m_rLinkedSpatial;
    const platform::AnimSource* m_pAnimSource = nullptr;
    const platform::AnimRigDef* m_pClipRig = nullptr; // the rig m_pAnimSource was made for
    uint32_t m_nPoseBufferChannels = 0;
    platform::AnimTransformBuffer* m_pPoseBuffer = nullptr;
    bool m_bPoseValid = false;
    bool m_bPosePulled = true;
    TArray<platform::AnimEvent> m_aEvents;
    SBoneAnimatorContext m_Context;
    SMatrix m_mTrajectoryOrigin = SMatrix::Identity();
    TArray<int32_t> m_aBoneMap;
    bool m_bBoneMapValid = false;
    bool m_bPlayOnce = false;
    ZEvent<void()> m_eCutSequence;
    ZSequenceEntity* m_pCutSequence = nullptr;
    ZResourcePtr m_CutSequenceAnimation;
    float m_fCutSequenceTime = 0.0f;
    float m_fIncomingPoseWeight = 0.0f;
    bool m_bAllowScaling = true;
    TArray<SQV> m_aTransitionPose;
    float m_fTransitionElapsed = 0.0f;
    float m_fTransitionDuration = 0.0f;
    TArray<int32_t> m_aBoneCopies; // pairs: target, source
};

// Registers the save records (SBoneTransformSaveData, SAnimPlayerSaveData); once.
void RegisterAnimPlayerSaveTypes();
