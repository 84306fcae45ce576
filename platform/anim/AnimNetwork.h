#pragma once
// A running network: the instance state of one network definition.
//
// A network lives in one block of the runtime's memory (128-byte aligned): the object, the table
// of node instances by node id with a fixed slot per node, the active bits and list, the transit
// condition states, the task buffer and the event scratch lists. It is bound to a user-data
// record and an animation-source provider of the host (both opaque here) and may be the child of
// a parent network at one of the parent's nodes.
//
// An update runs on one thread at a time per network (the host serialises it); everything else
// (control parameters, requests, queries) runs while no update is in flight.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimNetworkDef.h"
#include "platform/anim/AnimTasks.h"

namespace platform {

class AnimNode;
class AnimControlParamNode;
struct AnimRigDef;
struct AnimTransformBuffer;

// One event of an update, as the root hands it out: 32 bytes, the name first.
struct AnimEvent {
    const char* m_pName;
    uint64_t m_nUserData;
    float m_fFraction;
    float m_fWeight;
    int32_t m_nTrackIndex;
    int32_t m_nNodeId;
};
static_assert(sizeof(AnimEvent) == 32);

struct AnimEventBuffer {
    uint32_t m_nCount;
    AnimEvent* m_pEvents;
};

// The pose the host builds from an update, in its own bone order, with one trailing trajectory
// transform. m_nState reads 1 while the pose is being written.
struct AnimOutputPose {
    AnimTransform* m_pTransforms;
    uint32_t m_nCount;    // transforms before the trailing one
    uint32_t m_nCapacity; // transforms the block holds
    std::atomic<int32_t> m_nState;
};

enum EAnimNetworkFault : uint32_t {
    ANIM_FAULT_TASK_BUFFER = 1,  // a task did not fit into the task buffer
    ANIM_FAULT_STACK = 2,        // the transform stack over- or underflowed
    ANIM_FAULT_EVENTS = 4,       // events beyond the scratch list were dropped
    ANIM_FAULT_MEMORY = 8,       // a transform buffer could not be allocated
};

class AnimNetwork {
public:
    static constexpr uint32_t kMaxEventsPerUpdate = 256;

    // Builds a network for a located definition; null when memory ran out.
    static AnimNetwork* Create(const AnimNetworkDef* def, void* sourceProvider, void* userData);
    static void Destroy(AnimNetwork* network);

    const AnimNetworkDef* GetDef() const { return m_pDef; }
    const AnimRigDef* GetRig() const { return m_pDef->GetRig(); }
    uint32_t GetChannelCount() const { return m_nChannelCount; }
    uint32_t GetFloatCount() const { return m_nFloatCount; }

    void* GetSourceProvider() const { return m_pSourceProvider; }
    void SetSourceProvider(void* provider) { m_pSourceProvider = provider; }
    void* GetUserData() const { return m_pUserData; }
    void SetUserData(void* userData) { m_pUserData = userData; }

    // Links this network as the child of a parent network at the parent's node (null parent:
    // unlinks). The parent finds it with GetChildNetwork.
    void SetParentNetwork(AnimNetwork* parent, int32_t parentNodeId);
    AnimNetwork* GetParentNetwork() const { return m_pParent; }
    AnimNetwork* GetChildNetwork(int32_t nodeId) const;

    // ---- nodes ---------------------------------------------------------------------------
    uint32_t GetNodeCount() const { return m_nNodeCount; }
    AnimNode* GetNodeInstance(int32_t nodeId) const {
        return nodeId >= 0 && uint32_t(nodeId) < m_nNodeCount ? m_ppInstances[nodeId] : nullptr;
    }
    bool IsNodeActive(int32_t nodeId) const {
        return nodeId >= 0 && uint32_t(nodeId) < m_nNodeCount && (m_pActiveBits[nodeId >> 5] >> (nodeId & 31)) & 1u;
    }
    uint32_t GetActiveNodeCount() const { return m_nActiveCount; }
    const int32_t* GetActiveNodeIds() const { return m_pActiveIds; }
    AnimControlParamNode* GetControlParam(int32_t nodeId) const;
    AnimConditionState& GetConditionState(uint32_t index) { return m_pConditionStates[index]; }

    // The instance of the node (blend trees resolved to their output), created and activated at
    // startFraction when missing; null for nodes without instances.
    AnimNode* EnsureNode(int32_t nodeId, float startFraction);
    // Destroys the instance of the node (control parameters stay).
    void ReleaseNode(int32_t nodeId);
    // Sets the node's active bit and appends it to the active list (once per update).
    void MarkActive(int32_t nodeId);
    // The start-state slot of a state machine node: the state index it enters when it becomes
    // active (-1: its default start state). Kept while the machine has no instance.
    int32_t GetStartStateSlot(int32_t nodeId) const {
        return nodeId >= 0 && uint32_t(nodeId) < m_nNodeCount ? m_pStartStates[nodeId] : -1;
    }
    void SetStartStateSlot(int32_t nodeId, int32_t stateIndex) {
        if (nodeId >= 0 && uint32_t(nodeId) < m_nNodeCount) m_pStartStates[nodeId] = stateIndex;
    }
    // Destroys the instances of the node and of every node below it.
    void ReleaseSubtree(int32_t nodeId);
    // The node that the root stands for (the first child of the top entry named "RootNode").
    int32_t GetRootNodeId() const { return m_nRootNodeId; }

