#pragma once
// The compiled block of an animation library and its records: the block's header, one clip record
// per clip of the library (104 bytes, written by the clip entities) and one transition record per
// transition clip (120 bytes), the transitions' index arrays of 16-bit clip indices, and the map of
// two-step transitions. Lightweight characters are animated from this block alone: the records
// carry what sampling, sync tracks and locomotion need.
//
// Positions, trajectories and sync tracks here are in the animation runtime's units (centimetres,
// its rotation convention).
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimEvents.h"
#include "platform/anim/AnimMath.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/math/SMatrix.h"

namespace platform {
struct AnimRigDef;
struct AnimSource;
struct AnimTransformBuffer;
} // namespace platform
struct SAnimEventTrack;

// Sync event user data: the two feet (exchanged by mirrored clips), a step at which any transition
// may start, and bit 0 set: a step at which no clip change may start.
enum ESyncEvent : int32_t {
    SYNC_EVENT_NONE = 0,
    SYNC_EVENT_LEFT_FOOT = 100,
    SYNC_EVENT_RIGHT_FOOT = 200,
    SYNC_EVENT_ANY = 300,
};

// Flag bits of a clip record.
enum EClipRecordFlags : uint8_t {
    CLIP_ENABLED = 0x01,
    CLIP_START_FROM_BEGINNING = 0x02,
    CLIP_ADDITIVE = 0x04,          // blend mode 2 or 3: sampled relative to its first frame
    CLIP_MIRRORED = 0x08,
    CLIP_INTERMEDIATE = 0x10,      // may be the middle clip of a two-step transition
    CLIP_HAS_LEFT_FOOT = 0x20,     // its sync track has an event 100
    CLIP_HAS_RIGHT_FOOT = 0x40,    // ... 200
    CLIP_HAS_ANY_STEP = 0x80,      // ... 300
};

struct SLibraryClipRecord {
    uint16_t m_nLibraryIndex;
    const platform::AnimSource* m_pSource;
    const platform::AnimRigDef* m_pRig;
    const SAnimEventTrack* m_pSyncTrack;        // null without one
    const platform::AnimSource* m_pTrajectory;  // the source when it has a trajectory, else null
    const void* m_pReserved;                    // null
    uint16_t m_nSyncEventCount;
    const char* m_pName;
    float m_fFrameRate;
    float m_fDuration;
    int32_t m_nGait;
    int32_t m_nSpeed;
    uint8_t m_nFlags;
    int32_t m_nFirstSyncUserData;
    float m_fAverageSpeed;
    float m_fMaximumSpeed;
    float m_fAverageTurnRate;
    float m_fMaximumTurnRate;
};
static_assert(sizeof(SLibraryClipRecord) == 104);
static_assert(offsetof(SLibraryClipRecord, m_pSource) == 8 && offsetof(SLibraryClipRecord, m_pRig) == 16 &&
              offsetof(SLibraryClipRecord, m_pSyncTrack) == 24 && offsetof(SLibraryClipRecord, m_pTrajectory) == 32 &&
              offsetof(SLibraryClipRecord, m_nSyncEventCount) == 48 && offsetof(SLibraryClipRecord, m_pName) == 56 &&
              offsetof(SLibraryClipRecord, m_fFrameRate) == 64 && offsetof(SLibraryClipRecord, m_nGait) == 72 &&
              offsetof(SLibraryClipRecord, m_nFlags) == 80 && offsetof(SLibraryClipRecord, m_nFirstSyncUserData) == 84 &&
              offsetof(SLibraryClipRecord, m_fAverageSpeed) == 88 && offsetof(SLibraryClipRecord, m_fMaximumTurnRate) == 100);

struct SLibraryTransitionRecord {
    SLibraryClipRecord m_Clip;
    uint16_t* m_pIndices;        // source clips, then target clips
    uint8_t m_nSourceCount;
    uint8_t m_nTargetCount;
    int16_t m_nFirstSyncUserData;
    bool m_bMustAlwaysBeUsed;

