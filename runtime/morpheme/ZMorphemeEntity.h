#pragma once
// Morpheme entities: ZMorphemeBaseEntity owns a network instance's life (created from its network
// resource when enabled, registered with the mediator, bound to a variation); ZMorphemeEntity also
// binds it to the character's rig and is the character's bone animator: it hands the network's
// pose and root motion to the skinned entity. Game code reaches it through IMorphemeEntity.
#include <cstdint>

#include "runtime/animation/IBoneAnimator.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/morpheme/ZVariationResourceEntity.h"

// What pose listeners receive at every pose computation.
struct SMorphemePoseContext {
    SMatrix m_World;
    const ZAnimationBonePose* m_pBindPose;
    float m_fDeltaTime;
    ZAnimationBonePose* m_pPose;
    ZAnimationRig* m_pRig;
    float4 m_RootOffset;
    float4 m_RootPositionOverride;
};
using MorphemePoseListener = ZDelegate<void(SMorphemePoseContext&)>;

// The argument of the "SetControlParameter" input pin.
struct SMorphemeControlParameter {
    ZString m_sName;
    ZVariant m_Value;
};

class IMorphemeEntity : public IComponentInterface {
public:
    ~IMorphemeEntity() override = default;
    virtual ZMorphemeNetworkInstance* GetNetworkInstance() = 0;
    virtual ZMorphemeNetworkInstance* GetCachedNetworkInstance() = 0;
    virtual bool HasNetworkInstance() = 0;
    virtual ZEvent<void()>& GetCreatedEvent() = 0;
    virtual ZEvent<void()>& GetDestroyedEvent() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual ZEntityRef* GetVariationResourceEntityProperty() = 0;
    virtual void SetVariationResourceEntity(ZEntityRef& entity) = 0;
    virtual void WaitForUpdate() = 0;
    virtual void NotifyPoseChanged() = 0;
    virtual void CallPoseChanged() = 0;
    virtual void ApplyTrajectory(const SMatrix& in, SMatrix& out) = 0;
    virtual float GetTrajectoryDeltaLength() = 0;
    virtual float4 GetRootOffset() = 0;
    virtual float4 GetRootPositionOverride() = 0;
    virtual void AddPoseListener(const MorphemePoseListener& listener) = 0;
    virtual void RemovePoseListener(const MorphemePoseListener& listener) = 0;
    virtual SMatrix& GetBoneMatrixAtFraction(SMatrix& out, int32_t nodeId, int32_t bone, float fraction) = 0;
    virtual bool DoesNodeAnimateBone(int32_t nodeId, int32_t bone) = 0;
    static TypeID StaticTypeID() { return TypeOf<IMorphemeEntity>(); }
};

class ZMorphemeBaseEntity : public ZEntityImpl {
public:
    explicit ZMorphemeBaseEntity(const SEntityConstructionArgs& args);
    ~ZMorphemeBaseEntity() override;

    void Init() override;
    virtual void CreateNetworkInstance();
    virtual void DestroyNetworkInstance();

    void OnNetworkResourceChanged();
    void OnVariationPropertyChanged();
    void OnVariationChanged(const ZEntityRef& variation);
    bool IsEnabled() const { return (m_nFlags & kEnabled) != 0; }

    static constexpr uint8_t kInstanceExists = 1;
    static constexpr uint8_t kEnabled = 2;

    TResourcePtr<SNetworkResource> m_RuntimeNetworkResourceID;
    ZEntityRef m_pVariationResourceEntity;
    int32_t m_nSlot = -1;
    TEntityRef<IVariationResourceEntity> m_Variation;
    ZEvent<void()> m_CreatedEvent;
    ZEvent<void()> m_DestroyedEvent;
    uint8_t m_nFlags = 0;

protected:
    void BindVariation();
    void UnbindVariation();
};

class ZMorphemeEntity final : public ZMorphemeBaseEntity, public IMorphemeEntity, public IBoneAnimator {
public:
    static constexpr uint32_t kSetControlParameterPin = 0x917B4E54; // "SetControlParameter"
    static constexpr uint32_t kRequestPin = 0xCAD07303;             // the request input
    static constexpr uint32_t kEnablePin = 0x8D6F53DA;              // "SetEnabled"

    explicit ZMorphemeEntity(const SEntityConstructionArgs& args);
    ~ZMorphemeEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZMorphemeEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    void Init() override;
    void CreateNetworkInstance() override;
    void DestroyNetworkInstance() override;

    // IMorphemeEntity
    ZMorphemeNetworkInstance* GetNetworkInstance() override;
    ZMorphemeNetworkInstance* GetCachedNetworkInstance() override { return m_pNetworkInstance; }
    bool HasNetworkInstance() override { return (m_nFlags & kInstanceExists) != 0; }
    ZEvent<void()>& GetCreatedEvent() override { return m_CreatedEvent; }
    ZEvent<void()>& GetDestroyedEvent() override { return m_DestroyedEvent; }
    void SetEnabled(bool enabled) override;
    ZEntityRef* GetVariationResourceEntityProperty() override { return &m_pVariationResourceEntity; }
    void SetVariationResourceEntity(ZEntityRef& entity) override;
    void WaitForUpdate() override;
    void NotifyPoseChanged() override;
    void CallPoseChanged() override;
    void ApplyTrajectory(const SMatrix& in, SMatrix& out) override;
    float GetTrajectoryDeltaLength() override;
    float4 GetRootOffset() override { return m_RootOffset; }
    float4 GetRootPositionOverride() override { return m_RootPositionOverride; }
    void AddPoseListener(const MorphemePoseListener& listener) override;
    void RemovePoseListener(const MorphemePoseListener& listener) override;
    SMatrix& GetBoneMatrixAtFraction(SMatrix& out, int32_t nodeId, int32_t bone, float fraction) override;
    bool DoesNodeAnimateBone(int32_t nodeId, int32_t bone) override;

    // IBoneAnimator
    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix& world) override;
    void ApplyPoseWeights(ZAnimationBonePose*) override {}
    bool GetTrajectoryDelta(float4& rotation, float4& translation, const ZAnimationRig* rig, const ZAnimationBonePose* pose) override;
    void SetAnimatorContext(const SBoneAnimatorContext& context) override;

    // Input pins.
    void OnSetControlParameterPin(const SMorphemeControlParameter& argument);
    void OnBroadcastRequestPin(const ZString& request);
    void OnEnablePin(bool enabled);

    bool BuildBoneMap();

    bool m_bStartEnabled = true;
    float4 m_RootOffset = float4::Zero();
    float4 m_RootPositionOverride = float4::Zero();
    ZEvent<void(SMorphemePoseContext&)> m_PoseListeners;
    SBoneAnimatorContext m_AnimatorContext;
    bool m_bBoneMapBuilt = false;
    TArray<int32_t> m_aBoneMap;
    ZMorphemeNetworkInstance* m_pNetworkInstance = nullptr;
    // The spatial entity this one belongs to when set by code; otherwise its logical parent or
    // template owner. Its "m_BoneAnimator" property names this animator.
    ZEntityRef m_Owner;

private:
    void FallbackPose(ZAnimationRig* rig, ZAnimationBonePose* pose) const;
};

// The property id of "m_BoneAnimator" (CRC-32 of the name).
inline constexpr uint32_t kBoneAnimatorPropertyID = 0xFE23F07F;
