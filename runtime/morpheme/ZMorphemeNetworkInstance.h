#pragma once
// ZMorphemeNetworkInstance: one running copy of an animation network, with the engine state that
// drives it: control parameters with pending blends, requests and state machine control, child
// networks, staged animation overrides and the data record through which the network reaches the
// character's rig. The mediator updates every registered instance once a frame on job threads;
// everything else runs on the game thread while no update is in flight.
//
// Node ids are the definition's (int32, -1 none). Control parameter values travel as four floats.
#include <atomic>
#include <cstdint>

#include "platform/anim/AnimNetwork.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/resource/ZResourcePtr.h"
#include "system/morpheme/SMorphemeData.h"

class ZAnimationRig;
class ZMorphemeNetworkInstance;

// An animation override: an animation resource and what the nodes that read it make of the two
// floats and the flag.
struct SAnimationOverride {
    TResourcePtr<SAnimationResource> m_Animation;
    float m_fFirst = 0.0f;
    float m_fSecond = 0.0f;
    bool m_bFlag = false;
};

struct SNamedAnimationOverride {
    ZString m_sName;
    SAnimationOverride m_Override;
};

struct SNetworkInstanceDesc {
    ZString m_sName;
    TResourcePtr<SNetworkResource> m_NetworkResource;
    void* m_pProvider = nullptr;   // the variation (IVariationInstance) clips are found in by name
    void* m_pOwner = nullptr;      // the creator's reference record, passed through
};

struct SChildNetworkEntry {
    ZMorphemeNetworkInstance* m_pInstance = nullptr;
    int32_t m_nNodeId = -1;
    bool m_bOwned = false;
};

struct SPendingBlend {
    float4 m_Start;
    float4 m_Target;
    float m_fDuration;
    float m_fElapsed;
    int32_t m_nSmooth;
};

// An event of the network's event buffer, as consumers see it (its name first).
struct SMorphemeEventRecord;

class ZMorphemeNetworkInstance : public IComponentInterface {
public:
    static constexpr uint32_t kMaxAnimationOverrides = 5;
    static constexpr uint32_t kMaxActiveNodeIds = 1024;

    // The data record the network carries as user data.
    class SMorphemeDataImpl final : public SMorphemeData {
    public:
        const ZResourcePtr* FindAnimationOverride(const ZString& name) override;
        uint32_t GetBoneCount() override;
        void GetBindPose(const SQV*& begin, const SQV*& end) override;
        const int32_t* GetBoneMap() override;
        const int32_t* GetParentIndices() override;
        const void* GetRigDefinition() override;
        uint32_t GetMaxBones() override { return 128; }

        ZAnimationRig* m_pAnimData = nullptr;
        TArray<int32_t>* m_pBoneMap = nullptr;
        platform::AnimTransform* m_pBoneBuffer = nullptr;
        TMap<int32_t, SChildNetworkEntry>* m_pChildNetworks = nullptr;
        ZMorphemeNetworkInstance* m_pParent = nullptr;
        // Refreshed from the animation data at every update (read by the engine's nodes).
        const SQV* m_pBindPose = nullptr;
        uint32_t m_nBindPoseCount = 0;
        const int32_t* m_pParents = nullptr;
        float4 m_aVectors[12] = {};
        uint32_t m_aWords[3] = {};
        SNamedAnimationOverride m_aPublished[kMaxAnimationOverrides];
        uint32_t m_nPublishedCount = 0;
    };