    bool HasSource(uint16_t clip) const;
    bool HasTarget(uint16_t clip) const;
};
static_assert(sizeof(SLibraryTransitionRecord) == 120 && offsetof(SLibraryTransitionRecord, m_pIndices) == 104 &&
              offsetof(SLibraryTransitionRecord, m_nSourceCount) == 112 && offsetof(SLibraryTransitionRecord, m_nTargetCount) == 113 &&
              offsetof(SLibraryTransitionRecord, m_nFirstSyncUserData) == 114 &&
              offsetof(SLibraryTransitionRecord, m_bMustAlwaysBeUsed) == 116);

// A two-step transition: play transition t into clip k.
struct STwoStepTransition {
    uint16_t m_nTransition;
    uint16_t m_nIntermediate;
};
// Keyed by (source clip << 16) | final target clip.
using TwoStepTransitionMap = THashMap<uint32_t, TArray<STwoStepTransition>>;

// The block's header (72 bytes); the records follow it.
struct SLibraryBlock {
    uint64_t m_nTotalSize;
    uint64_t m_nAnimationClipCount;   // the clips of m_animationClips: the first records
    uint64_t m_nTransitionCount;
    uint64_t m_nClipCount;
    uint16_t m_nDefaultClip;          // 0xFFFF: none
    SLibraryClipRecord* m_pClips;
    SLibraryTransitionRecord* m_pTransitions;
    uint16_t* m_pIndexArea;
    TwoStepTransitionMap* m_pTwoStepMap;

    const SLibraryClipRecord* GetClip(uint16_t index) const { return index < m_nClipCount ? &m_pClips[index] : nullptr; }
};
static_assert(sizeof(SLibraryBlock) == 72 && offsetof(SLibraryBlock, m_nDefaultClip) == 32 &&
              offsetof(SLibraryBlock, m_pClips) == 40 && offsetof(SLibraryBlock, m_pTransitions) == 48 &&
              offsetof(SLibraryBlock, m_pIndexArea) == 56 && offsetof(SLibraryBlock, m_pTwoStepMap) == 64);

// ---- operations on clip records -----------------------------------------------------------------

// The clip's pose at fraction x duration into the buffer (cleared first: channels the clip does
// not animate are unused).
void SampleClipPose(const SLibraryClipRecord& clip, float fraction, platform::AnimTransformBuffer& buffer);
// The clip's trajectory at clamp(fraction, 0, 1) x duration; mirrored clips have the rotation's z
// and the translation's x negated; without trajectory the identity and zero.
void SampleClipTrajectory(const SLibraryClipRecord& clip, float fraction, platform::AnimVec4& rotation,
                          platform::AnimVec4& translation);
// The clip's sync track as a sync event track (start fraction 0, duration 1, looping) with a start
// event: with foot 0, start; otherwise (foot 100 or 200, exchanged first for a mirrored clip) the
// first event k whose user data with bit 0 cleared is the foot gives the start (k - start) modulo
// the count; none: start. A clip without sync track gets the one-event default track, start 0.
void BuildSyncTrack(const SLibraryClipRecord& clip, platform::AnimSyncEventTrack& track, int32_t start, int32_t foot);
// The events of the clip's sync track as the runtime hands them out (false without one).
bool GetClipSyncTrack(const SLibraryClipRecord& clip, platform::AnimEventTrackInfo& out);

// The character's world matrix once the clip has played to its end: the trajectory at fraction 1 in
// engine units, then W (the clip first).
SMatrix GetClipEndMatrix(const SLibraryClipRecord& clip, const SMatrix& world);
// The Y axis of the clip's end rotation turned into the world by W's rotation, normalised (zero
// when it has no length).
float4 GetClipEndForward(const SLibraryClipRecord& clip, const SMatrix& world);
