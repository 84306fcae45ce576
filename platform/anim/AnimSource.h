#pragma once
// Animation sources: what the clip nodes sample. A source is a record whose first word points at
// its type, a table of operations that the host supplies for each kind of source it stores.
#include <cstdint>

#include "platform/anim/AnimMath.h"

namespace platform {

struct AnimTransformBuffer;
struct AnimSource;

// One event of a track: start and duration as fractions of the clip, and its user data.
struct AnimEventInfo {
    float m_fStartFraction;
    float m_fDurationFraction;
    uint64_t m_nUserData;
};
static_assert(sizeof(AnimEventInfo) == 16);

// One event track: its name and events (each event record begins with an AnimEventInfo; records
// are m_nStride bytes apart).
struct AnimEventTrackInfo {
    const char* m_pName;
    uint32_t m_nEventCount;
    uint32_t m_nStride;
    const uint8_t* m_pEvents;

    const AnimEventInfo& GetEvent(uint32_t i) const {
        return *reinterpret_cast<const AnimEventInfo*>(m_pEvents + size_t(i) * m_nStride);
    }
};

struct AnimSourceType {
    // Duration in seconds (above 0 for a usable source).
    float (*m_pGetDuration)(const AnimSource* source);
    // Writes the transforms of the rig channels the source animates at `time` seconds (clamped to
    // the clip) into the buffer and sets their weights to 1; other channels are left as they are.
    void (*m_pSample)(const AnimSource* source, float time, AnimTransformBuffer* out);
    // The trajectory (root motion) transform at `time` seconds; false when the source has none.
    bool (*m_pSampleTrajectory)(const AnimSource* source, float time, AnimTransform* out);
    uint32_t (*m_pGetEventTrackCount)(const AnimSource* source);
    // False when the track does not exist.
    bool (*m_pGetEventTrack)(const AnimSource* source, uint32_t track, AnimEventTrackInfo* out);
    // The index of the track that serves as sync track, -1 for none.
    int32_t (*m_pGetSyncTrack)(const AnimSource* source);
    // Whether the source animates the rig channel.
    bool (*m_pHasChannel)(const AnimSource* source, uint32_t rigChannel);
};

struct AnimSource {
    const AnimSourceType* m_pType;

    float GetDuration() const { return m_pType->m_pGetDuration(this); }
    void Sample(float time, AnimTransformBuffer* out) const { m_pType->m_pSample(this, time, out); }
    bool SampleTrajectory(float time, AnimTransform* out) const { return m_pType->m_pSampleTrajectory(this, time, out); }
    uint32_t GetEventTrackCount() const { return m_pType->m_pGetEventTrackCount(this); }
    bool GetEventTrack(uint32_t track, AnimEventTrackInfo* out) const { return m_pType->m_pGetEventTrack(this, track, out); }
    int32_t GetSyncTrack() const { return m_pType->m_pGetSyncTrack(this); }
    bool HasChannel(uint32_t rigChannel) const { return m_pType->m_pHasChannel(this, rigChannel); }
};

// The transform from the trajectory at time a to the trajectory at time b, in a's frame
// (identity without a trajectory).
AnimTransform AnimSourceTrajectoryDelta(const AnimSource* source, float a, float b);

} // namespace platform