    // Builds an instance from an installed network resource; null when the resource is not
    // installed or memory ran out.
    static ZMorphemeNetworkInstance* Create(const SNetworkInstanceDesc& desc);
    ~ZMorphemeNetworkInstance() override;
    ZMorphemeNetworkInstance(const ZMorphemeNetworkInstance&) = delete;
    ZMorphemeNetworkInstance& operator=(const ZMorphemeNetworkInstance&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;
    static TypeID StaticTypeID() { return TypeOf<ZMorphemeNetworkInstance>(); }

    // ---- binding --------------------------------------------------------------------------
    void SetBoneMap(TArray<int32_t>* boneMap);
    void SetAnimData(ZAnimationRig* rig);
    // Stages an override; false (nothing stored) for a sixth distinct name.
    bool SetAnimationOverride(const SAnimationOverride& override, const ZString& name);
    void SetProvider(void* provider);
    void* GetProvider() const;

    // ---- control parameters ---------------------------------------------------------------
    void SetControlParameter(int32_t nodeId, const float4& value);
    void BlendControlParameter(int32_t nodeId, const float4& target, float duration, int32_t smooth);
    float4& GetControlParameter(float4& out, int32_t nodeId, float& remaining) const;
    float GetControlParameterFloat(int32_t nodeId) const;

    // ---- requests and state machines ------------------------------------------------------
    int32_t FindRequestId(const ZString& name) const;
    bool BroadcastRequest(int32_t requestId, bool skipMachinesInTransition);
    bool CanAcceptRequest(int32_t requestId) const;
    bool RequestTransition(int32_t stateMachineId, int32_t transitionNodeId, int32_t targetStateNodeId, float blendDuration);
    void JumpToState(int32_t stateMachineId, int32_t stateNodeId, bool onlyIfDifferent);
    void SetStartState(int32_t stateMachineId, int32_t stateNodeId);
    void ActivateNode(int32_t nodeId, bool clipsOnly);
    bool IsInTransition(int32_t stateMachineId) const;
    bool IsTransitioningBetween(int32_t stateMachineId, int32_t fromStateNodeId, int32_t toStateNodeId) const;
    int32_t GetStateIndex(int32_t stateMachineId) const;
    bool IsNodeActive(int32_t nodeId) const;
    platform::AnimNode* GetActiveNode(int32_t nodeId) const;
    uint32_t GetActiveNodeIds(int32_t* out) const;

    // ---- child networks -------------------------------------------------------------------
    SChildNetworkEntry* FindChildNetworkEntry(int32_t nodeId);
    ZMorphemeNetworkInstance* FindChildNetworkInstance(int32_t nodeId);
    bool AttachChildNetwork(int32_t nodeId, ZMorphemeNetworkInstance* child);
    bool DetachChildNetwork(ZMorphemeNetworkInstance* child);
    bool ClearChildNetworkEntry(SChildNetworkEntry& entry);
    TMap<int32_t, SChildNetworkEntry>& GetChildNetworks() { return m_mapChildNetworks; }

    // ---- updating ---------------------------------------------------------------------------
    // One update (the mediator's jobs call it with false, false).
    void Update(float timeStep, bool publishOverrides, bool flag);
    // Copies the staged overrides to the data record.
    void PublishOverrides();
    void AdvancePendingBlends(float step);
    void LockSpin();
    void UnlockSpin();

    // ---- node queries (ZMorphemeNetworkInstanceQueries.cpp) -------------------------------
    static const platform::AnimNodeDef* FindNetworkNodeByPath(const platform::AnimNetworkDef& def, const char* segment,
                                                              const char* end, const platform::AnimNodeDef* parent);
    int32_t FindNodeIdByPath(const ZString& path) const;
    int32_t FindNodeIdByPathFrom(int32_t startNodeId, const ZString& path) const;
    int32_t FindNodeIdByPathFrom(int32_t startNodeId, const char* path) const;
    int32_t FindControlParameterNodeId(const char* name) const;
    int32_t FindNodeIdByName(const char* path) const;
    const platform::AnimNodeDef* ResolveRefNode(int32_t nodeId) const;
    ZString& GetNodeName(ZString& out, int32_t nodeId) const;
    ZString& GetNodePath(ZString& out, int32_t nodeId) const;
    ZString& GetNodeDebugPath(ZString& out, int32_t nodeId) const;
    int32_t FindOwningStateMachine(int32_t nodeId) const;
    bool GetChildNodeIds(int32_t nodeId, TArray<int32_t>& out) const;
    void CollectClipNodeIds(TArray<int32_t>& out, const platform::AnimNodeDef* start) const;
    void CollectSlotClips(int32_t nodeId, int32_t out[36]) const;
    int32_t FindFirstClipBelow(int32_t nodeId) const;
    int32_t FindActiveClip(int32_t nodeId) const;
    const platform::AnimSource* FindNodeAnimSource(void* provider, int32_t nodeId) const;
    float GetNodeAnimDuration(int32_t nodeId) const;
    float GetClipStartFraction(int32_t nodeId) const;
    float GetClipEndFraction(int32_t nodeId) const;
    bool GetActiveNodePlayback(int32_t nodeId, float out[4]) const;
    float GetNodeSyncPosition(int32_t nodeId) const;
    void SampleNodePoseWithRoot(int32_t nodeId, float fraction, TArray<SQV>& pose);
    float FindEventTime(int32_t nodeId, const ZString& trackName, uint64_t userData) const;
    struct SEventRecord {
        float m_fStartFraction;
        float m_fDurationFraction;
        float m_fDurationSeconds;
        uint32_t m_nZero;
        uint64_t m_nUserData;
    };
    uint32_t GetNodeEventTrack(int32_t nodeId, const ZString& trackName, SEventRecord* out, uint32_t capacity) const;
    float TimeUntilEvent(int32_t nodeId, const ZString& trackName, uint64_t userData) const;
    void CollectEventTimes(const ZString& trackName, uint64_t userData, TArray<float>& out) const;
    void GetNodeBoneTransforms(int32_t nodeId, const int32_t* bones, SQV* out, uint32_t count, float fraction, bool mirror,
                               bool swapHands) const;
    SMatrix& GetNodeBoneMatrixAtFraction(SMatrix& out, int32_t nodeId, int32_t bone, float fraction) const;
    SQV& GetNodeTrajectoryDelta(SQV& out, int32_t nodeId, float from, float to, bool mirror, bool backwards) const;
    SMatrix& GetNodeTrajectoryDeltaMatrix(SMatrix& out, int32_t nodeId, float from, float to, bool mirror, bool backwards) const;

    // ---- state ------------------------------------------------------------------------------
    TResourcePtr<SNetworkResource> m_NetworkResource;
    const platform::AnimNetworkDef* m_pNetworkDef = nullptr;
    platform::AnimNetwork* m_pNetwork = nullptr;
    std::atomic<bool> m_bUpdateEnabled{true};
    std::atomic<bool> m_bUpdateInFlight{false};
    uint8_t m_nUpdateGroup = 1;
    std::atomic<int32_t> m_nSpinLock{0};
    float m_fTimeScale = 1.0f;
    uint16_t m_nRootBoneChannel = 0;
    void* m_pOwner = nullptr;
    TMap<int32_t, SChildNetworkEntry> m_mapChildNetworks;
    THashMap<uint32_t, SPendingBlend> m_mapPendingBlends;
    ZString m_sName;
    SNamedAnimationOverride m_aStagedOverrides[kMaxAnimationOverrides];
    uint32_t m_nStagedCount = 0;
    SMorphemeDataImpl m_Data;

private:
    ZMorphemeNetworkInstance() = default;
    // The bone buffer: each network channel's default (the rig definition's bind pose with the
    // animation data's bind pose over it through the bone map).
    void BuildBoneBuffer();
    // Per bone: the relative transforms of one clip sample (GetNodeBoneTransforms' step 4).
    bool SampleBoneTransform(const platform::AnimTransformBuffer& buffer, int32_t bone, SQV& out) const;
    platform::AnimTransformBuffer* SampleNodeClip(int32_t nodeId, float fraction, bool clamp, bool mirror, bool swapHands) const;
};

// A bone map from a character rig to a network rig: for each bone of the rig, the channel of the
// network rig for its global bone id, -1 when the network rig has none.
void BuildNetworkBoneMap(const ZAnimationRig& rig, const platform::AnimRigDef* networkRig, TArray<int32_t>& out);
