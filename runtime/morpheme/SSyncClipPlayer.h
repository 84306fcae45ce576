#pragma once
// The sync clip player: plays the clips of an animation library for one lightweight character and
// cross-fades from one clip to the next in step with the feet. It keeps two tracks, A and B, each
// playing one clip on its own sync track (the clip's steps), and a blended sync track whose events
// are the two tracks' steps blended by the cross-fade weight; time advances along the blended
// track, and both tracks follow it event by event, so two clips of different lengths and step
// counts stay on the same foot. The locomotion controller owns one player per character.
//
// A clip position is a fraction of the clip; a position on a sync track is (event index counted
// from the track's start event, fraction within the event). Trajectories are in the animation
// runtime's units until TrajectoryDelta hands the root motion out in metres.
#include <cstdint>

#include "platform/anim/AnimEvents.h"
#include "platform/anim/AnimMath.h"
#include "runtime/morpheme/LibraryClipRecords.h"

class ZAnimationLibrary;

struct SSyncClipTrack {
    platform::AnimSyncEventTrack m_SyncTrack;
    float m_fPreviousTime = 0.0f;     // previous fraction x clip duration
    float m_fPreviousFraction = 0.0f; // before the last step
    float m_fCurrentFraction = 0.0f;  // after it
    float m_fFractionDelta = 0.0f;    // the last step
    float m_fClipDuration = 0.0f;
    uint16_t m_nClip = 0xFFFF;        // its record in the library block, 0xFFFF none
    uint8_t m_nLooping = 1;           // 1: the fraction wraps past 1; 0: it stops at 1
    uint8_t m_nLooped = 0;            // the last step wrapped

    // Sync track cleared, no clip, looping, all positions 0.
    void Clear();
};

struct SBlendedSyncEvent {
    float m_fStart;
    float m_fDuration;
    uint64_t m_nUserData;
};

class SSyncClipPlayer {
public:
    SSyncClipPlayer() { InitPlayer(); }
    ~SSyncClipPlayer();
    SSyncClipPlayer(const SSyncClipPlayer&) = delete;
    SSyncClipPlayer& operator=(const SSyncClipPlayer&) = delete;

    // A fresh blended track with no events; both tracks cleared; blend bound 0, weight 0, target 1,
    // event 0, fraction -0, newest 0, looped 0.
    void InitPlayer();
    // Puts the library's default clip on every track without a clip; false when there is none.
    bool EnsureStarted(const SLibraryBlock& library);
    // Puts the clip on the track that is not the newest, starting on the step of the current foot,
    // and restarts the cross-fade from the old clip towards it.
    void SwitchClip(const SLibraryBlock& library, uint16_t clip, bool looping);
    // Moves along the blended track by the time step (seconds) and both tracks with it; allowed:
    // whether the event reached permits a clip change. True when the blended event changed; false
    // (nothing moved) while a track has no events or the blended cycle has no length.
    bool AdvanceSync(float dt, bool& allowed);

    // The track moved from its old to its new position (indices counted from its start event); a
    // track that does not loop never moves back. The track's looped flag.
    static bool SetTrackPosition(SSyncClipTrack& track, uint32_t oldIndex, float oldFraction, uint32_t newIndex, float newFraction);
    static void WrapFraction(SSyncClipTrack& track);
    // The track's current position as (event index from its start event, fraction in the event).
    static void GetTrackEventPosition(const SSyncClipTrack& track, uint32_t& index, float& fraction);
    // The track's root motion of the last step (rotation in the runtime's convention, translation in
    // centimetres in the previous position's space); the turn is scaled by rotationScale.
    static void TrackTrajectoryDelta(const SSyncClipTrack& track, const SLibraryBlock& library, float rotationScale,
                                     platform::AnimVec4& rotation, platform::AnimVec4& translation);
    // The character's root motion of the last step, the two tracks blended by the weight: an engine
    // rotation and a translation in metres (w = 1).
    void TrajectoryDelta(const SLibraryBlock& library, float rotationScale, float4& rotation, float4& translation) const;
    // The events the track's clip passed in its last step, gathered into out (from count on) when
    // there is room for all of them; the number found.
    static uint32_t CollectTrackEvents(const SSyncClipTrack& track, const ZAnimationLibrary& library, platform::AnimEvent* out,
                                       uint32_t capacity, uint32_t count);
    static uint32_t LeastCommonMultiple(uint32_t a, uint32_t b);

    SSyncClipTrack& Newest() { return m_aTracks[m_nNewest == 1 ? 0 : 1]; }
    const SSyncClipTrack& Newest() const { return m_aTracks[m_nNewest == 1 ? 0 : 1]; }
    SSyncClipTrack& Other() { return m_aTracks[m_nNewest == 1 ? 1 : 0]; }
    uint32_t GetBlendedCount() const { return m_nBlendedCount; }
    const SBlendedSyncEvent* GetBlendedEvents() const { return m_pBlended; }

    SBlendedSyncEvent* m_pBlended = nullptr;
    uint16_t m_nBlendedCapacity = 0;
    uint16_t m_nBlendedCount = 0;
    SSyncClipTrack m_aTracks[2]; // A, B
    float m_fBlendBound = 0.0f;
    float m_fWeight = 0.0f;      // of track B
    float m_fTarget = 1.0f;
    int32_t m_nCurrentFoot = 0;
    uint32_t m_nEventIndex = 0;
    float m_fEventFraction = -0.0f;
    uint8_t m_nNewest = 0;       // 1: track A holds the clip switched to last; 0: track B
    uint8_t m_nLooped = 0;
};
