#pragma once
// The stack switch that fibers share: a context that runs a function on a stack of its own and
// switches back and forth with the thread (or fiber) that switched to it, through Boost.Context's
// fcontext. The job queue runs job invocations on such contexts (JqFibers.cpp); the AI's behaviour
// fibers run behaviour bodies on them.
//
// A context is made on a stack (FiberMake) and started by the first FiberSwitchIn, which calls the
// entry with its argument on the new stack. Inside, FiberSwitchOut returns to whoever switched in
// last (each switch in records where it came from, so fibers may switch into other fibers), and
// resumes when the next FiberSwitchIn arrives. When the entry returns, the context switches out for
// good with the entry's result; it is never resumed again, and the stack may be reused by making a
// new context on it.
//
// The switches are announced to the thread and address sanitizers when the build uses them, so
// that they follow the stacks. The floating-point control state is kept across each switch.
#include <cstddef>
#include <cstdint>

// The entry of a context: runs on the context's stack; its result is the value of the last switch
// out.
using FiberEntry = void* (*)(void* argument);

struct SFiberContext {
    void* m_pContext = nullptr;   // the suspended context (null until made)
    void* m_pHost = nullptr;      // where the next switch out goes
    FiberEntry m_pEntry = nullptr;
    void* m_pArgument = nullptr;
#if defined(__SANITIZE_THREAD__)
    void* m_pTsanFiber = nullptr; // the sanitizer's fiber of this context, made on first use
    void* m_pTsanHost = nullptr;
#endif
#if defined(__SANITIZE_ADDRESS__)
    const void* m_pHostStackBottom = nullptr;
    size_t m_nHostStackSize = 0;
#endif
};

// Makes a fresh context on the stack [bottom, bottom + size) (it grows down from bottom + size)
// that runs entry(argument) when it is first switched in. A context made before on the same record
// is forgotten (it must not be suspended inside a call it needs to finish).
void FiberMake(SFiberContext& context, void* stackBottom, size_t stackSize, FiberEntry entry, void* argument);

// From outside the context: runs it until it switches out and returns the value it switched out
// with (the entry's result when it ended). stackBottom and stackSize are the context's stack as
// made. The first switch in starts the entry, which takes its argument instead of value.
void* FiberSwitchIn(SFiberContext& context, void* stackBottom, size_t stackSize, void* value);

// From inside the context: back to whoever switched in last, who receives value; returns the value
// of the next FiberSwitchIn.
void* FiberSwitchOut(SFiberContext& context, void* value);

// Frees what the sanitizers keep for the context; the record may be made again afterwards.
void FiberRelease(SFiberContext& context);
