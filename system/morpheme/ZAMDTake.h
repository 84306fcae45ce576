#pragma once
// The animation metadata of a clip ("ATMD" resources): event tracks with their events, custom data
// and the index of the track that serves as sync track. Reflected types, read from BIN1 data.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

struct ZAMDEvent {
    int32_t m_nEventID = -1;
    float m_fStartFraction = 0.0f;  // start as a fraction of the clip
    float m_fDuration = 0.0f;       // length as a fraction of the clip
    ZVariant m_customData;

    bool operator==(const ZAMDEvent& other) const {
        return m_nEventID == other.m_nEventID && m_fStartFraction == other.m_fStartFraction &&
               m_fDuration == other.m_fDuration && m_customData == other.m_customData;
    }
};

struct ZAMDEventTrack {
    ZString m_sName;
    TArray<ZAMDEvent> m_events;

    bool operator==(const ZAMDEventTrack& other) const { return m_sName == other.m_sName && m_events == other.m_events; }
};

struct ZAMDTake {
    TArray<ZAMDEventTrack> m_eventTracks;
    ZVariant m_customData;
    int32_t m_nSyncTrackIndex = -1;  // the track that serves as sync track; -1 for none
};

static_assert(sizeof(ZAMDEvent) == 32 && offsetof(ZAMDEvent, m_fStartFraction) == 4 && offsetof(ZAMDEvent, m_fDuration) == 8 &&
              offsetof(ZAMDEvent, m_customData) == 16);
static_assert(sizeof(ZAMDEventTrack) == 40 && offsetof(ZAMDEventTrack, m_events) == 16);
static_assert(offsetof(ZAMDTake, m_customData) == 24 && offsetof(ZAMDTake, m_nSyncTrackIndex) == 40);

// Registers ZAMDEvent, ZAMDEventTrack, ZAMDTake and their array types with the type registry
// (once; later calls do nothing).
void RegisterAnimationMetadataTypes();
