#pragma once
// A condition variable that waits on a RecursiveMutex, as the engine's condition variables wait
// on its critical sections.
//
// The waiting thread must hold the lock. The wait releases it completely, however deeply the
// thread holds it, and takes it back to the same depth before it returns. Waits may end without
// a wake (spuriously), so callers test their condition in a loop.
#include <pthread.h>

#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "platform/os/WaitTimeout.h"

namespace platform {

class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // Waits until woken. The caller holds `lock`.
    void Wait(RecursiveMutex& lock);

    // Waits until woken or until `milliseconds` have passed (kWaitForever: no limit). False when
    // the time ran out. The caller holds `lock`; it holds it again when this returns.
    bool WaitFor(RecursiveMutex& lock, uint32_t milliseconds);

    // Wakes one waiting thread, if any.
    void WakeOne();
    // Wakes every waiting thread.
    void WakeAll();

private:
    bool WaitUntil(RecursiveMutex& lock, const void* deadline);

    pthread_cond_t m_condition;
};

} // namespace platform
