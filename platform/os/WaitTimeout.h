#pragma once
// Time-outs of the blocking waits of this layer (events, semaphores, condition variables,
// threads), in milliseconds.
#include <cstdint>

namespace platform {

// A time-out that never expires: the wait returns only when its object is signalled.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

} // namespace platform
