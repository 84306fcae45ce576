#include "platform/anim/AnimKitNodes.h"

#include <cmath>
#include <cstring>

#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimNodeRegistry.h"
#include "platform/anim/AnimSource.h"

namespace platform {
namespace {

bool IsTransitType(uint32_t typeId) { return typeId == kAnimTypeTransit || typeId == kAnimTypeTransitMatchEvents; }
bool IsControlParamFloat(const AnimNetworkDef& network, int32_t nodeId) {
    const AnimNodeDef* def = network.GetNodeDef(nodeId);
    return def != nullptr && def->m_nTypeId == kAnimTypeControlParamFloat;
}
bool IsChildOf(const AnimNetworkDef& network, int32_t nodeId, const AnimNodeDef* parent) {
    const AnimNodeDef* def = network.GetNodeDef(nodeId);
    return def != nullptr && def->GetParent() == parent;
}
float Wrap01(float f) { return f - std::floor(f); }
float SafeFloat(float f, float fallback) { return std::isfinite(f) ? f : fallback; }

// ---- types without instances -------------------------------------------------------------------

class AnimGroupType final : public AnimNodeType {
public:
    AnimGroupType() : AnimNodeType(kAnimTypeGroup, "Group") {}
    bool HasInstance() const override { return false; }
    size_t GetInstanceSize(const AnimNodeDef*) const override { return 0; }
    AnimNode* ConstructInstance(void*, const AnimNodeDef*, AnimNetwork&) const override { return nullptr; }
};

class AnimBlendTreeType final : public AnimNodeType {
public:
    AnimBlendTreeType() : AnimNodeType(kAnimTypeBlendTree, "BlendTree") {}
    size_t GetPayloadSize() const override { return sizeof(AnimBlendTreeDef); }
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const int32_t output = def->Payload<AnimBlendTreeDef>()->m_nOutputNodeId;
        return output == -1 || IsChildOf(network, output, def);
    }
    int32_t GetBlendTreeOutput(const AnimNodeDef* def) const override {
        return def->Payload<AnimBlendTreeDef>()->m_nOutputNodeId;
    }
    uint32_t GetSourceIds(const AnimNodeDef* def, int32_t* out, uint32_t max) const override {
        const int32_t output = GetBlendTreeOutput(def);
        if (output < 0 || max == 0) return 0;
        out[0] = output;
        return 1;
    }
    bool HasInstance() const override { return false; }
    size_t GetInstanceSize(const AnimNodeDef*) const override { return 0; }
    AnimNode* ConstructInstance(void*, const AnimNodeDef*, AnimNetwork&) const override { return nullptr; }
};

// ---- control parameters ------------------------------------------------------------------------

class AnimControlParamType final : public AnimNodeType {
public:
    AnimControlParamType(uint32_t typeId, const char* name, EAnimValueType valueType)
        : AnimNodeType(typeId, name), m_eValueType(valueType) {}
    size_t GetPayloadSize() const override { return sizeof(AnimControlParamDef); }
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const AnimControlParamTable* table = network.GetControlParams();
        const uint32_t row = def->Payload<AnimControlParamDef>()->m_nTableIndex;
        return table != nullptr && row < table->m_nCount && AnimWordPointer<const uint32_t>(table->m_pTypes)[row] == m_eValueType;
    }
    size_t GetInstanceSize(const AnimNodeDef*) const override { return sizeof(AnimControlParamNode); }
    AnimNode* ConstructInstance(void* memory, const AnimNodeDef* def, AnimNetwork& network) const override {
        const AnimControlParamTable* table = network.GetDef()->GetControlParams();
        const uint32_t row = def->Payload<AnimControlParamDef>()->m_nTableIndex;
        const float* defaults = AnimWordPointer<const float>(table->m_pDefaults) + size_t(row) * 4;
        return new (memory) AnimControlParamNode(def, m_eValueType, defaults);
    }

private:
    EAnimValueType m_eValueType;
};

// ---- state machine -----------------------------------------------------------------------------

class AnimStateMachineType final : public TAnimNodeType<AnimNodeStateMachine, AnimStateMachineDef> {
public:
    AnimStateMachineType() : TAnimNodeType(kAnimTypeStateMachine, "StateMachine") {}

