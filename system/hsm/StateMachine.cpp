#include "system/hsm/StateMachine.h"

namespace hsm {

StateMachine::StateMachine() : m_sName("none"_zs) {}

StateMachine::~StateMachine() { PopStates(0); }

void StateMachine::Initialize(const Transition& transition, const ZString& name) {
    if (GetStateCount() > 0) PopStates(0);
    m_Arena.SetMinimumChunkSize(StackArena::kDefaultMinimumChunkSize);
    m_InitialTransition = transition;
    m_sName = name;
    EnterStates(transition);
}

HSMStateBase* StateMachine::PushState(const Transition& transition) {
    HSMStateBase* state = transition.m_pFactory(this, transition.GetArgument(), &m_Arena);
    if (state != nullptr) state->OnEnter();
    return state;
}

bool StateMachine::EnterStates(const Transition& transition) {
    if (!transition.IsValid()) return false;
    HSMStateBase* state = PushState(transition);
    while (state != nullptr) {
        Transition inner;
        state->GetInitialTransition(inner);
        if (!inner.IsValid()) return true;
        state = PushState(inner);
    }
    return false;
}

void StateMachine::PopStates(uint32_t keep) {
    while (m_Arena.GetCount() > keep) {
        HSMStateBase* top = GetTopState();
        top->OnExit();
        top->~HSMStateBase();
        m_Arena.Pop();
    }
}

bool StateMachine::ProcessTransitions(float dt) {
    uint32_t transitions = 0;
    uint32_t prepared = 0; // states below this depth have had OnPreUpdate in this call
    for (;;) {
        bool taken = false;
        uint32_t depth = 0;
        for (StackArena::Iterator it = m_Arena.Bottom(); it.IsValid(); it.Advance(), ++depth) {
            HSMStateBase* state = static_cast<HSMStateBase*>(it.Get());
            if (depth >= prepared) {
                state->OnPreUpdate(dt);
                prepared = depth + 1;
            }
            Transition transition;
            state->GetTransition(transition, dt);
            if (!transition.IsValid()) continue;

            const uint32_t keep = transition.GetKind() == TRANSITION_SIBLING ? depth : depth + 1;
            prepared = keep;
            if (transitions >= kMaxTransitionsPerUpdate) return true; // the rest waits for the next update
            ++transitions;
            PopStates(keep);
            EnterStates(transition);
            taken = true;
            break; // ask again from the bottom
        }
        if (!taken) return transitions != 0;
    }
}

bool StateMachine::Update(float dt) {
    if (m_bBusy) return false;
    m_bBusy = true;
    const bool result = ProcessTransitions(dt);
    for (StackArena::Iterator it = m_Arena.Bottom(); it.IsValid(); it.Advance()) {
        static_cast<HSMStateBase*>(it.Get())->OnUpdate(dt);
    }
    m_bBusy = false;
    return result;
}

bool StateMachine::IsInState(int32_t stateId) const {
    for (StackArena::Iterator it = m_Arena.Bottom(); it.IsValid(); it.Advance()) {
        if (static_cast<HSMStateBase*>(it.Get())->GetStateId() == stateId) return true;
    }
    for (const StateMachine* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        if (child->IsInState(stateId)) return true;
    }
    return false;
}

HSMStateBase* StateMachine::GetState(uint32_t depth) const {
    uint32_t d = 0;
    for (StackArena::Iterator it = m_Arena.Bottom(); it.IsValid(); it.Advance(), ++d) {
        if (d == depth) return static_cast<HSMStateBase*>(it.Get());
    }
    return nullptr;
}

void StateMachine::AddChild(StateMachine* child) {
    if (child == nullptr || child == this) return;
    StateMachine** link = &m_pFirstChild;
    while (*link != nullptr) {
        if (*link == child) return; // already linked
        link = &(*link)->m_pNextSibling;
    }
    child->m_pNextSibling = nullptr;
    *link = child;
}

void StateMachine::RemoveChild(StateMachine* child) {
    for (StateMachine** link = &m_pFirstChild; *link != nullptr; link = &(*link)->m_pNextSibling) {
        if (*link == child) {
            *link = child->m_pNextSibling;
            child->m_pNextSibling = nullptr;
            return;
        }
    }
}

} // namespace hsm
