#pragma once
// hsm::ZHSMTimedState: a second base of states that give up after a while. The state arms its
// deadline when it is entered (SetTimeout or StartTimer) and calls CheckTimeout from its
// OnUpdate; OnTimeout runs once, on the first check after the deadline has passed.
//
// Times are 100-nanosecond ticks of the monotonic clock (platform/os/Clock.h), so changes of the
// wall clock or of the time zone neither stretch nor cut a time-out. Tests may replace the clock
// with SetTimedStateClock.
#include <cstdint>

namespace hsm {

// 100-nanosecond ticks per second.
inline constexpr int64_t kTimedStateTicksPerSecond = 10000000;

using TimedStateClock = int64_t (*)();

// Installs the clock that timed states read (null restores the monotonic clock); returns the one
// it replaces (null for the monotonic clock).
TimedStateClock SetTimedStateClock(TimedStateClock clock);

class ZHSMTimedState {
public:
    ZHSMTimedState() = default;
    virtual ~ZHSMTimedState() = default;

    // Called once when the deadline has passed; now is the current time in ticks.
    virtual void OnTimeout(int64_t now) = 0;

    // Deadline = now + seconds (truncated to ticks). The fired flag is left as it is.
    void SetTimeout(float seconds);
    void StartTimer(float seconds) { SetTimeout(seconds); }
    // For states that compute their deadline themselves (in ticks of Now()).
    void SetDeadline(int64_t deadline) { m_nDeadline = deadline; }

    // When not fired yet and the deadline lies before now: sets the fired flag and calls
    // OnTimeout (now).
    void CheckTimeout();

    // Clears the fired flag so that the timer may fire again after a new SetTimeout.
    void ResetTimeout() { m_bFired = false; }

    bool HasTimedOut() const { return m_bFired; }
    int64_t GetDeadline() const { return m_nDeadline; }

    // The current time of the timed states' clock, in ticks.
    static int64_t Now();

protected:
    int64_t m_nDeadline = 0;
    bool m_bFired = false;
};

} // namespace hsm