    bool Locate(AnimNodeDef* def, const AnimLocateContext& context) const override {
        if (!AnimNodeType::Locate(def, context)) return false;
        auto* machine = def->Payload<AnimStateMachineDef>();
        const uint32_t count = machine->m_nStateCount;
        if (count > context.m_nNodeCount ||
            !AnimLocateArray(&machine->m_pStates, machine, context.m_Range, count, sizeof(AnimStateDef), 8)) {
            return false;
        }
        auto* states = AnimWordPointer<AnimStateDef>(machine->m_pStates);
        for (uint32_t s = 0; s < count; ++s) {
            AnimStateDef& state = states[s];
            if (state.m_nExitCount > context.m_nNodeCount ||
                !AnimLocateArray(&state.m_pExits, &state, context.m_Range, state.m_nExitCount, sizeof(AnimExitDef), 8)) {
                return false;
            }
            auto* exits = AnimWordPointer<AnimExitDef>(state.m_pExits);
            for (uint32_t e = 0; e < state.m_nExitCount; ++e) {
                AnimExitDef& exit = exits[e];
                if (exit.m_nConditionCount > context.m_nFurtherCount ||
                    !AnimLocateArray(&exit.m_pConditions, &exit, context.m_Range, exit.m_nConditionCount, 4, 4)) {
                    return false;
                }
            }
        }
        return true;
    }

    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const AnimDataRange range{reinterpret_cast<const uint8_t*>(&network), size_t(network.m_nDataSize)};
        const auto* machine = def->Payload<AnimStateMachineDef>();
        const uint32_t count = machine->m_nStateCount;
        if (count > network.m_nNodeCount ||
            !AnimCheckPointer(machine->m_pStates, range, size_t(count) * sizeof(AnimStateDef), 8, count != 0)) {
            return false;
        }
        if (count != 0 && (machine->m_nStartState < 0 || uint32_t(machine->m_nStartState) >= count)) return false;
        for (uint32_t s = 0; s < count; ++s) {
            const AnimStateDef& state = machine->GetState(s);
            const AnimNodeDef* node = network.GetNodeDef(state.m_nNodeId);
            if (node == nullptr || node->GetParent() != def || IsTransitType(node->m_nTypeId) ||
                state.m_nExitCount > network.m_nNodeCount ||
                !AnimCheckPointer(state.m_pExits, range, size_t(state.m_nExitCount) * sizeof(AnimExitDef), 8,
                                  state.m_nExitCount != 0)) {
                return false;
            }
            for (uint32_t e = 0; e < state.m_nExitCount; ++e) {
                const AnimExitDef& exit = AnimGetExit(state, e);
                if (exit.m_nDestinationState < 0 || uint32_t(exit.m_nDestinationState) >= count) return false;
                if (exit.m_nTransitionNodeId != -1) {
                    const AnimNodeDef* transit = network.GetNodeDef(exit.m_nTransitionNodeId);
                    if (transit == nullptr || !IsTransitType(transit->m_nTypeId) || transit->GetParent() != def) return false;
                }
                if (exit.m_nConditionCount > network.m_nFurtherCount ||
                    !AnimCheckPointer(exit.m_pConditions, range, size_t(exit.m_nConditionCount) * 4, 4,
                                      exit.m_nConditionCount != 0)) {
                    return false;
                }
                for (uint32_t c = 0; c < exit.m_nConditionCount; ++c) {
                    if (network.GetConditionDef(AnimGetExitCondition(exit, c)) == nullptr) return false;
                }
            }
        }
        return true;
    }

    void Dislocate(AnimNodeDef* def) const override {
        auto* machine = def->Payload<AnimStateMachineDef>();
        auto* states = AnimWordPointer<AnimStateDef>(machine->m_pStates);
        for (uint32_t s = 0; s < machine->m_nStateCount; ++s) {
            auto* exits = AnimWordPointer<AnimExitDef>(states[s].m_pExits);
            for (uint32_t e = 0; e < states[s].m_nExitCount; ++e) AnimDislocateWord(&exits[e].m_pConditions, &exits[e]);
            AnimDislocateWord(&states[s].m_pExits, &states[s]);
        }
        AnimDislocateWord(&machine->m_pStates, machine);
        AnimNodeType::Dislocate(def);
    }
};

// ---- clips -------------------------------------------------------------------------------------

class AnimClipType final : public TAnimNodeType<AnimNodeClip, AnimClipDef> {
public:
    AnimClipType(uint32_t typeId, const char* name) : TAnimNodeType(typeId, name) {}

    bool Locate(AnimNodeDef* def, const AnimLocateContext& context) const override {
        def->Payload<AnimClipDef>()->m_pSource = 0;
        return AnimNodeType::Locate(def, context);
    }
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef&) const override {
        const AnimClipDef* clip = def->Payload<AnimClipDef>();
        return std::isfinite(clip->m_fStartFraction) && std::isfinite(clip->m_fEndFraction) &&
               std::isfinite(clip->m_fPlaybackSpeed) && clip->m_fStartFraction >= 0.0f &&
               clip->m_fStartFraction <= clip->m_fEndFraction && clip->m_fEndFraction <= 1.0f;
    }
    void Dislocate(AnimNodeDef* def) const override {
        def->Payload<AnimClipDef>()->m_pSource = 0;
        AnimNodeType::Dislocate(def);
    }
    void SetAnimSources(AnimNodeDef* def, AnimSource* const* sources, uint32_t count) const override {
        AnimClipDef* clip = def->Payload<AnimClipDef>();
        clip->m_pSource = sources != nullptr && clip->m_nClipIndex < count
                              ? uint64_t(reinterpret_cast<uintptr_t>(sources[clip->m_nClipIndex]))
                              : 0;
    }
    const AnimSource* GetAnimSource(const AnimNodeDef* def) const override {
        return AnimWordPointer<const AnimSource>(def->Payload<AnimClipDef>()->m_pSource);
    }
    bool GetClipRange(const AnimNodeDef* def, float& start, float& end, bool& backwards) const override {
        const AnimClipDef* clip = def->Payload<AnimClipDef>();
        start = clip->m_fStartFraction;
        end = clip->m_fEndFraction;
        backwards = (clip->m_nFlags & ANIM_CLIP_BACKWARDS) != 0;
        return true;
    }
};

// ---- blends and single frames ------------------------------------------------------------------

class AnimBlend2Type final : public TAnimNodeType<AnimNodeBlend2, AnimBlend2Def> {
public:
    AnimBlend2Type(uint32_t typeId, const char* name) : TAnimNodeType(typeId, name) {}
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const AnimBlend2Def* blend = def->Payload<AnimBlend2Def>();
        return IsChildOf(network, blend->m_nSource0, def) && IsChildOf(network, blend->m_nSource1, def) &&
               (blend->m_nWeightNodeId == -1 || IsControlParamFloat(network, blend->m_nWeightNodeId));
    }
    uint32_t GetSourceIds(const AnimNodeDef* def, int32_t* out, uint32_t max) const override {
        const AnimBlend2Def* blend = def->Payload<AnimBlend2Def>();
        uint32_t n = 0;
        if (n < max) out[n++] = blend->m_nSource0;
        if (n < max) out[n++] = blend->m_nSource1;
        return n;
    }
};

class AnimSingleFrameType final : public TAnimNodeType<AnimNodeSingleFrame, AnimSingleFrameDef> {
public:
    AnimSingleFrameType() : TAnimNodeType(kAnimTypeSingleFrame, "SingleFrame") {}
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const AnimSingleFrameDef* single = def->Payload<AnimSingleFrameDef>();
        return IsChildOf(network, single->m_nSourceNodeId, def) &&
               (single->m_nFractionNodeId == -1 || IsControlParamFloat(network, single->m_nFractionNodeId));
    }
    uint32_t GetSourceIds(const AnimNodeDef* def, int32_t* out, uint32_t max) const override {
        if (max == 0) return 0;
        out[0] = def->Payload<AnimSingleFrameDef>()->m_nSourceNodeId;
        return 1;
    }
};

