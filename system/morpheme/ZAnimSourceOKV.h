#pragma once
// ZAnimSourceOKV: the engine's animation source, the image at the end of an animation resource
// ("MJBA") once it is relocated, over an uncompressed inner source (ZUncompressedAnimSource).
//
// Image layout (offsets from the image's start, relocated to pointers by LocateAnimSourceImage):
//    0  type word (the runtime's source type of ZAnimSourceOKV)
//    8  rig definition        16  channel map        24  event track set
//   32  scale data            40  owning animation resource record
//   48  u16 source kind (1 = uncompressed)
//   56  i64 offset of the inner source             64  i64 offset of the auxiliary block (0: none)
//   72  f32 duration (seconds)                    76  u32 clip channel count K
//   80  u32 image byte size                       84  u32 0
// Inner source (ZUncompressedAnimSource, 48 bytes): type word; u32 frame count F, u32 animated
// channel count; the sample function (third word); f32 duration, f32 frames per second; at its
// fifth word the i64 offset, from that word, of its keys (F x animated count keys of 32 bytes:
// rotation x, y, z, w; position x, y, z; 0), 0 for none; u32 0, u32 0.
// Auxiliary block: i64 offset of N trajectory entries; i64 offset of ceil(K / 32) channel-group
// entries; u32 0; u16 N; u16 K. Entries are 16 bytes: i64 offset (0: none) and two u32. A
// trajectory entry addresses its keys (F of them, as above) and holds F; a channel-group entry g
// covers clip channels 32 g to 32 g + 31: it addresses one key per constant channel (bits of the
// first word) and marks the animated channels (bits of the second word). Channels in neither
// mask are not in the clip.
// Keys are in the runtime's units (centimetres, its rotation convention).
#include <cstddef>
#include <cstdint>

#include "platform/anim/AnimSource.h"
#include "runtime/core/reflection/ZVariant.h"

namespace platform {
struct AnimRigDef;
}

// The channel map block of an animation resource (a 128-byte aligned copy).
struct SAnimChannelMap {
    uint32_t m_nClipChannelCount;  // A: clip channels
    uint32_t m_nRigChannelCount;   // B: rig channels
    uint64_t m_pScaleTracks;       // A uint16: the scale track of each clip channel (0xFFFF none)
    uint64_t m_pClipChannels;      // B uint16: the clip channel of each rig channel (0xFFFF none)

    const uint16_t* ScaleTracks() const { return reinterpret_cast<const uint16_t*>(uintptr_t(m_pScaleTracks)); }
    const uint16_t* ClipChannels() const { return reinterpret_cast<const uint16_t*>(uintptr_t(m_pClipChannels)); }
    // S: the block's size for A and B.
    static uint32_t BlockSize(uint32_t a, uint32_t b) {
        return (((2 * a + 3) & ~3u) + ((2 * b + 3) & ~3u) + 24 + 127) & ~127u;
    }
};
static_assert(sizeof(SAnimChannelMap) == 24);

// The scale block of an animation resource.
struct SAnimScaleData {
    uint64_t m_pKeys;              // U x Q keys of three floats
    uint32_t m_nFrameCount;        // U
    uint32_t m_nTracksPerFrame;    // Q
    int32_t m_nFramesPerSecond;
    uint32_t m_nReserved;
};
static_assert(sizeof(SAnimScaleData) == 24);

// Event tracks built from the clip's metadata.
struct SAnimEvent {
    float m_fStartFraction;
    float m_fDuration;
    uint64_t m_nEventID;
    ZVariant m_CustomData;         // shared with the metadata: never destroyed here
};
static_assert(sizeof(SAnimEvent) == 32 && offsetof(SAnimEvent, m_CustomData) == 16);

struct SAnimEventTrack {
    uint32_t m_nEventCount;
    uint32_t m_nZero;
    char* m_pName;
    uint64_t m_nZero2;
    SAnimEvent* m_pEvents;
};

struct SAnimEventTrackSet {
    int32_t m_nSyncTrackIndex;
    uint32_t m_nTrackCount;
    SAnimEventTrack** m_ppTracks;
    uint64_t m_aZero[2];
};

struct SAnimKey {
    float m_aRotation[4];
    float m_aPosition[3];
    float m_fZero;
};
static_assert(sizeof(SAnimKey) == 32);

struct ZUncompressedAnimSource;
using AnimSampleFunction = void (*)(const ZUncompressedAnimSource* inner, const struct ZAnimSourceOKV* source, float time,
                                    platform::AnimTransformBuffer* out);

