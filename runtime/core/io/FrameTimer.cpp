#include "runtime/core/io/FrameTimer.h"

#include <cstring>

#include "platform/os/Clock.h"

namespace {

FrameTimer g_FrameTimer{};

void AddSample(FrameTimer::SSampleRing& ring, int64_t delta, double ticksPerMs) {
    ring.m_nLastDelta = delta;
    ring.m_fLastDeltaMs = static_cast<float>(static_cast<double>(delta) / ticksPerMs);
    ring.m_aSamples[ring.m_nNext] = delta;
    ring.m_nNext = (ring.m_nNext + 1) % FrameTimer::kRingSize;
    ring.m_nSum = FrameTimer::SumLast(ring, FrameTimer::kSumCount);
    ring.m_fSumMs = static_cast<float>(static_cast<double>(ring.m_nSum) / ticksPerMs);
}

} // namespace

FrameTimer& GetFrameTimer() { return g_FrameTimer; }

void FrameTimer::Reset() { Reset(platform::GetPerformanceCounter(), platform::GetPerformanceFrequency()); }

void FrameTimer::Reset(int64_t now, int64_t tickFrequency) {
    m_nTickFrequency = tickFrequency;
    m_nPollCount.store(0);
    m_nSlow.store(0);
    m_nSlowSince = 0;
    m_nLastSlowPoll = 0;
    m_nLastPollTime = now;
    m_nMarkerTime.store(now);
    memset(&m_FrameRing, 0, sizeof m_FrameRing);
    memset(&m_MarkerRing, 0, sizeof m_MarkerRing);
}

void FrameTimer::Poll() { PollAt(platform::GetPerformanceCounter()); }

void FrameTimer::SetMarker() { SetMarkerAt(platform::GetPerformanceCounter()); }

int64_t FrameTimer::SumLast(const SSampleRing& ring, uint32_t n) {
    if (n > kRingSize) n = kRingSize;
    int64_t sum = 0;
    uint32_t slot = ring.m_nNext;
    for (uint32_t i = 0; i < n; ++i) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        sum += ring.m_aSamples[slot];
    }
    return sum;
}

void FrameTimer::PollAt(int64_t now) {
    const double ticksPerMs = static_cast<double>(m_nTickFrequency) * 0.001;
    const uint64_t poll = m_nPollCount.fetch_add(1);
    const uint64_t number = poll + 1;

    const int64_t markerTime = m_nMarkerTime.load(std::memory_order_relaxed);
    const int64_t markerDelta = markerTime - m_nLastPollTime;
    AddSample(m_FrameRing, now - m_nLastPollTime, ticksPerMs);
    AddSample(m_MarkerRing, markerDelta, ticksPerMs);
    m_nLastPollTime = now;
    m_nMarkerTime.store(now, std::memory_order_relaxed);

    const int64_t enter = static_cast<int64_t>(kEnterSlowMs * ticksPerMs);
    const int64_t keep = static_cast<int64_t>(kKeepSlowMs * ticksPerMs);

    bool slowFrame = false;
    bool endSlow = false;
    if (m_nSlow.load(std::memory_order_relaxed) != 0) {
        uint64_t k = number - m_nSlowSince;
        if (k > kSumCount) k = kSumCount;
        if (k >= kMinSlowPolls) {
            endSlow = SumLast(m_MarkerRing, static_cast<uint32_t>(k)) <= static_cast<int64_t>(k) * keep &&
                      SumLast(m_MarkerRing, kSumCount) <= static_cast<int64_t>(kSumCount) * keep;
        }
    }
    if (markerDelta >= enter) slowFrame = true;

    if (slowFrame) {
        const int32_t was = m_nSlow.exchange(1, std::memory_order_acq_rel);
        m_nLastSlowPoll = poll;
        if (was == 0) m_nSlowSince = poll;
    } else if (endSlow) {
        const int32_t was = m_nSlow.exchange(0, std::memory_order_acq_rel);
        if (was != 0) m_nSlowSince = 0;
    }
}

int64_t MicrosecondsToTicks(int64_t microseconds) {
    static const int64_t s_nTicksPerMicrosecond = platform::GetPerformanceFrequency() / 1000000;
    return microseconds * s_nTicksPerMicrosecond;
}
