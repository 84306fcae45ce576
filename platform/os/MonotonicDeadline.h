#pragma once
// Internal helper of the waits in this folder: absolute CLOCK_MONOTONIC deadlines for
// pthread_cond_timedwait on condition variables set to that clock. Not part of the public API.
#include <pthread.h>
#include <time.h>

#include <cstdint>

namespace platform::detail {

inline timespec MonotonicDeadlineAfter(uint32_t milliseconds) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t nanoseconds = now.tv_nsec + static_cast<int64_t>(milliseconds % 1000) * 1000000;
    timespec deadline;
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(milliseconds / 1000) +
                      static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return deadline;
}

// Initialises a condition variable whose timed waits measure against CLOCK_MONOTONIC, so that
// changes of the wall clock neither stretch nor cut a time-out.
inline void InitMonotonicCondition(pthread_cond_t* condition) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(condition, &attr);
    pthread_condattr_destroy(&attr);
}

} // namespace platform::detail
