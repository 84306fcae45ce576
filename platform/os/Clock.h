#pragma once
// The performance counter: a monotonic clock in nanoseconds, unaffected by changes of the wall
// clock. Its frequency is fixed at 1e9 ticks per second.
#include <cstdint>

namespace platform {

inline constexpr int64_t kPerformanceFrequency = 1000000000;

// Nanoseconds since an arbitrary fixed point (the system's boot); never decreases.
int64_t GetPerformanceCounter();

// Ticks of GetPerformanceCounter per second: kPerformanceFrequency.
int64_t GetPerformanceFrequency();

} // namespace platform
