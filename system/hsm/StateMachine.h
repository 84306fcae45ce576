#pragma once
// hsm::StateMachine: owns and runs a stack of nested states (HSMStateBase.h) that lives in its
// StackArena. The state at depth 0 is the outermost; each state above it is an inner state of the
// one below.
//
// Update (dt), once per frame of the owner:
//   1. Transitions. The states are asked from the bottom up; before a state is first asked in
//      this update it gets OnPreUpdate (dt). The first state that answers a transition wins: a
//      sibling transition asked at depth d leaves that state and every state above it, an inner
//      transition leaves only the states above it. Leaving goes from the top down (OnExit, then
//      the destructor). The new state is created, entered (OnEnter) and asked for its initial
//      transition, and so on as long as inner states are asked for; then the states are asked
//      again from the bottom (the states that stayed do not get OnPreUpdate again).
//      A call takes at most kMaxTransitionsPerUpdate transitions (a ping-pong between states
//      stops there; the next Update goes on).
//   2. OnUpdate (dt) on every state from the bottom up.
//   It answers whether a transition was taken. An Update called from inside an Update of the
//   same machine does nothing and answers false.
//
// Machines may be linked into a tree (AddChild) so that IsInState searches the children too.
// Driven by one thread.
#include <cstdint>

#include "runtime/core/string/ZString.h"
#include "system/hsm/HSMStateBase.h"
#include "system/hsm/StackArena.h"

namespace hsm {

class StateMachine {
public:
    static constexpr uint32_t kMaxTransitionsPerUpdate = 500;

    StateMachine();
    // Leaves every state (OnExit, destructor) and frees the arena. A child is unlinked from
    // nothing: the owner removes its children first when they die earlier.
    ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // (Re)starts the machine: leaves every state of an earlier start, then creates the outermost
    // state with the transition and enters it and its initial inner states. An invalid
    // transition leaves the machine empty.
    void Initialize(const Transition& transition, const ZString& name);

    // One update; true when at least one transition was taken.
    bool Update(float dt);

    // True when a state of this machine or, depth first, of a child machine has the id.
    bool IsInState(int32_t stateId) const;

    // Creates the state of the transition on top of the stack and enters it, then its initial
    // inner states. False when the transition is empty or a state could not be created.
    bool EnterStates(const Transition& transition);

    // Leaves states from the top until keep states remain.
    void PopStates(uint32_t keep);

    // The transition step of Update (step 1 above).
    bool ProcessTransitions(float dt);

    // Links a machine as the last child of this one (a machine is the child of one parent at most);
    // RemoveChild unlinks it again.
    void AddChild(StateMachine* child);
    void RemoveChild(StateMachine* child);

    // Inspection.
    uint32_t GetStateCount() const { return m_Arena.GetCount(); }
    // The state at a depth (0 = outermost), or null.
    HSMStateBase* GetState(uint32_t depth) const;
    HSMStateBase* GetTopState() const { return static_cast<HSMStateBase*>(m_Arena.GetTop()); }
    const ZString& GetName() const { return m_sName; }
    const Transition& GetInitialTransition() const { return m_InitialTransition; }
    bool IsUpdating() const { return m_bBusy; }
    const StackArena& GetArena() const { return m_Arena; }
    StateMachine* GetFirstChild() const { return m_pFirstChild; }
    StateMachine* GetNextSibling() const { return m_pNextSibling; }

private:
    // Creates and enters one state; null when the factory gives none.
    HSMStateBase* PushState(const Transition& transition);

    StackArena m_Arena;
    Transition m_InitialTransition;
    StateMachine* m_pFirstChild = nullptr;
    StateMachine* m_pNextSibling = nullptr;
    ZString m_sName;
    bool m_bBusy = false;
};

} // namespace hsm
