#pragma once
// Events: a flag that threads wait for.
//
// An auto-reset event lets exactly one waiter through per Set and is unset again by that waiter;
// when nobody waits, it stays set until the next waiter arrives. A manual-reset event stays set
// until Reset and lets every waiter through; a Set releases every thread that was waiting at
// that moment, even when Reset follows at once.
#include <pthread.h>

#include <cstdint>

#include "platform/os/WaitTimeout.h"

namespace platform {

enum class EventReset {
    Auto,
    Manual,
};

class Event {
public:
    explicit Event(EventReset reset, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();

    // Waits until the event is set (an auto-reset event is unset again by this wait).
    void Wait();
    // As Wait, giving up after `milliseconds` (kWaitForever: no limit). False on time-out.
    bool WaitFor(uint32_t milliseconds);

    // Whether the event is set now, without waiting and without unsetting it.
    bool IsSet() const;

    EventReset GetReset() const { return m_reset; }

    // How many threads are blocked in Wait or WaitFor right now (for diagnostics and tests).
    uint32_t GetWaiterCount() const;

private:
    mutable pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    const EventReset m_reset;
    bool m_set;
    uint32_t m_waiters = 0;
    // Counts the Sets of a manual-reset event, so that a waiter sees a Set that was undone by a
    // Reset before the waiter woke up.
    uint64_t m_generation = 0;
};

} // namespace platform
