#include "platform/anim/AnimEvents.h"

#include <algorithm>
#include <cmath>

namespace platform {

uint32_t AnimFindEventsInWindow(const AnimEventTrackInfo& track, int32_t trackIndex, float from, float delta, bool looping,
                                AnimEvent* out, uint32_t capacity) {
    if (!std::isfinite(from) || !std::isfinite(delta) || !(delta > 0.0f) || track.m_pEvents == nullptr) return 0;
    const float to = from + delta;
    const bool whole = looping && delta >= 1.0f;
    const bool wraps = looping && to > 1.0f;
    uint32_t found = 0;
    for (uint32_t e = 0; e < track.m_nEventCount; ++e) {
        const AnimEventInfo& info = track.GetEvent(e);
        const float f = info.m_fStartFraction;
        if (!std::isfinite(f)) continue;
        const bool hit = whole || (f > from && f <= to) || (wraps && f <= to - 1.0f);
        if (!hit) continue;
        if (out != nullptr && found < capacity) {
            out[found] = AnimEvent{track.m_pName, info.m_nUserData, f, 1.0f, trackIndex, -1};
        }
        ++found;
    }
    return found;
}

uint32_t AnimFindSourceEventsInWindow(const AnimSource& source, float from, float delta, bool looping, AnimEvent* out,
                                      uint32_t capacity) {
    uint32_t total = 0;
    const uint32_t tracks = source.GetEventTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        AnimEventTrackInfo track;
        if (!source.GetEventTrack(t, &track)) continue;
        const uint32_t room = out != nullptr && total < capacity ? capacity - total : 0;
        total += AnimFindEventsInWindow(track, int32_t(t), from, delta, looping, out != nullptr ? out + std::min(total, capacity) : nullptr,
                                        room);
    }
    return total;
}

void AnimSyncEventTrack::Clear() {
    m_nStartEvent = 0;
    m_nEventCount = 0;
    for (AnimSyncEvent& e : m_aEvents) e = AnimSyncEvent{0.0f, 0.0f, 0};
}

void AnimSyncEventTrack::SetupDefault() {
    Clear();
    m_nEventCount = 1;
    m_aEvents[0] = AnimSyncEvent{0.0f, 1.0f, 0};
}

void AnimSyncEventTrack::Setup(const AnimEventTrackInfo& track, float startFraction, float duration, bool looping) {
    Clear();
    if (!std::isfinite(startFraction) || !std::isfinite(duration) || !(duration > 0.0f)) {
        SetupDefault();
        return;
    }
    uint32_t n = 0;
    for (uint32_t e = 0; e < track.m_nEventCount && track.m_pEvents != nullptr && n < kMaxEvents; ++e) {
        const AnimEventInfo& info = track.GetEvent(e);
        const float f = (info.m_fStartFraction - startFraction) / duration;
        if (!std::isfinite(f) || f < 0.0f || f >= 1.0f) continue;
        m_aEvents[n++] = AnimSyncEvent{f, 0.0f, info.m_nUserData};
    }
    if (n == 0) {
        SetupDefault();
        return;
    }
    std::stable_sort(m_aEvents, m_aEvents + n, [](const AnimSyncEvent& a, const AnimSyncEvent& b) { return a.m_fStart < b.m_fStart; });
    for (uint32_t i = 0; i + 1 < n; ++i) m_aEvents[i].m_fDuration = m_aEvents[i + 1].m_fStart - m_aEvents[i].m_fStart;
    m_aEvents[n - 1].m_fDuration = (looping ? 1.0f + m_aEvents[0].m_fStart : 1.0f) - m_aEvents[n - 1].m_fStart;
    m_nEventCount = n;
}

} // namespace platform
