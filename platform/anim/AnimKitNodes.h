#pragma once
// The runtime's own node types and transit conditions, and their definition records (the fields
// after the 48-byte node header; all offsets relative to the record that holds them).
#include <cstdint>
#include <new>

#include "platform/anim/AnimNode.h"

namespace platform {

// ---- type ids ---------------------------------------------------------------------------------
inline constexpr uint32_t kAnimTypeGroup = 1;           // top entry, "ControlParameters": no instance
inline constexpr uint32_t kAnimTypeStateMachine = 10;
inline constexpr uint32_t kAnimTypeBlendTree = 12;      // stands for its output node: no instance
inline constexpr uint32_t kAnimTypeControlParamFloat = 20;
inline constexpr uint32_t kAnimTypeControlParamVector3 = 21;
inline constexpr uint32_t kAnimTypeControlParamVector4 = 22;
inline constexpr uint32_t kAnimTypeBlend2MatchEvents = 101;
inline constexpr uint32_t kAnimTypeAnim = 103;
inline constexpr uint32_t kAnimTypeAnimWithEvents = 104;
inline constexpr uint32_t kAnimTypeBlend2 = 107;
inline constexpr uint32_t kAnimTypeSingleFrame = 109;
inline constexpr uint32_t kAnimTypeTransitMatchEvents = 401;
inline constexpr uint32_t kAnimTypeTransit = 402;

inline constexpr uint32_t kAnimConditionOnRequest = 601;
inline constexpr uint32_t kAnimConditionDiscreteEventTriggered = 602;
inline constexpr uint32_t kAnimConditionCrossedDurationFraction = 603;
inline constexpr uint32_t kAnimConditionControlParamFloatGreater = 606;
inline constexpr uint32_t kAnimConditionFalse = 607;
inline constexpr uint32_t kAnimConditionControlParamFloatLess = 608;
inline constexpr uint32_t kAnimConditionControlParamFloatInRange = 609;

// ---- definition records ------------------------------------------------------------------------
struct AnimControlParamDef {  // 20, 21, 22
    uint32_t m_nTableIndex;   // its row in the network's control parameter table
    uint32_t m_nReserved;
};

struct AnimExitDef {          // a transition out of a state
    int32_t m_nTransitionNodeId; // -1: switch without a transition
    int32_t m_nDestinationState; // state index
    uint32_t m_nConditionCount;  // all must hold
    uint32_t m_nReserved;
    uint64_t m_pConditions;      // uint32_t further-definition indices (1 to K - 1)
};
struct AnimStateDef {
    int32_t m_nNodeId;
    uint32_t m_nExitCount;
    uint64_t m_pExits;           // AnimExitDef[]
};
struct AnimStateMachineDef {  // 10
    uint32_t m_nStateCount;
    int32_t m_nStartState;
    uint64_t m_pStates;          // AnimStateDef[]

    const AnimStateDef& GetState(uint32_t i) const { return AnimWordPointer<const AnimStateDef>(m_pStates)[i]; }
    // The index of the state whose node id is the id, -1 when none.
    int32_t FindState(int32_t nodeId) const;
};
inline const AnimExitDef& AnimGetExit(const AnimStateDef& state, uint32_t i) {
    return AnimWordPointer<const AnimExitDef>(state.m_pExits)[i];
}
inline uint32_t AnimGetExitCondition(const AnimExitDef& exit, uint32_t i) {
    return AnimWordPointer<const uint32_t>(exit.m_pConditions)[i];
}

struct AnimBlendTreeDef {     // 12
    int32_t m_nOutputNodeId;
    uint32_t m_nReserved;
};

enum EAnimClipFlags : uint32_t {
    ANIM_CLIP_LOOP = 1,
    ANIM_CLIP_BACKWARDS = 2,
};
struct AnimClipDef {          // 103, 104
    uint32_t m_nClipIndex;    // into the network's clip source list
    uint32_t m_nFlags;        // EAnimClipFlags
    float m_fStartFraction;
    float m_fEndFraction;
    float m_fPlaybackSpeed;
    uint32_t m_nReserved;
    uint64_t m_pSource;       // AnimSource*, set when the sources are handed out (stored 0)
};

struct AnimBlend2Def {        // 101, 107
    int32_t m_nSource0;
    int32_t m_nSource1;
    int32_t m_nWeightNodeId;  // a float control parameter, -1: the default weight
    float m_fDefaultWeight;
};

struct AnimSingleFrameDef {   // 109
    int32_t m_nSourceNodeId;  // a clip node
    int32_t m_nFractionNodeId; // a float control parameter
};

struct AnimTransitDef {       // 401, 402
    int32_t m_nSourceNodeId;  // a state of the owning machine
    int32_t m_nDestinationNodeId;
    float m_fDuration;        // seconds
    uint32_t m_nReserved;
};

struct AnimOnRequestDef { int32_t m_nRequestId; uint32_t m_nFlags; }; // bit 0: holds while not requested
struct AnimEventTriggeredDef { uint64_t m_nUserData; };
struct AnimCrossedFractionDef { float m_fFraction; uint32_t m_nReserved; };
struct AnimControlParamCompareDef { int32_t m_nNodeId; float m_fValue; uint32_t m_nOrEqual; uint32_t m_nReserved; };
struct AnimControlParamRangeDef { int32_t m_nNodeId; float m_fLow; float m_fHigh; uint32_t m_nInvert; };

// ---- node instances ----------------------------------------------------------------------------

class AnimNodeStateMachine final : public AnimNode {
public:
    AnimNodeStateMachine(const AnimNodeDef* def);