struct ZUncompressedAnimSource {
    const void* m_pType;
    uint32_t m_nFrameCount;
    uint32_t m_nAnimatedCount;
    AnimSampleFunction m_pSample;
    float m_fDuration;
    float m_fFramesPerSecond;
    int64_t m_nData;               // offset from this word (relocated to a pointer)
    uint32_t m_aZero[2];

    const SAnimKey* Keys() const { return reinterpret_cast<const SAnimKey*>(uintptr_t(m_nData)); }
};
static_assert(sizeof(ZUncompressedAnimSource) == 48 && offsetof(ZUncompressedAnimSource, m_pSample) == 16 &&
              offsetof(ZUncompressedAnimSource, m_nData) == 32);

struct SAnimAuxEntry {
    int64_t m_nOffset;
    uint32_t m_nFirst;
    uint32_t m_nSecond;
};
struct SAnimAuxiliaryBlock {
    int64_t m_nTrajectoryEntries;
    int64_t m_nGroupEntries;
    uint32_t m_nZero;
    uint16_t m_nTrajectoryCount;   // N
    uint16_t m_nChannelCount;      // K
};
static_assert(sizeof(SAnimAuxEntry) == 16 && sizeof(SAnimAuxiliaryBlock) == 24 &&
              offsetof(SAnimAuxiliaryBlock, m_nTrajectoryCount) == 20 && offsetof(SAnimAuxiliaryBlock, m_nChannelCount) == 22);

struct ZAnimSourceOKV {
    platform::AnimSource m_Base;   // its type word
    const platform::AnimRigDef* m_pRigDef;
    const SAnimChannelMap* m_pChannelMap;
    const SAnimEventTrackSet* m_pEventTracks;
    const SAnimScaleData* m_pScaleData;
    const void* m_pOwner;
    uint16_t m_nSourceKind;
    uint16_t m_nZero0;
    uint32_t m_nZero1;
    int64_t m_nInnerSource;
    int64_t m_nAuxiliary;
    float m_fDuration;
    uint32_t m_nClipChannelCount;
    uint32_t m_nImageSize;
    uint32_t m_nZero2;

    const ZUncompressedAnimSource* Inner() const {
        return reinterpret_cast<const ZUncompressedAnimSource*>(uintptr_t(m_nInnerSource));
    }
    const SAnimAuxiliaryBlock* Auxiliary() const { return reinterpret_cast<const SAnimAuxiliaryBlock*>(uintptr_t(m_nAuxiliary)); }
    platform::AnimSource* AsSource() { return &m_Base; }
    const platform::AnimSource* AsSource() const { return &m_Base; }
    static const ZAnimSourceOKV* FromSource(const platform::AnimSource* source) {
        return reinterpret_cast<const ZAnimSourceOKV*>(source);
    }
};
static_assert(sizeof(ZAnimSourceOKV) == 88);
static_assert(offsetof(ZAnimSourceOKV, m_pRigDef) == 8 && offsetof(ZAnimSourceOKV, m_pChannelMap) == 16 &&
              offsetof(ZAnimSourceOKV, m_pEventTracks) == 24 && offsetof(ZAnimSourceOKV, m_pScaleData) == 32 &&
              offsetof(ZAnimSourceOKV, m_pOwner) == 40 && offsetof(ZAnimSourceOKV, m_nSourceKind) == 48 &&
              offsetof(ZAnimSourceOKV, m_nInnerSource) == 56 && offsetof(ZAnimSourceOKV, m_nAuxiliary) == 64);

// The runtime's source type of ZAnimSourceOKV and the type marker of the uncompressed inner source.
extern const platform::AnimSourceType g_AnimSourceOKVType;
extern const char g_UncompressedAnimSourceType[];

// The uncompressed sampler: writes the clip channels at `time` into the rig channels of the
// buffer through the source's channel map.
void SampleUncompressedAnimSource(const ZUncompressedAnimSource* inner, const ZAnimSourceOKV* source, float time,
                                  platform::AnimTransformBuffer* out);

// Relocates an image of `size` bytes (128-byte aligned) in place: the type word, the inner source
// (typed and given the sampler when it is uncompressed), its keys and the auxiliary block with its
// entries; every offset and count is checked against the image first. False when anything lies
// outside it or the source kind is not 1; the image is then of no use.
bool LocateAnimSourceImage(uint8_t* image, size_t size);

// The events of a named track of a source (the tracks of the clip's metadata).
const SAnimEventTrackSet* GetAnimSourceEventTracks(const platform::AnimSource* source);

// The shared event track set of clips without metadata: sync track -1, no tracks.
extern const SAnimEventTrackSet g_EmptyAnimEventTrackSet;
