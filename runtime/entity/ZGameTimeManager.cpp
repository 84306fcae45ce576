#include "runtime/entity/ZGameTimeManager.h"

#include <algorithm>

#include "platform/os/Clock.h"

ZGameTimeManager::ZGameTimeManager() {
    m_nCounterFrequency = platform::GetPerformanceFrequency();
    Reset();
}

void ZGameTimeManager::Reset() {
    m_nLastCounter = 0;
    m_nGameTime = 0;
    m_nPreviousGameTime = 0;
    m_nGameTimeDelta = 0;
    m_nRealTime = 0;
    m_nPreviousRealTime = 0;
    m_nRealTimeDelta = 0;
    m_fTimeScale = 1.0f;
    m_fTimeMultiplier = 1.0f;
    m_nFrameCounter = 0;
}

bool ZGameTimeManager::TryAdvance(int64_t counter) {
    if (m_nCounterFrequency <= 0) m_nCounterFrequency = platform::GetPerformanceFrequency();
    if (m_nLastCounter == 0) m_nLastCounter = counter;
    const int64_t elapsed = std::clamp<int64_t>(counter - m_nLastCounter, 0, m_nCounterFrequency / 10);
    const int64_t delta = elapsed * kTicksPerSecond / m_nCounterFrequency;
    if (delta <= kMinimumStepTicks) return false;

    m_nPreviousRealTime = m_nRealTime;
    m_nRealTime += delta;
    m_nRealTimeDelta = delta;
    m_nPreviousGameTime = m_nGameTime;
    if (m_bPaused) {
        m_nGameTimeDelta = 0;
    } else {
        const float factor = m_bScalingEnabled ? m_fTimeMultiplier * m_fTimeScale : 1.0f;
        // The fixed-point factor is truncated toward zero; the shift is arithmetic.
        const int64_t step = (delta * int64_t(factor * float(kTicksPerSecond))) >> 20;
        m_nGameTimeDelta = step;
        m_nGameTime += step;
    }
    ++m_nFrameCounter;
    m_nLastCounter = counter;
    return true;
}

void ZGameTimeManager::AdvanceGameClock() {
    while (!TryAdvance(platform::GetPerformanceCounter())) {
    }
}

SGameUpdateEvent ZGameTimeManager::GetFrameUpdateEvent() const {
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = m_nGameTimeDelta;
    event.m_nGameTime = m_nGameTime;
    event.m_nPreviousGameTime = m_nPreviousGameTime;
    event.m_nRealTimeDelta = m_nRealTimeDelta;
    event.m_nRealTime = m_nRealTime;
    event.m_nPreviousRealTime = m_nPreviousRealTime;
    event.m_fTimeScale = m_bScalingEnabled ? m_fTimeScale : 1.0f;
    return event;
}

SGameUpdateEvent ZGameTimeManager::GetFixedStepUpdateEvent(int64_t fixedStep) const {
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = fixedStep;
    event.m_nGameTime = m_nGameTime;
    event.m_nPreviousGameTime = m_nGameTime - fixedStep;
    event.m_nRealTimeDelta = fixedStep;
    event.m_nRealTime = m_nRealTime;
    event.m_nPreviousRealTime = m_nRealTime - fixedStep;
    event.m_fTimeScale = 1.0f;
    return event;
}
