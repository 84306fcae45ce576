#pragma once
// Node instances: the per-network state of the nodes that are in use. The network creates an
// instance when a node becomes active and destroys it when an update leaves the node out.
//
// One network update, for the active part of the graph, from the root down:
//   1. connections: each node marks itself active and decides which of its children are active
//      (state machines change state here, from the conditions of the previous update);
//   2. time: nodes advance by the time step or are set to a fraction by a synchronising parent;
//   3. root motion and events: each node gives its trajectory delta and samples its events;
//   4. tasks: each node appends the transform tasks that compute its pose, after its sources'.
#include <cstdint>

#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimNetworkDef.h"

namespace platform {

class AnimNetwork;
class AnimNodeStateMachine;
class AnimNodeTransit;

// A node's time position.
struct AnimNodeTime {
    float m_fPlayTime;         // seconds
    float m_fFraction;         // 0 to 1
    float m_fDeltaFraction;    // advanced this update
    float m_fPreviousFraction;
};

class AnimNode {
public:
    explicit AnimNode(const AnimNodeDef* def) : m_pDef(def) {}
    virtual ~AnimNode() = default;
    AnimNode(const AnimNode&) = delete;
    AnimNode& operator=(const AnimNode&) = delete;

    const AnimNodeDef* GetDef() const { return m_pDef; }
    int32_t GetNodeId() const { return m_pDef->m_nNodeId; }

    // Runs once when the node becomes active; startFraction is where it starts playing.
    virtual void Activate(AnimNetwork& network, float startFraction);
    // Marks the node active and runs the connection update of its active children.
    virtual void UpdateConnections(AnimNetwork& network);
    // Advances by a time step (seconds).
    virtual void UpdateTime(AnimNetwork& network, float deltaTime);
    // Sets the position from a synchronising parent.
    virtual void SetFraction(AnimNetwork& network, float fraction);
    // Duration in seconds; 0 for nodes without one.
    virtual float GetDuration(const AnimNetwork& network) const;
    // The time position; false for nodes without one.
    virtual bool GetTime(AnimNodeTime& out) const;
    // The synchronisation position (sync event index and the fraction towards the next); false
    // when the node has none.
    virtual bool GetSyncPosition(float out[2]) const;
    // This update's root motion (rotation and translation, in the runtime's units).
    virtual AnimTransform GetTrajectoryDelta(AnimNetwork& network);
    // Adds this update's events to the network's scratch list at the weight given.
    virtual void SampleEvents(AnimNetwork& network, float weight);
    // Appends the tasks that leave the node's pose on the transform stack (one buffer).
    virtual void QueueTasks(AnimNetwork& network);

    virtual AnimNodeStateMachine* AsStateMachine() { return nullptr; }
    virtual AnimNodeTransit* AsTransition() { return nullptr; }
    virtual class AnimControlParamNode* AsControlParam() { return nullptr; }

    // The frame of the last time update (a node reached twice in one update advances once).
    uint32_t m_nTimeFrame = 0;

protected:
    // Whether the time step of this update is still to be applied (and marks it applied).
    bool BeginTimeUpdate(const AnimNetwork& network);

    const AnimNodeDef* m_pDef;
};

// Control parameters: nodes whose value game code sets.
class AnimControlParamNode : public AnimNode {
public:
    AnimControlParamNode(const AnimNodeDef* def, EAnimValueType type, const float* defaults);

    AnimControlParamNode* AsControlParam() override { return this; }
    void QueueTasks(AnimNetwork& network) override;

    EAnimValueType GetValueType() const { return m_eType; }
    void SetValue(const AnimVec4& value);
    const AnimVec4& GetValue() const { return m_Value; }
    void SetFloat(float value) { SetValue(AnimVec4{value, value, value, value}); }
    float GetFloat() const { return m_Value.x; }

private:
    AnimVec4 m_Value;
    EAnimValueType m_eType;
};

} // namespace platform
