#pragma once
// The states of the hierarchical state machines and the transitions between them.
//
// A transition (24 bytes) names the state to create: its factory (null = no transition), an
// argument word whose two low bits give the kind (1 inner: the new state goes below the state
// that asked; 2 sibling: the new state replaces it; 0, used by a machine's initial transition,
// behaves as inner) and the new state's 32-bit state id. The factory gets the machine, the
// argument with the kind bits cleared (a context pointer or any word whose low two bits are
// free) and the machine's arena, and constructs the state in the arena.
//
// States derive from hsm::HSMStateBase (or hsm::SimpleHSMStateBase<Context>, which reads the
// argument as a Context*), declare their id as `static constexpr uint32_t kStateId` and a
// constructor (StateMachine*, uintptr_t argument), and are reached through
// hsm::TransitionFactory<State>:
//
//   class ZIdle : public hsm::SimpleHSMStateBase<ZLobby> {
//   public:
//       static constexpr uint32_t kStateId = 0x0478B697;
//       using SimpleHSMStateBase::SimpleHSMStateBase;
//       void GetTransition(hsm::Transition& out, float) override {
//           if (GetContext()->m_bStart) out = hsm::TransitionFactory<ZSearching>::Sibling(GetContextWord());
//       }
//       int32_t GetStateId() override { return int32_t(kStateId); }
//   };
//
// State objects live in the machine's StackArena (8-byte alignment at most); the machine calls
// their destructor when it leaves them and never frees them one by one.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "system/hsm/StackArena.h"

namespace hsm {

class StateMachine;
class HSMStateBase;

using StateFactory = HSMStateBase* (*)(StateMachine* machine, uintptr_t argument, StackArena* arena);

enum ETransitionKind : uint32_t {
    TRANSITION_INITIAL = 0, // a machine's initial transition; behaves as inner
    TRANSITION_INNER = 1,
    TRANSITION_SIBLING = 2,
};
inline constexpr uintptr_t kTransitionKindMask = 3;

struct Transition {
    StateFactory m_pFactory = nullptr;
    uintptr_t m_nArgument = 0; // argument word | kind
    uint32_t m_nStateId = 0;

    bool IsValid() const { return m_pFactory != nullptr; }
    uint32_t GetKind() const { return uint32_t(m_nArgument & kTransitionKindMask); }
    uintptr_t GetArgument() const { return m_nArgument & ~kTransitionKindMask; }
    void Clear() { *this = Transition(); }
};
static_assert(sizeof(Transition) == 24 && offsetof(Transition, m_nArgument) == 8 &&
              offsetof(Transition, m_nStateId) == 16);

class HSMStateBase {
public:
    HSMStateBase(StateMachine* machine, uintptr_t argument) : m_pMachine(machine), m_nArgument(argument) {}
    HSMStateBase(const HSMStateBase&) = delete;
    HSMStateBase& operator=(const HSMStateBase&) = delete;

    // Destroyed without freeing: the machine's arena owns the memory.
    virtual ~HSMStateBase() = default;
    virtual void OnEnter() {}
    virtual void OnExit() {}
    // Once per machine update before the state is first asked for a transition in that update.
    virtual void OnPreUpdate(float dt) { (void)dt; }
    // The inner state to enter right after this one; none by default.
    virtual void GetInitialTransition(Transition& out) { out.Clear(); }
    // A transition the state wants now; none by default.
    virtual void GetTransition(Transition& out, float dt) {
        (void)dt;
        out.Clear();
    }
    virtual void OnUpdate(float dt) { (void)dt; }
    // The state's fixed id, -1 for the base.
    virtual int32_t GetStateId() { return -1; }

    StateMachine* GetMachine() const { return m_pMachine; }
    // The argument the state was created with (kind bits cleared).
    uintptr_t GetContextWord() const { return m_nArgument; }

protected:
    StateMachine* m_pMachine;
    uintptr_t m_nArgument;
    uint32_t m_nReserved = 0;
};

// A state whose argument is a pointer to its context.
template <typename Context>
class SimpleHSMStateBase : public HSMStateBase {
public:
    SimpleHSMStateBase(StateMachine* machine, uintptr_t argument)
        : HSMStateBase(machine, argument), m_pContext(reinterpret_cast<Context*>(argument)) {}

    Context* GetContext() const { return m_pContext; }

protected:
    Context* m_pContext;
};

namespace hsm_detail {
template <typename State>
constexpr uint32_t StateIdOf() {
    if constexpr (requires { State::kStateId; }) {
        return uint32_t(State::kStateId);
    } else {
        return 0;
    }
}
} // namespace hsm_detail

// The transitions into State. The argument's two low bits must be clear.
template <typename State>
struct TransitionFactory {
    static_assert(std::is_base_of_v<HSMStateBase, State>, "states derive from hsm::HSMStateBase");
    static_assert(alignof(State) <= 8, "the state arena aligns blocks to 8 bytes");

    static constexpr uint32_t kStateId = hsm_detail::StateIdOf<State>();

    // Constructs the state on top of the arena; null when the arena has no room.
    static HSMStateBase* Create(StateMachine* machine, uintptr_t argument, StackArena* arena) {
        void* block = StackArena::Allocate(sizeof(State), arena);
        if (block == nullptr) return nullptr;
        return new (block) State(machine, argument);
    }

    static Transition Inner(uintptr_t argument = 0) {
        return Transition{&Create, (argument & ~kTransitionKindMask) | TRANSITION_INNER, kStateId};
    }
    static Transition Sibling(uintptr_t argument = 0) {
        return Transition{&Create, (argument & ~kTransitionKindMask) | TRANSITION_SIBLING, kStateId};
    }
    static Transition Initial(uintptr_t argument = 0) {
        return Transition{&Create, argument & ~kTransitionKindMask, kStateId};
    }
    template <typename Context>
    static Transition Inner(Context* context) {
        return Inner(reinterpret_cast<uintptr_t>(context));
    }
    template <typename Context>
    static Transition Sibling(Context* context) {
        return Sibling(reinterpret_cast<uintptr_t>(context));
    }
    template <typename Context>
    static Transition Initial(Context* context) {
        return Initial(reinterpret_cast<uintptr_t>(context));
    }
};

} // namespace hsm