// ---- transitions -------------------------------------------------------------------------------

class AnimTransitType final : public TAnimNodeType<AnimNodeTransit, AnimTransitDef> {
public:
    AnimTransitType(uint32_t typeId, const char* name) : TAnimNodeType(typeId, name) {}
    bool Validate(const AnimNodeDef* def, const AnimNetworkDef& network) const override {
        const AnimTransitDef* transit = def->Payload<AnimTransitDef>();
        const AnimNodeDef* machine = def->GetParent();
        if (machine == nullptr || machine->m_nTypeId != kAnimTypeStateMachine) return false;
        const AnimStateMachineDef* states = machine->Payload<AnimStateMachineDef>();
        (void)network;
        return (transit->m_nSourceNodeId == -1 || states->FindState(transit->m_nSourceNodeId) >= 0) &&
               states->FindState(transit->m_nDestinationNodeId) >= 0 && std::isfinite(transit->m_fDuration) &&
               transit->m_fDuration >= 0.0f;
    }
};

// ---- transit conditions ------------------------------------------------------------------------

class AnimOnRequestType final : public AnimConditionType {
public:
    AnimOnRequestType() : AnimConditionType(kAnimConditionOnRequest, "OnRequest") {}
    size_t GetPayloadSize() const override { return sizeof(AnimOnRequestDef); }
    int32_t GetRequestId(const AnimConditionDef* def) const override { return def->Payload<AnimOnRequestDef>()->m_nRequestId; }
    bool OfferRequest(const AnimConditionDef* def, AnimConditionState& state, int32_t requestId) const override {
        if (requestId < 0 || def->Payload<AnimOnRequestDef>()->m_nRequestId != requestId) return false;
        state.m_bLatched = 1;
        return true;
    }
    bool Evaluate(const AnimConditionDef* def, AnimConditionState& state, AnimNetwork&, int32_t) const override {
        const bool whileNotSet = (def->Payload<AnimOnRequestDef>()->m_nFlags & 1) != 0;
        return (state.m_bLatched != 0) != whileNotSet;
    }
};

class AnimEventTriggeredType final : public AnimConditionType {
public:
    AnimEventTriggeredType() : AnimConditionType(kAnimConditionDiscreteEventTriggered, "DiscreteEventTriggered") {}
    size_t GetPayloadSize() const override { return sizeof(AnimEventTriggeredDef); }
    bool Evaluate(const AnimConditionDef* def, AnimConditionState&, AnimNetwork& network, int32_t) const override {
        const uint64_t wanted = def->Payload<AnimEventTriggeredDef>()->m_nUserData;
        const AnimEvent* events = network.GetPreviousEvents();
        for (uint32_t i = 0; i < network.GetPreviousEventCount(); ++i) {
            if (events[i].m_nUserData == wanted) return true;
        }
        return false;
    }
};

class AnimCrossedFractionType final : public AnimConditionType {
public:
    AnimCrossedFractionType() : AnimConditionType(kAnimConditionCrossedDurationFraction, "CrossedDurationFraction") {}
    size_t GetPayloadSize() const override { return sizeof(AnimCrossedFractionDef); }
    bool Evaluate(const AnimConditionDef* def, AnimConditionState&, AnimNetwork& network, int32_t source) const override {
        AnimNode* node = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(source));
        AnimNodeTime time;
        if (node == nullptr || !node->GetTime(time)) return false;
        const float f = def->Payload<AnimCrossedFractionDef>()->m_fFraction;
        const float from = time.m_fPreviousFraction, to = time.m_fFraction;
        if (time.m_fDeltaFraction <= 0.0f) return false;
        if (from + time.m_fDeltaFraction <= 1.0f + 1e-6f && to >= from) return from < f && f <= to;
        return f > from || f <= to; // wrapped this update
    }
};

class AnimControlParamCompareType final : public AnimConditionType {
public:
    AnimControlParamCompareType(uint32_t typeId, const char* name, bool greater)
        : AnimConditionType(typeId, name), m_bGreater(greater) {}
    size_t GetPayloadSize() const override { return sizeof(AnimControlParamCompareDef); }
    bool Validate(const AnimConditionDef* def, const AnimNetworkDef& network) const override {
        return IsControlParamFloat(network, def->Payload<AnimControlParamCompareDef>()->m_nNodeId);
    }
    bool Evaluate(const AnimConditionDef* def, AnimConditionState&, AnimNetwork& network, int32_t) const override {
        const AnimControlParamCompareDef* c = def->Payload<AnimControlParamCompareDef>();
        const AnimControlParamNode* cp = network.GetControlParam(c->m_nNodeId);
        if (cp == nullptr) return false;
        const float v = cp->GetFloat();
        if (c->m_nOrEqual != 0 && v == c->m_fValue) return true;
        return m_bGreater ? v > c->m_fValue : v < c->m_fValue;
    }

private:
    bool m_bGreater;
};

class AnimControlParamRangeType final : public AnimConditionType {
public:
    AnimControlParamRangeType() : AnimConditionType(kAnimConditionControlParamFloatInRange, "ControlParamFloatInRange") {}
    size_t GetPayloadSize() const override { return sizeof(AnimControlParamRangeDef); }
    bool Validate(const AnimConditionDef* def, const AnimNetworkDef& network) const override {
        return IsControlParamFloat(network, def->Payload<AnimControlParamRangeDef>()->m_nNodeId);
    }
    bool Evaluate(const AnimConditionDef* def, AnimConditionState&, AnimNetwork& network, int32_t) const override {
        const AnimControlParamRangeDef* c = def->Payload<AnimControlParamRangeDef>();
        const AnimControlParamNode* cp = network.GetControlParam(c->m_nNodeId);
        if (cp == nullptr) return false;
        const float v = cp->GetFloat();
        return (v >= c->m_fLow && v <= c->m_fHigh) != (c->m_nInvert != 0);
    }
};

class AnimFalseType final : public AnimConditionType {
public:
    AnimFalseType() : AnimConditionType(kAnimConditionFalse, "False") {}
    bool Evaluate(const AnimConditionDef*, AnimConditionState&, AnimNetwork&, int32_t) const override { return false; }
};

} // namespace

