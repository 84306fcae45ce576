#pragma once
// ZFiber: a cooperative fiber with its own 64 KiB stack that runs an NPC behaviour body as
// straight-line code waiting for game time to pass. The AI update resumes it when its wake-up time
// has come; inside the body, Wait records a new wake-up time and switches back; IsCancelling tells
// the body to leave its loops.
//
// States: created (0) -> first Resume -> running (1) -> the body returns -> finished (3, stack
// freed). Cancelling (2): the owner marks a running fiber and resumes it once; every wait in the
// body then returns at once and the body runs to its end. Resuming a finished fiber whose wake time
// has passed runs its body again from the start on a new stack.
//
// The stack comes from the default allocator at the first resume and goes as soon as the body
// returns. Its lowest 16 bytes hold an overflow mark (0xEF bytes) below the usable stack; each
// switch into and out of the fiber checks it and ends the program with a message when it has been
// overwritten, instead of running on with a corrupted heap.
//
// A fiber that is destroyed while suspended is cancelled and run to its end first, so that the
// objects on its stack are destroyed properly (their destructors free memory and references).
//
// Main thread only: the current-fiber slots are process-wide. A fiber may resume another one from
// its body (the second slot); each switch out returns to where that fiber was last resumed.
#include <cstdint>

#include "runtime/core/jobs/FiberContext.h"
#include "system/shared/ZGameTime.h"

// An empty base with a virtual destructor and no data.
class ZVTablePaddingRemover {
public:
    virtual ~ZVTablePaddingRemover() = default;
};

class ZFiber : public ZVTablePaddingRemover {
public:
    enum EState : int32_t { STATE_CREATED = 0, STATE_RUNNING = 1, STATE_CANCELLING = 2, STATE_FINISHED = 3 };
    using Function = void (*)(void* argument);

    static constexpr uint32_t kStackSize = 65536;
    static constexpr uint32_t kOverflowMarkSize = 16;
    static constexpr uint64_t kOverflowMark = 0xEFEFEFEFEFEFEFEFull;
    // The values a fiber switches out with.
    static constexpr uintptr_t kSwitchWaiting = 1;
    static constexpr uintptr_t kSwitchReturned = 2;

    ZFiber(Function function, void* argument) : m_pArgument(argument), m_pFunction(function) {}
    // A suspended fiber is cancelled and run to its end; then its stack is freed.
    ~ZFiber() override;
    ZFiber(const ZFiber&) = delete;
    ZFiber& operator=(const ZFiber&) = delete;

    // Runs the fiber until it waits or its body returns, unless now is before its wake time (and it
    // is not cancelling). True when the body has finished (now or already); false while it waits,
    // when it did not run, or when no stack could be had.
    bool Resume(const ZGameTime& now);
    // From a fiber body: suspends the current fiber until a Resume at or after now + seconds (the
    // ticks truncated towards zero). Returns at once outside any fiber or while the fiber is
    // cancelling.
    static void Wait(const ZGameTime& now, float seconds);
    // True when there is a current fiber and it is cancelling.
    static bool IsCancelling();
    // The fiber whose body runs now (the second slot first), or null.
    static ZFiber* GetCurrent();

    // The owners' cancellation: a running fiber is marked cancelling and resumed once (from its own
    // body it is only marked; its waits return at once from then on); a fiber in another state is
    // marked finished.
    void Cancel(const ZGameTime& now);

    int32_t GetState() const { return m_nState; }
    int64_t GetWakeTime() const { return m_nWakeTime; }
    bool HasStack() const { return m_pStack != nullptr; }
    // Whether the overflow mark below the stack is intact (true without a stack).
    bool IsOverflowMarkIntact() const;

    // ---- members, in this order ----
    int64_t m_nWakeTime = 0;
    int32_t m_nState = STATE_CREATED;
    void* m_pArgument;
    Function m_pFunction;
    uint8_t* m_pStack = nullptr; // kStackSize bytes, or null
    SFiberContext m_Context;

private:
    static void* Run(void* fiber);
    void CheckOverflowMark() const;
    void FreeStack();
};