    // ---- updating ------------------------------------------------------------------------
    // Creates the control parameters (with their defaults) and makes the root active.
    void ActivateRoot();
    // Starts a frame: clears the last update's active list, tasks and events.
    void BeginFrame();
    // One update by the time step (seconds). BeginFrame first when the host did not call it.
    void Update(float deltaTime);
    void CountUpdate() { ++m_nUpdateCount; }
    uint32_t GetUpdateCount() const { return m_nUpdateCount; }
    uint32_t GetFrame() const { return m_nFrame; }
    float GetDeltaTime() const { return m_fDeltaTime; }
    uint32_t GetFaults() const { return m_nFaults; }

    // The channels of the last update (unsampled channels filled from the default pose), or null
    // before the first update.
    const AnimTransformBuffer* GetFinalBuffer() const { return m_pFinalBuffer; }
    const AnimTransform& GetTrajectoryDelta() const { return m_TrajectoryDelta; }
    // A per-channel pose for channels nothing sampled (the rig's bind pose without one); the
    // array must hold the rig's channel count and outlive its use.
    void SetDefaultPose(const AnimTransform* channels) { m_pDefaultPose = channels; }
    const AnimTransform* GetDefaultPose() const;

    // ---- events --------------------------------------------------------------------------
    void AddSampledEvent(const AnimEvent& event);
    uint32_t GetSampledEventCount() const { return m_nEventCount[m_nEventList]; }
    const AnimEvent* GetSampledEvents() const { return m_pEvents[m_nEventList]; }
    // The events of the update before the current one (transit conditions read them).
    uint32_t GetPreviousEventCount() const { return m_nEventCount[m_nEventList ^ 1]; }
    const AnimEvent* GetPreviousEvents() const { return m_pEvents[m_nEventList ^ 1]; }
    AnimEventBuffer& GetEventBuffer() { return m_EventBuffer; }
    void FreeEventBuffer();
    // Copies the root's events of the last update into a new event buffer (none when there are
    // none); false when memory ran out.
    bool PublishEvents();

    // ---- output pose ---------------------------------------------------------------------
    AnimOutputPose& GetOutputPose() { return m_OutputPose; }
    // Room for count transforms plus the trailing one; false when memory ran out.
    bool ReserveOutputPose(uint32_t count);

    // ---- tasks (during QueueTasks and while they run) -----------------------------------
    bool QueueTask(const AnimTaskType& type, int32_t nodeId, const void* payload, uint32_t payloadBytes);
    // Buffers of the network's channel and float counts. Released buffers stay with the network
    // (up to the stack depth) and are handed out again by its next acquisitions, so that updates
    // running on many threads at once do not meet at the shared pools' lock every task.
    AnimTransformBuffer* AcquireBuffer();
    void ReleaseBuffer(AnimTransformBuffer* buffer);
    void PushBuffer(AnimTransformBuffer* buffer);
    AnimTransformBuffer* PopBuffer();
    void AddFault(uint32_t fault) { m_nFaults |= fault; }

private:
    AnimNetwork() = default;
    ~AnimNetwork() = default;
    void RunTasks();
    void SweepInactive();
    void FillUnsampled(AnimTransformBuffer* buffer) const;

    const AnimNetworkDef* m_pDef = nullptr;
    void* m_pSourceProvider = nullptr;
    void* m_pUserData = nullptr;
    AnimNetwork* m_pParent = nullptr;
    int32_t m_nParentNodeId = -1;
    uint32_t m_nNodeCount = 0;
    uint32_t m_nChannelCount = 0;
    uint32_t m_nFloatCount = 0;
    int32_t m_nRootNodeId = -1;

    AnimNode** m_ppInstances = nullptr;
    uint32_t* m_pSlotOffsets = nullptr;   // per node: byte offset of its slot in the arena
    uint8_t* m_pArena = nullptr;
    uint32_t* m_pActiveBits = nullptr;
    int32_t* m_pActiveIds = nullptr;
    uint32_t m_nActiveCount = 0;
    AnimNetwork** m_ppChildren = nullptr; // per node
    int32_t* m_pStartStates = nullptr;    // per node
    AnimConditionState* m_pConditionStates = nullptr;

    uint8_t* m_pTaskBuffer = nullptr;
    uint32_t m_nTaskCapacity = 0;
    uint32_t m_nTaskBytes = 0;
    AnimTransformBuffer* m_aStack[kAnimTransformStackDepth] = {};
    uint32_t m_nStackDepth = 0;
    AnimTransformBuffer* m_aBufferCache[kAnimTransformStackDepth] = {};
    uint32_t m_nCachedBuffers = 0;

    AnimEvent* m_pEvents[2] = {nullptr, nullptr};
    uint32_t m_nEventCount[2] = {0, 0};
    uint32_t m_nEventList = 0;
    AnimEventBuffer m_EventBuffer{0, nullptr};

    AnimTransformBuffer* m_pFinalBuffer = nullptr;
    const AnimTransform* m_pDefaultPose = nullptr;
    AnimTransform m_TrajectoryDelta = AnimTransformIdentity();
    AnimOutputPose m_OutputPose{nullptr, 0, 0, {0}};

    uint32_t m_nFrame = 0;
    uint32_t m_nUpdateCount = 0;
    uint32_t m_nFaults = 0;
    float m_fDeltaTime = 0.0f;
    bool m_bFrameBegun = false;
    bool m_bRootActive = false;
};

} // namespace platform