int32_t AnimStateMachineDef::FindState(int32_t nodeId) const {
    if (nodeId < 0) return -1;
    for (uint32_t s = 0; s < m_nStateCount; ++s) {
        if (GetState(s).m_nNodeId == nodeId) return int32_t(s);
    }
    return -1;
}

// ---- state machine instance --------------------------------------------------------------------

AnimNodeStateMachine::AnimNodeStateMachine(const AnimNodeDef* def) : AnimNode(def) {}

void AnimNodeStateMachine::Activate(AnimNetwork& network, float) {
    const AnimStateMachineDef& machine = GetMachineDef();
    if (machine.m_nStateCount == 0) return;
    int32_t start = network.GetStartStateSlot(GetNodeId());
    if (start < 0 || uint32_t(start) >= machine.m_nStateCount) start = machine.m_nStartState;
    EnterState(network, start, false);
}

AnimNode* AnimNodeStateMachine::ActiveNode(AnimNetwork& network) const {
    return m_nActiveNodeId >= 0 ? network.EnsureNode(m_nActiveNodeId, 0.0f) : nullptr;
}

void AnimNodeStateMachine::EnterState(AnimNetwork& network, int32_t stateIndex, bool restart) {
    const int32_t nodeId = GetMachineDef().GetState(uint32_t(stateIndex)).m_nNodeId;
    if (restart) network.ReleaseSubtree(nodeId);
    m_nCurrentState = stateIndex;
    m_nActiveNodeId = nodeId;
    m_bInTransition = false;
    m_nDestinationState = -1;
    network.EnsureNode(nodeId, 0.0f);
}

void AnimNodeStateMachine::LeaveState(AnimNetwork& network, int32_t stateIndex) const {
    if (stateIndex < 0) return;
    const AnimStateDef& state = GetMachineDef().GetState(uint32_t(stateIndex));
    for (uint32_t e = 0; e < state.m_nExitCount; ++e) {
        const AnimExitDef& exit = AnimGetExit(state, e);
        for (uint32_t c = 0; c < exit.m_nConditionCount; ++c) {
            network.GetConditionState(AnimGetExitCondition(exit, c)) = AnimConditionState{};
        }
    }
}

bool AnimNodeStateMachine::StartTransition(AnimNetwork& network, int32_t transitionNodeId, int32_t destinationState,
                                           float duration, bool useDuration) {
    const AnimStateMachineDef& machine = GetMachineDef();
    const int32_t destinationNode = machine.GetState(uint32_t(destinationState)).m_nNodeId;
    if (transitionNodeId < 0) {
        LeaveState(network, m_nCurrentState);
        EnterState(network, destinationState, destinationState == m_nCurrentState);
        return true;
    }
    const AnimNodeDef* transitDef = network.GetDef()->GetNodeDef(transitionNodeId);
    if (transitDef == nullptr || !IsTransitType(transitDef->m_nTypeId) || network.GetNodeInstance(transitionNodeId) != nullptr ||
        destinationNode == m_nActiveNodeId) {
        return false;
    }
    // A transition from a running transition keeps the inner one as its source; the chain is
    // kept short so that the graph stays shallow.
    uint32_t depth = 0;
    for (AnimNode* n = network.GetNodeInstance(m_nActiveNodeId); n != nullptr && n->AsTransition() != nullptr;
         n = network.GetNodeInstance(n->AsTransition()->GetSourceNodeId())) {
        if (++depth >= 8) return false;
    }
    AnimNode* node = network.EnsureNode(transitionNodeId, 0.0f);
    if (node == nullptr || node->AsTransition() == nullptr) return false;
    const float d = useDuration ? duration : transitDef->Payload<AnimTransitDef>()->m_fDuration;
    node->AsTransition()->Begin(network, m_nActiveNodeId, destinationNode, d);
    if (!m_bInTransition) LeaveState(network, m_nCurrentState);
    m_nActiveNodeId = transitionNodeId;
    m_bInTransition = true;
    m_nDestinationState = destinationState;
    return true;
}

void AnimNodeStateMachine::CompleteTransition(AnimNetwork& network) {
    const int32_t destination = m_nDestinationState;
    m_nCurrentState = destination;
    m_nActiveNodeId = GetMachineDef().GetState(uint32_t(destination)).m_nNodeId;
    m_bInTransition = false;
    m_nDestinationState = -1;
    network.EnsureNode(m_nActiveNodeId, 0.0f);
}

void AnimNodeStateMachine::UpdateConnections(AnimNetwork& network) {
    network.MarkActive(GetNodeId());
    const AnimStateMachineDef& machine = GetMachineDef();
    if (machine.m_nStateCount == 0) return;
    if (m_nImmediateState >= 0) {
        const int32_t target = m_nImmediateState;
        m_nImmediateState = -1;
        if (uint32_t(target) < machine.m_nStateCount) {
            LeaveState(network, m_nCurrentState);
            EnterState(network, target, true);
        }
    } else if (m_ForcedTransition.m_bPending) {
        m_ForcedTransition.m_bPending = false;
        const int32_t target = machine.FindState(m_ForcedTransition.m_nTargetStateNodeId);
        if (target >= 0) {
            StartTransition(network, m_ForcedTransition.m_nTransitionNodeId, target,
                            SafeFloat(m_ForcedTransition.m_fBlendDuration, 0.0f), true);
        }
    } else if (m_bInTransition) {
        AnimNode* active = network.GetNodeInstance(m_nActiveNodeId);
        if (active == nullptr || active->AsTransition() == nullptr || active->AsTransition()->IsFinished()) {
            CompleteTransition(network);
        }
    }
    if (!m_bInTransition && m_nCurrentState >= 0 && m_nImmediateState < 0) {
        const AnimStateDef& state = machine.GetState(uint32_t(m_nCurrentState));
        for (uint32_t e = 0; e < state.m_nExitCount; ++e) {
            const AnimExitDef& exit = AnimGetExit(state, e);
            bool holds = true;
            for (uint32_t c = 0; c < exit.m_nConditionCount && holds; ++c) {
                const uint32_t index = AnimGetExitCondition(exit, c);
                const AnimConditionDef* condition = network.GetDef()->GetConditionDef(index);
                holds = condition->GetType()->Evaluate(condition, network.GetConditionState(index), network, m_nActiveNodeId);
            }
            if (holds && StartTransition(network, exit.m_nTransitionNodeId, exit.m_nDestinationState, 0.0f, false)) break;
        }
    }
    if (AnimNode* active = ActiveNode(network)) active->UpdateConnections(network);
}

