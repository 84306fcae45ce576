#pragma once
// Event searches over a clip's event tracks, and sync event tracks: the steps of a clip as a cycle
// of events that covers the whole clip.
#include <cstdint>

#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimSource.h"

namespace platform {

// The events of a track whose start lies in the window that begins after the position `from` and
// ends at `from + delta` (clip fractions, both ends taken as they come): from < start <= from +
// delta. With looping, a window that passes 1 goes on from 0 (start > from or start <= from +
// delta - 1), and a window of a whole cycle or more holds every event. A delta of 0 or less, or a
// value that is not finite, finds nothing. Found events are written to out (at most capacity;
// null only counts) with the track's name, the event's user data and start, the weight 1, the
// track index and node id -1. Returns the number found (also those beyond capacity).
uint32_t AnimFindEventsInWindow(const AnimEventTrackInfo& track, int32_t trackIndex, float from, float delta, bool looping,
                                AnimEvent* out, uint32_t capacity);

// The same over every event track of a source; the events of later tracks follow those of earlier
// ones.
uint32_t AnimFindSourceEventsInWindow(const AnimSource& source, float from, float delta, bool looping, AnimEvent* out,
                                      uint32_t capacity);

// One event of a sync event track: start and duration as fractions of the clip, and the user data.
struct AnimSyncEvent {
    float m_fStart;
    float m_fDuration;
    uint64_t m_nUserData;
};
static_assert(sizeof(AnimSyncEvent) == 16);

// A sync event track: up to 64 events sorted by start, each lasting until the next one starts (the
// last one until the first one of the next cycle), so that together they cover the clip once.
// Event i of the track, counted from its start event s, is stored entry (i + s) modulo the count.
struct AnimSyncEventTrack {
    static constexpr uint32_t kMaxEvents = 64;

    uint32_t m_nStartEvent;
    uint32_t m_nEventCount;
    AnimSyncEvent m_aEvents[kMaxEvents];

    // No events, start event 0.
    void Clear();
    // The events of a track, in start order, within [start fraction, start fraction + duration);
    // starts are taken relative to the window as fractions of it, the events beyond the 64th are
    // dropped. A track without events in the window gives one event at 0 with the user data 0 (the
    // "DefaultEventTrack" of a clip without sync track). Each event lasts until the next starts;
    // with looping the last lasts until the first one's start one cycle on, else until the window
    // ends. Start event 0.
    void Setup(const AnimEventTrackInfo& track, float startFraction, float duration, bool looping);
    // One event at 0 lasting the whole clip, with the user data 0.
    void SetupDefault();
    // Event i counted from the start event (i below the count).
    const AnimSyncEvent& GetEvent(uint32_t i) const { return m_aEvents[(i + m_nStartEvent) % m_nEventCount]; }
};

// The name the default sync track goes by.
inline constexpr const char* kAnimDefaultEventTrackName = "DefaultEventTrack";

} // namespace platform
