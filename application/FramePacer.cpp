#include "application/FramePacer.h"

void SFramePacer::SetFrameRate(int32_t framesPerSecond, int64_t counterFrequency) {
    if (framesPerSecond < 1 || framesPerSecond > 1000) framesPerSecond = kDefaultPacedFrameRate;
    m_nPeriod = counterFrequency > 0 ? counterFrequency / framesPerSecond : 0;
}

int64_t SFramePacer::TakeWait(int64_t now) {
    if (m_nPeriod <= 0) return 0;
    if (m_nNextDue == 0 || now - m_nNextDue >= m_nPeriod) {
        // The first frame, or one more than a period late: it runs now and the schedule restarts.
        m_nNextDue = now + m_nPeriod;
        return 0;
    }
    const int64_t wait = m_nNextDue > now ? m_nNextDue - now : 0;
    m_nNextDue += m_nPeriod;
    return wait;
}

uint32_t WaitInMilliseconds(int64_t ticks, int64_t counterFrequency) {
    if (ticks <= 0 || counterFrequency <= 0) return 0;
    if (ticks >= counterFrequency) return 1000;
    const int64_t milliseconds = (ticks * 1000 + counterFrequency - 1) / counterFrequency;
    return milliseconds > 1000 ? 1000u : uint32_t(milliseconds);
}