bool AnimNodeStateMachine::OfferRequestToState(AnimNetwork& network, uint32_t stateIndex, int32_t requestId) const {
    const AnimStateMachineDef& machine = GetMachineDef();
    if (stateIndex >= machine.m_nStateCount) return false;
    const AnimStateDef& state = machine.GetState(stateIndex);
    bool accepted = false;
    for (uint32_t e = 0; e < state.m_nExitCount; ++e) {
        const AnimExitDef& exit = AnimGetExit(state, e);
        for (uint32_t c = 0; c < exit.m_nConditionCount; ++c) {
            const uint32_t index = AnimGetExitCondition(exit, c);
            const AnimConditionDef* condition = network.GetDef()->GetConditionDef(index);
            if (condition->GetType()->OfferRequest(condition, network.GetConditionState(index), requestId)) accepted = true;
        }
    }
    return accepted;
}

void AnimNodeStateMachine::UpdateTime(AnimNetwork& network, float deltaTime) {
    if (!BeginTimeUpdate(network)) return;
    if (AnimNode* active = ActiveNode(network)) active->UpdateTime(network, deltaTime);
}
void AnimNodeStateMachine::SetFraction(AnimNetwork& network, float fraction) {
    if (!BeginTimeUpdate(network)) return;
    if (AnimNode* active = ActiveNode(network)) active->SetFraction(network, fraction);
}
float AnimNodeStateMachine::GetDuration(const AnimNetwork& network) const {
    const AnimNode* active = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nActiveNodeId));
    return active != nullptr ? active->GetDuration(network) : 0.0f;
}
bool AnimNodeStateMachine::GetTime(AnimNodeTime&) const { return false; }
bool AnimNodeStateMachine::GetSyncPosition(float*) const { return false; }
AnimTransform AnimNodeStateMachine::GetTrajectoryDelta(AnimNetwork& network) {
    AnimNode* active = ActiveNode(network);
    return active != nullptr ? active->GetTrajectoryDelta(network) : AnimTransformIdentity();
}
void AnimNodeStateMachine::SampleEvents(AnimNetwork& network, float weight) {
    if (AnimNode* active = ActiveNode(network)) active->SampleEvents(network, weight);
}
void AnimNodeStateMachine::QueueTasks(AnimNetwork& network) {
    AnimNode* active = ActiveNode(network);
    if (active != nullptr) {
        active->QueueTasks(network);
    } else {
        AnimNode::QueueTasks(network);
    }
}

// ---- transition instance -----------------------------------------------------------------------

AnimNodeTransit::AnimNodeTransit(const AnimNodeDef* def) : AnimNode(def) {}

void AnimNodeTransit::Begin(AnimNetwork& network, int32_t sourceNodeId, int32_t destinationNodeId, float duration) {
    m_nSourceNodeId = sourceNodeId;
    m_nDestinationNodeId = destinationNodeId;
    m_fDuration = duration > 0.0f ? duration : 0.0f;
    m_fElapsed = 0.0f;
    m_fWeight = 0.0f;
    m_bFinished = false;
    float start = 0.0f;
    if (m_pDef->m_nTypeId == kAnimTypeTransitMatchEvents) {
        AnimNodeTime time;
        AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(sourceNodeId));
        if (source != nullptr && source->GetTime(time)) start = time.m_fFraction;
    }
    network.EnsureNode(destinationNodeId, start);
}

void AnimNodeTransit::UpdateConnections(AnimNetwork& network) {
    network.MarkActive(GetNodeId());
    if (!m_bFinished) {
        if (AnimNode* source = network.EnsureNode(m_nSourceNodeId, 0.0f)) source->UpdateConnections(network);
    }
    if (AnimNode* destination = network.EnsureNode(m_nDestinationNodeId, 0.0f)) destination->UpdateConnections(network);
}

void AnimNodeTransit::UpdateTime(AnimNetwork& network, float deltaTime) {
    if (!BeginTimeUpdate(network)) return;
    m_fElapsed += deltaTime > 0.0f ? deltaTime : 0.0f;
    m_fWeight = m_fDuration > 0.0f ? AnimClamp(m_fElapsed / m_fDuration, 0.0f, 1.0f) : 1.0f;
    if (!m_bFinished) {
        if (AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nSourceNodeId))) {
            source->UpdateTime(network, deltaTime);
        }
    }
    if (AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId))) {
        destination->UpdateTime(network, deltaTime);
    }
    m_bFinished = m_fWeight >= 1.0f;
}

void AnimNodeTransit::SetFraction(AnimNetwork& network, float fraction) {
    if (AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId))) {
        destination->SetFraction(network, fraction);
    }
}

float AnimNodeTransit::GetDuration(const AnimNetwork& network) const {
    const AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId));
    return destination != nullptr ? destination->GetDuration(network) : 0.0f;
}

bool AnimNodeTransit::GetTime(AnimNodeTime&) const { return false; }
bool AnimNodeTransit::GetSyncPosition(float*) const { return false; }

AnimTransform AnimNodeTransit::GetTrajectoryDelta(AnimNetwork& network) {
    AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId));
    const AnimTransform d = destination != nullptr ? destination->GetTrajectoryDelta(network) : AnimTransformIdentity();
    AnimNode* source = m_fWeight < 1.0f ? network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nSourceNodeId)) : nullptr;
    if (source == nullptr) return d;
    return AnimBlend(source->GetTrajectoryDelta(network), d, m_fWeight);
}

