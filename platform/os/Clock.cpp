#include "platform/os/Clock.h"

#include <time.h>

namespace platform {

int64_t GetPerformanceCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec;
}

int64_t GetPerformanceFrequency() { return kPerformanceFrequency; }

} // namespace platform