    AnimNodeStateMachine* AsStateMachine() override { return this; }
    void Activate(AnimNetwork& network, float startFraction) override;
    void UpdateConnections(AnimNetwork& network) override;
    void UpdateTime(AnimNetwork& network, float deltaTime) override;
    void SetFraction(AnimNetwork& network, float fraction) override;
    float GetDuration(const AnimNetwork& network) const override;
    bool GetTime(AnimNodeTime& out) const override;
    bool GetSyncPosition(float out[2]) const override;
    AnimTransform GetTrajectoryDelta(AnimNetwork& network) override;
    void SampleEvents(AnimNetwork& network, float weight) override;
    void QueueTasks(AnimNetwork& network) override;

    const AnimStateMachineDef& GetMachineDef() const { return *m_pDef->Payload<AnimStateMachineDef>(); }
    // Offers a request to the exit conditions of one state; true when one accepts it.
    bool OfferRequestToState(AnimNetwork& network, uint32_t stateIndex, int32_t requestId) const;

    // State, read and written by the host.
    int32_t m_nCurrentState = -1;    // index of the current state
    int32_t m_nActiveNodeId = -1;    // the current state's node, or the running transition
    bool m_bInTransition = false;
    int32_t m_nDestinationState = -1;
    int32_t m_nImmediateState = -1;  // switch without transition at the next update (-1: none)
    // (The start-state slot is the network's: AnimNetwork::SetStartStateSlot.)
    struct SForcedTransition {
        int32_t m_nTargetStateNodeId = -1;
        float m_fBlendDuration = 0.0f;
        int32_t m_nTransitionNodeId = -1;
        bool m_bPending = false;
    } m_ForcedTransition;

private:
    AnimNode* ActiveNode(AnimNetwork& network) const;
    void EnterState(AnimNetwork& network, int32_t stateIndex, bool restart);
    void CompleteTransition(AnimNetwork& network);
    void LeaveState(AnimNetwork& network, int32_t stateIndex) const;
    bool StartTransition(AnimNetwork& network, int32_t transitionNodeId, int32_t destinationState, float duration,
                         bool useDuration);
};

class AnimNodeTransit final : public AnimNode {
public:
    explicit AnimNodeTransit(const AnimNodeDef* def);

    AnimNodeTransit* AsTransition() override { return this; }
    void UpdateConnections(AnimNetwork& network) override;
    void UpdateTime(AnimNetwork& network, float deltaTime) override;
    void SetFraction(AnimNetwork& network, float fraction) override;
    float GetDuration(const AnimNetwork& network) const override;
    bool GetTime(AnimNodeTime& out) const override;
    bool GetSyncPosition(float out[2]) const override;
    AnimTransform GetTrajectoryDelta(AnimNetwork& network) override;
    void SampleEvents(AnimNetwork& network, float weight) override;
    void QueueTasks(AnimNetwork& network) override;