void AnimNodeTransit::SampleEvents(AnimNetwork& network, float weight) {
    if (m_fWeight < 1.0f) {
        if (AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nSourceNodeId))) {
            source->SampleEvents(network, weight * (1.0f - m_fWeight));
        }
    }
    if (AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId))) {
        destination->SampleEvents(network, weight * m_fWeight);
    }
}

void AnimNodeTransit::QueueTasks(AnimNetwork& network) {
    AnimNode* destination = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nDestinationNodeId));
    AnimNode* source = m_fWeight < 1.0f ? network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_nSourceNodeId)) : nullptr;
    if (destination == nullptr) {
        AnimNode::QueueTasks(network);
        return;
    }
    if (source == nullptr) {
        destination->QueueTasks(network);
        return;
    }
    source->QueueTasks(network);
    destination->QueueTasks(network);
    const AnimBlendTaskPayload blend{m_fWeight, 0};
    network.QueueTask(g_AnimTaskBlend2, GetNodeId(), &blend, sizeof blend);
}

// ---- clip instance -----------------------------------------------------------------------------

AnimNodeClip::AnimNodeClip(const AnimNodeDef* def) : AnimNode(def) {}

const AnimSource* AnimNodeClip::Source() const { return AnimWordPointer<const AnimSource>(Clip().m_pSource); }

void AnimNodeClip::Activate(AnimNetwork& network, float startFraction) {
    m_fFraction = AnimClamp(SafeFloat(startFraction, 0.0f), 0.0f, 1.0f);
    m_fPreviousFraction = m_fFraction;
    m_fDeltaFraction = 0.0f;
    m_fPlayTime = m_fFraction * GetDuration(network);
    m_bFirst = true;
    m_bWrapped = false;
}

float AnimNodeClip::GetDuration(const AnimNetwork&) const {
    const AnimSource* source = Source();
    if (source == nullptr) return 0.0f;
    const float d = source->GetDuration();
    return std::isfinite(d) && d > 0.0f ? d * (Clip().m_fEndFraction - Clip().m_fStartFraction) : 0.0f;
}

float AnimNodeClip::SourceTime(float fraction) const {
    const AnimSource* source = Source();
    if (source == nullptr) return 0.0f;
    const AnimClipDef& clip = Clip();
    const float span = clip.m_fEndFraction - clip.m_fStartFraction;
    const float sourceFraction = (clip.m_nFlags & ANIM_CLIP_BACKWARDS) != 0 ? clip.m_fEndFraction - fraction * span
                                                                              : clip.m_fStartFraction + fraction * span;
    return sourceFraction * source->GetDuration();
}

float AnimNodeClip::LocalFraction(float sourceFraction) const {
    const AnimClipDef& clip = Clip();
    const float span = clip.m_fEndFraction - clip.m_fStartFraction;
    if (span <= 0.0f) return -1.0f;
    return (clip.m_nFlags & ANIM_CLIP_BACKWARDS) != 0 ? (clip.m_fEndFraction - sourceFraction) / span
                                                       : (sourceFraction - clip.m_fStartFraction) / span;
}

void AnimNodeClip::UpdateTime(AnimNetwork& network, float deltaTime) {
    if (!BeginTimeUpdate(network)) return;
    const float duration = GetDuration(network);
    m_fPreviousFraction = m_fFraction;
    m_bWrapped = false;
    float f = m_fFraction;
    if (duration > 0.0f) f += SafeFloat(deltaTime, 0.0f) * Clip().m_fPlaybackSpeed / duration;
    if ((Clip().m_nFlags & ANIM_CLIP_LOOP) != 0) {
        if (f >= 1.0f || f < 0.0f) {
            f = Wrap01(f);
            m_bWrapped = true;
        }
    } else {
        f = AnimClamp(f, 0.0f, 1.0f);
    }
    m_fFraction = f;
    m_fDeltaFraction = m_bWrapped ? f + 1.0f - m_fPreviousFraction : f - m_fPreviousFraction;
    m_fPlayTime = f * duration;
}

void AnimNodeClip::SetFraction(AnimNetwork& network, float fraction) {
    if (!BeginTimeUpdate(network)) return;
    m_fPreviousFraction = m_fFraction;
    const float f = AnimClamp(SafeFloat(fraction, 0.0f), 0.0f, 1.0f);
    m_bWrapped = f < m_fPreviousFraction;
    m_fFraction = f;
    m_fDeltaFraction = m_bWrapped ? f + 1.0f - m_fPreviousFraction : f - m_fPreviousFraction;
    m_fPlayTime = f * GetDuration(network);
}

bool AnimNodeClip::GetTime(AnimNodeTime& out) const {
    out = AnimNodeTime{m_fPlayTime, m_fFraction, m_fDeltaFraction, m_fPreviousFraction};
    return true;
}

