#include "system/hsm/ZHSMTimedState.h"

#include <atomic>
#include <cstdint>

#include "platform/os/Clock.h"

namespace hsm {

namespace {

std::atomic<TimedStateClock> g_pClock{nullptr};

int64_t MonotonicTicks() {
    static_assert(platform::kPerformanceFrequency % kTimedStateTicksPerSecond == 0);
    return platform::GetPerformanceCounter() / (platform::kPerformanceFrequency / kTimedStateTicksPerSecond);
}

} // namespace

TimedStateClock SetTimedStateClock(TimedStateClock clock) { return g_pClock.exchange(clock); }

int64_t ZHSMTimedState::Now() {
    const TimedStateClock clock = g_pClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : MonotonicTicks();
}

void ZHSMTimedState::SetTimeout(float seconds) {
    const int64_t now = Now();
    double ticks = double(seconds) * double(kTimedStateTicksPerSecond);
    // Out-of-range or not-a-number durations saturate instead of converting to a wild integer.
    const double room = double(INT64_MAX - now);
    if (!(ticks > -4.0e18)) ticks = 0.0; // not a number, or far in the past: now
    if (ticks >= room) {
        m_nDeadline = INT64_MAX;
        return;
    }
    m_nDeadline = now + int64_t(ticks);
}

void ZHSMTimedState::CheckTimeout() {
    if (m_bFired) return;
    const int64_t now = Now();
    if (m_nDeadline < now) {
        m_bFired = true;
        OnTimeout(now);
    }
}

} // namespace hsm