    // Starts blending from the source node to the destination node over the duration.
    void Begin(AnimNetwork& network, int32_t sourceNodeId, int32_t destinationNodeId, float duration);
    int32_t GetSourceNodeId() const { return m_nSourceNodeId; }
    int32_t GetDestinationNodeId() const { return m_nDestinationNodeId; }
    bool IsFinished() const { return m_bFinished; }
    float GetWeight() const { return m_fWeight; }

private:
    int32_t m_nSourceNodeId = -1;
    int32_t m_nDestinationNodeId = -1;
    float m_fDuration = 0.0f;
    float m_fElapsed = 0.0f;
    float m_fWeight = 0.0f;
    bool m_bFinished = false;
};

class AnimNodeClip final : public AnimNode {
public:
    explicit AnimNodeClip(const AnimNodeDef* def);

    void Activate(AnimNetwork& network, float startFraction) override;
    void UpdateTime(AnimNetwork& network, float deltaTime) override;
    void SetFraction(AnimNetwork& network, float fraction) override;
    float GetDuration(const AnimNetwork& network) const override;
    bool GetTime(AnimNodeTime& out) const override;
    bool GetSyncPosition(float out[2]) const override;
    AnimTransform GetTrajectoryDelta(AnimNetwork& network) override;
    void SampleEvents(AnimNetwork& network, float weight) override;
    void QueueTasks(AnimNetwork& network) override;

    // The source's time (seconds) at a fraction of the clip.
    float SourceTime(float fraction) const;

private:
    const AnimClipDef& Clip() const { return *m_pDef->Payload<AnimClipDef>(); }
    const AnimSource* Source() const;
    float LocalFraction(float sourceFraction) const;

    float m_fFraction = 0.0f;
    float m_fPreviousFraction = 0.0f;
    float m_fDeltaFraction = 0.0f;
    float m_fPlayTime = 0.0f;
    bool m_bWrapped = false;
    bool m_bFirst = true;
};

class AnimNodeBlend2 final : public AnimNode {
public:
    explicit AnimNodeBlend2(const AnimNodeDef* def);

    void Activate(AnimNetwork& network, float startFraction) override;
    void UpdateConnections(AnimNetwork& network) override;
    void UpdateTime(AnimNetwork& network, float deltaTime) override;
    void SetFraction(AnimNetwork& network, float fraction) override;
    float GetDuration(const AnimNetwork& network) const override;
    bool GetTime(AnimNodeTime& out) const override;
    bool GetSyncPosition(float out[2]) const override;
    AnimTransform GetTrajectoryDelta(AnimNetwork& network) override;
    void SampleEvents(AnimNetwork& network, float weight) override;
    void QueueTasks(AnimNetwork& network) override;

    float GetWeight() const { return m_fWeight; }

private:
    const AnimBlend2Def& Blend() const { return *m_pDef->Payload<AnimBlend2Def>(); }
    void ReadWeight(AnimNetwork& network);

    float m_fWeight = 0.0f;
    AnimNodeTime m_Time{0.0f, 0.0f, 0.0f, 0.0f};
};

class AnimNodeSingleFrame final : public AnimNode {
public:
    explicit AnimNodeSingleFrame(const AnimNodeDef* def) : AnimNode(def) {}

    void UpdateConnections(AnimNetwork& network) override;
    void UpdateTime(AnimNetwork& network, float deltaTime) override;
    float GetDuration(const AnimNetwork& network) const override;
    bool GetTime(AnimNodeTime& out) const override;
    void QueueTasks(AnimNetwork& network) override;

private:
    AnimNodeTime m_Time{0.0f, 0.0f, 0.0f, 0.0f};
};

// Registers the runtime's node types and transit conditions (the host calls it after resetting
// the registry, before its own types).
void AnimRegisterKitNodeTypes();
void AnimRegisterKitConditionTypes();

// Base class for node types whose instances are of one C++ class with a (def) constructor.
template <typename TNode, typename TPayload>
class TAnimNodeType : public AnimNodeType {
public:
    using AnimNodeType::AnimNodeType;
    size_t GetPayloadSize() const override { return sizeof(TPayload); }
    size_t GetInstanceSize(const AnimNodeDef*) const override { return sizeof(TNode); }
    AnimNode* ConstructInstance(void* memory, const AnimNodeDef* def, AnimNetwork&) const override {
        return new (memory) TNode(def);
    }
};

} // namespace platform