bool AnimNodeClip::GetSyncPosition(float out[2]) const {
    const AnimSource* source = Source();
    AnimEventTrackInfo track;
    if (source == nullptr || source->GetSyncTrack() < 0 || !source->GetEventTrack(uint32_t(source->GetSyncTrack()), &track) ||
        track.m_nEventCount == 0) {
        return false;
    }
    uint32_t passed = 0;
    for (uint32_t e = 0; e < track.m_nEventCount; ++e) {
        if (LocalFraction(track.GetEvent(e).m_fStartFraction) <= m_fFraction) passed = e + 1;
    }
    const uint32_t count = track.m_nEventCount;
    const uint32_t index = passed == 0 ? count - 1 : passed - 1;
    float from = LocalFraction(track.GetEvent(index).m_fStartFraction);
    if (passed == 0) from -= 1.0f;
    float to = index + 1 < count ? LocalFraction(track.GetEvent(index + 1).m_fStartFraction)
                                 : LocalFraction(track.GetEvent(0).m_fStartFraction) + 1.0f;
    out[0] = float(index);
    out[1] = to > from ? AnimClamp((m_fFraction - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    return true;
}

AnimTransform AnimNodeClip::GetTrajectoryDelta(AnimNetwork&) {
    const AnimSource* source = Source();
    if (source == nullptr || m_fDeltaFraction == 0.0f) return AnimTransformIdentity();
    if (!m_bWrapped) return AnimSourceTrajectoryDelta(source, SourceTime(m_fPreviousFraction), SourceTime(m_fFraction));
    const AnimTransform a = AnimSourceTrajectoryDelta(source, SourceTime(m_fPreviousFraction), SourceTime(1.0f));
    const AnimTransform b = AnimSourceTrajectoryDelta(source, SourceTime(0.0f), SourceTime(m_fFraction));
    AnimTransform r = AnimCompose(a, b);
    r.m_Rotation = AnimQuatNormalize(r.m_Rotation);
    return r;
}

void AnimNodeClip::SampleEvents(AnimNetwork& network, float weight) {
    const bool first = m_bFirst;
    m_bFirst = false;
    const AnimSource* source = Source();
    if (source == nullptr || m_pDef->m_nTypeId == kAnimTypeAnim) return;
    const float span = Clip().m_fEndFraction - Clip().m_fStartFraction;
    if (span <= 0.0f) return;
    const float from = m_fPreviousFraction, to = m_fFraction;
    auto inSegment = [&](float f) {
        if (m_bWrapped) return f > from || f <= to;
        return first ? (f >= from && f <= to) : (f > from && f <= to);
    };
    const uint32_t tracks = source->GetEventTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        AnimEventTrackInfo track;
        if (!source->GetEventTrack(t, &track)) continue;
        for (uint32_t e = 0; e < track.m_nEventCount; ++e) {
            const AnimEventInfo& info = track.GetEvent(e);
            const float local = LocalFraction(info.m_fStartFraction);
            if (!(local >= 0.0f && local <= 1.0f)) continue;
            bool hit;
            if (info.m_fDurationFraction > 0.0f) {
                const float length = info.m_fDurationFraction / span;
                const float lo = (Clip().m_nFlags & ANIM_CLIP_BACKWARDS) != 0 ? local - length : local;
                hit = to >= lo && to <= lo + length;
            } else {
                hit = inSegment(local);
            }
            if (hit) {
                network.AddSampledEvent(AnimEvent{track.m_pName, info.m_nUserData, local, weight, int32_t(t), GetNodeId()});
            }
        }
    }
}

void AnimNodeClip::QueueTasks(AnimNetwork& network) {
    const AnimSource* source = Source();
    if (source == nullptr) {
        AnimNode::QueueTasks(network);
        return;
    }
    const AnimSampleTaskPayload sample{source, SourceTime(m_fFraction), 0};
    network.QueueTask(g_AnimTaskSampleSource, GetNodeId(), &sample, sizeof sample);
}

// ---- blend instance ----------------------------------------------------------------------------

AnimNodeBlend2::AnimNodeBlend2(const AnimNodeDef* def) : AnimNode(def) {}

void AnimNodeBlend2::ReadWeight(AnimNetwork& network) {
    const AnimBlend2Def& blend = Blend();
    float w = blend.m_fDefaultWeight;
    if (const AnimControlParamNode* cp = network.GetControlParam(blend.m_nWeightNodeId)) w = cp->GetFloat();
    m_fWeight = AnimClamp(SafeFloat(w, 0.0f), 0.0f, 1.0f);
}

void AnimNodeBlend2::Activate(AnimNetwork& network, float startFraction) {
    ReadWeight(network);
    m_Time = AnimNodeTime{0.0f, startFraction, 0.0f, startFraction};
    network.EnsureNode(Blend().m_nSource0, startFraction);
    network.EnsureNode(Blend().m_nSource1, startFraction);
}

void AnimNodeBlend2::UpdateConnections(AnimNetwork& network) {
    network.MarkActive(GetNodeId());
    ReadWeight(network);
    if (AnimNode* a = network.EnsureNode(Blend().m_nSource0, m_Time.m_fFraction)) a->UpdateConnections(network);
    if (AnimNode* b = network.EnsureNode(Blend().m_nSource1, m_Time.m_fFraction)) b->UpdateConnections(network);
}

void AnimNodeBlend2::UpdateTime(AnimNetwork& network, float deltaTime) {
    if (!BeginTimeUpdate(network)) return;
    ReadWeight(network);
    AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0));
    AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1));
    if (m_pDef->m_nTypeId == kAnimTypeBlend2MatchEvents) {
        const float duration = GetDuration(network);
        m_Time.m_fPreviousFraction = m_Time.m_fFraction;
        float f = m_Time.m_fFraction + (duration > 0.0f ? SafeFloat(deltaTime, 0.0f) / duration : 0.0f);
        f = Wrap01(f);
        m_Time.m_fDeltaFraction = f >= m_Time.m_fPreviousFraction ? f - m_Time.m_fPreviousFraction : f + 1.0f - m_Time.m_fPreviousFraction;
        m_Time.m_fFraction = f;
        m_Time.m_fPlayTime = f * duration;
        if (a != nullptr) a->SetFraction(network, f);
        if (b != nullptr) b->SetFraction(network, f);
        return;
    }
    if (a != nullptr) a->UpdateTime(network, deltaTime);
    if (b != nullptr) b->UpdateTime(network, deltaTime);
    AnimNodeTime ta, tb;
    const bool hasA = a != nullptr && a->GetTime(ta), hasB = b != nullptr && b->GetTime(tb);
    if (hasA && (!hasB || m_fWeight < 0.5f)) {
        m_Time = ta;
    } else if (hasB) {
        m_Time = tb;
    }
}

void AnimNodeBlend2::SetFraction(AnimNetwork& network, float fraction) {
    if (!BeginTimeUpdate(network)) return;
    m_Time.m_fPreviousFraction = m_Time.m_fFraction;
    m_Time.m_fFraction = fraction;
    if (AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0))) a->SetFraction(network, fraction);
    if (AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1))) b->SetFraction(network, fraction);
}

float AnimNodeBlend2::GetDuration(const AnimNetwork& network) const {
    const AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0));
    const AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1));
    const float da = a != nullptr ? a->GetDuration(network) : 0.0f;
    const float db = b != nullptr ? b->GetDuration(network) : 0.0f;
    return da + (db - da) * m_fWeight;
}

