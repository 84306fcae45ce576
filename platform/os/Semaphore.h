#pragma once
// A counting semaphore with a maximum count. Waiting takes one from the count, blocking while it
// is 0; releasing adds to it and wakes as many waiters. A release that would carry the count past
// its maximum fails and changes nothing.
#include <pthread.h>

#include <cstdint>

#include "platform/os/WaitTimeout.h"

namespace platform {

class Semaphore {
public:
    // The maximum is at least 1; the initial count is clamped to [0, maximum].
    Semaphore(int32_t initialCount, int32_t maximumCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds `count` (at least 1) to the count. False, with the count unchanged, when `count` is not
    // positive or the new count would exceed the maximum. `previousCount`, when not null,
    // receives the count before the call (also on failure).
    bool Release(int32_t count = 1, int32_t* previousCount = nullptr);

    // Takes one from the count, waiting while it is 0.
    void Wait();
    // As Wait, giving up after `milliseconds` (kWaitForever: no limit). False on time-out.
    bool WaitFor(uint32_t milliseconds);
    // Takes one from the count only when that needs no wait.
    bool TryWait() { return WaitFor(0); }

    int32_t GetMaximumCount() const { return m_maximum; }

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    int32_t m_count;
    const int32_t m_maximum;
};

} // namespace platform