bool AnimNodeBlend2::GetTime(AnimNodeTime& out) const {
    out = m_Time;
    return true;
}

bool AnimNodeBlend2::GetSyncPosition(float*) const { return false; }

AnimTransform AnimNodeBlend2::GetTrajectoryDelta(AnimNetwork& network) {
    AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0));
    AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1));
    const AnimTransform ta = a != nullptr ? a->GetTrajectoryDelta(network) : AnimTransformIdentity();
    const AnimTransform tb = b != nullptr ? b->GetTrajectoryDelta(network) : AnimTransformIdentity();
    return AnimBlend(ta, tb, m_fWeight);
}

void AnimNodeBlend2::SampleEvents(AnimNetwork& network, float weight) {
    if (AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0))) {
        a->SampleEvents(network, weight * (1.0f - m_fWeight));
    }
    if (AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1))) {
        b->SampleEvents(network, weight * m_fWeight);
    }
}

void AnimNodeBlend2::QueueTasks(AnimNetwork& network) {
    AnimNode* a = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource0));
    AnimNode* b = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(Blend().m_nSource1));
    if (a == nullptr || b == nullptr) {
        AnimNode* only = a != nullptr ? a : b;
        if (only != nullptr) {
            only->QueueTasks(network);
        } else {
            AnimNode::QueueTasks(network);
        }
        return;
    }
    a->QueueTasks(network);
    b->QueueTasks(network);
    const AnimBlendTaskPayload blend{m_fWeight, 0};
    network.QueueTask(g_AnimTaskBlend2, GetNodeId(), &blend, sizeof blend);
}

// ---- single frame ------------------------------------------------------------------------------

void AnimNodeSingleFrame::UpdateConnections(AnimNetwork& network) {
    network.MarkActive(GetNodeId());
    if (AnimNode* source = network.EnsureNode(m_pDef->Payload<AnimSingleFrameDef>()->m_nSourceNodeId, 0.0f)) {
        source->UpdateConnections(network);
    }
}

void AnimNodeSingleFrame::UpdateTime(AnimNetwork& network, float) {
    if (!BeginTimeUpdate(network)) return;
    const AnimSingleFrameDef* single = m_pDef->Payload<AnimSingleFrameDef>();
    float f = 0.0f;
    if (const AnimControlParamNode* cp = network.GetControlParam(single->m_nFractionNodeId)) f = cp->GetFloat();
    f = AnimClamp(SafeFloat(f, 0.0f), 0.0f, 1.0f);
    m_Time = AnimNodeTime{f * GetDuration(network), f, f - m_Time.m_fFraction, m_Time.m_fFraction};
    if (AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(single->m_nSourceNodeId))) {
        source->SetFraction(network, f);
    }
}

float AnimNodeSingleFrame::GetDuration(const AnimNetwork& network) const {
    const AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_pDef->Payload<AnimSingleFrameDef>()->m_nSourceNodeId));
    return source != nullptr ? source->GetDuration(network) : 0.0f;
}

bool AnimNodeSingleFrame::GetTime(AnimNodeTime& out) const {
    out = m_Time;
    return true;
}

void AnimNodeSingleFrame::QueueTasks(AnimNetwork& network) {
    AnimNode* source = network.GetNodeInstance(network.GetDef()->ResolveInstanceId(m_pDef->Payload<AnimSingleFrameDef>()->m_nSourceNodeId));
    if (source != nullptr) {
        source->QueueTasks(network);
    } else {
        AnimNode::QueueTasks(network);
    }
}

// ---- registration ------------------------------------------------------------------------------

void AnimRegisterKitNodeTypes() {
    static const AnimGroupType s_Group;
    static const AnimControlParamType s_Float(kAnimTypeControlParamFloat, "ControlParamFloat", ANIM_VALUE_FLOAT);
    static const AnimControlParamType s_Vector3(kAnimTypeControlParamVector3, "ControlParamVector3", ANIM_VALUE_VECTOR3);
    static const AnimControlParamType s_Vector4(kAnimTypeControlParamVector4, "ControlParamVector4", ANIM_VALUE_VECTOR4);
    static const AnimStateMachineType s_StateMachine;
    static const AnimClipType s_Anim(kAnimTypeAnim, "Anim");
    static const AnimClipType s_AnimWithEvents(kAnimTypeAnimWithEvents, "AnimWithEvents");
    static const AnimBlend2Type s_Blend2(kAnimTypeBlend2, "Blend2");
    static const AnimBlend2Type s_Blend2MatchEvents(kAnimTypeBlend2MatchEvents, "Blend2MatchEvents");
    static const AnimSingleFrameType s_SingleFrame;
    static const AnimTransitType s_Transit(kAnimTypeTransit, "Transit");
    static const AnimTransitType s_TransitMatchEvents(kAnimTypeTransitMatchEvents, "TransitMatchEvents");
    static const AnimBlendTreeType s_BlendTree;
    const AnimNodeType* types[] = {&s_Group,   &s_Float,     &s_Vector3,       &s_Vector4,
                                   &s_StateMachine, &s_Anim, &s_AnimWithEvents, &s_Blend2,
                                   &s_Blend2MatchEvents, &s_SingleFrame, &s_Transit, &s_TransitMatchEvents,
                                   &s_BlendTree};
    for (const AnimNodeType* type : types) AnimRegisterNodeType(type);
}

void AnimRegisterKitConditionTypes() {
    static const AnimFalseType s_False;
    static const AnimOnRequestType s_OnRequest;
    static const AnimCrossedFractionType s_Crossed;
    static const AnimControlParamCompareType s_Greater(kAnimConditionControlParamFloatGreater, "ControlParamFloatGreater", true);
    static const AnimControlParamCompareType s_Less(kAnimConditionControlParamFloatLess, "ControlParamFloatLess", false);
    static const AnimControlParamRangeType s_Range;
    static const AnimEventTriggeredType s_Event;
    const AnimConditionType* types[] = {&s_False, &s_OnRequest, &s_Crossed, &s_Greater, &s_Less, &s_Range, &s_Event};
    for (const AnimConditionType* type : types) AnimRegisterConditionType(type);
}

} // namespace platform
