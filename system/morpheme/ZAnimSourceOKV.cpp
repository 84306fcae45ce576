#include "system/morpheme/ZAnimSourceOKV.h"

#include <bit>
#include <cmath>

#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimTransformBuffer.h"

using platform::AnimDataRange;

const char g_UncompressedAnimSourceType[] = "ZUncompressedAnimSource";
const SAnimEventTrackSet g_EmptyAnimEventTrackSet{-1, 0, nullptr, {0, 0}};

namespace {

constexpr uint32_t kMaxGroups = 2048; // 65535 channels in groups of 32

const SAnimAuxEntry* Entries(int64_t word) { return reinterpret_cast<const SAnimAuxEntry*>(uintptr_t(word)); }
const SAnimKey* KeysOf(int64_t word) { return reinterpret_cast<const SAnimKey*>(uintptr_t(word)); }

// Interpolates two keys into the runtime's transform.
platform::AnimTransform Blend(const SAnimKey& a, const SAnimKey& b, float alpha) {
    const platform::AnimVec4 ra{a.m_aRotation[0], a.m_aRotation[1], a.m_aRotation[2], a.m_aRotation[3]};
    const platform::AnimVec4 pa{a.m_aPosition[0], a.m_aPosition[1], a.m_aPosition[2], 0.0f};
    if (alpha <= 0.0f) return platform::AnimTransform{platform::AnimQuatNormalize(ra), pa};
    const platform::AnimVec4 rb{b.m_aRotation[0], b.m_aRotation[1], b.m_aRotation[2], b.m_aRotation[3]};
    const platform::AnimVec4 pb{b.m_aPosition[0], b.m_aPosition[1], b.m_aPosition[2], 0.0f};
    return platform::AnimTransform{platform::AnimQuatSlerp(ra, rb, alpha), platform::AnimLerp(pa, pb, alpha)};
}

struct SFrame {
    uint32_t m_nFirst;
    uint32_t m_nSecond;
    float m_fAlpha;
};

SFrame FrameAt(float time, float duration, float fps, uint32_t frames) {
    if (frames == 0) return SFrame{0, 0, 0.0f};
    float t = std::isfinite(time) ? time : 0.0f;
    t = t < 0.0f ? 0.0f : (t > duration ? duration : t);
    const float at = t * fps;
    const uint32_t first = at >= float(frames - 1) ? frames - 1 : uint32_t(at);
    const uint32_t second = first + 1 < frames ? first + 1 : first;
    return SFrame{first, second, second == first ? 0.0f : at - float(first)};
}

float OkvDuration(const platform::AnimSource* s) { return ZAnimSourceOKV::FromSource(s)->m_fDuration; }

void OkvSample(const platform::AnimSource* s, float time, platform::AnimTransformBuffer* out) {
    const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(s);
    const ZUncompressedAnimSource* inner = okv->Inner();
    if (inner != nullptr && inner->m_pSample != nullptr) inner->m_pSample(inner, okv, time, out);
}

bool OkvTrajectory(const platform::AnimSource* s, float time, platform::AnimTransform* out) {
    const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(s);
    const SAnimAuxiliaryBlock* aux = okv->Auxiliary();
    const ZUncompressedAnimSource* inner = okv->Inner();
    if (aux == nullptr || inner == nullptr || aux->m_nTrajectoryCount == 0) return false;
    const SAnimAuxEntry& entry = Entries(aux->m_nTrajectoryEntries)[0];
    if (entry.m_nOffset == 0 || entry.m_nFirst == 0) return false;
    const SFrame f = FrameAt(time, okv->m_fDuration, inner->m_fFramesPerSecond, entry.m_nFirst);
    const SAnimKey* keys = KeysOf(entry.m_nOffset);
    *out = Blend(keys[f.m_nFirst], keys[f.m_nSecond], f.m_fAlpha);
    return true;
}

uint32_t OkvTrackCount(const platform::AnimSource* s) {
    const SAnimEventTrackSet* set = ZAnimSourceOKV::FromSource(s)->m_pEventTracks;
    return set != nullptr ? set->m_nTrackCount : 0;
}

bool OkvTrack(const platform::AnimSource* s, uint32_t track, platform::AnimEventTrackInfo* out) {
    const SAnimEventTrackSet* set = ZAnimSourceOKV::FromSource(s)->m_pEventTracks;
    if (set == nullptr || track >= set->m_nTrackCount || set->m_ppTracks[track] == nullptr) return false;
    const SAnimEventTrack* t = set->m_ppTracks[track];
    *out = platform::AnimEventTrackInfo{t->m_pName != nullptr ? t->m_pName : "", t->m_nEventCount, sizeof(SAnimEvent),
                                        reinterpret_cast<const uint8_t*>(t->m_pEvents)};
    if (t->m_pEvents == nullptr) out->m_nEventCount = 0;
    return true;
}

int32_t OkvSyncTrack(const platform::AnimSource* s) {
    const SAnimEventTrackSet* set = ZAnimSourceOKV::FromSource(s)->m_pEventTracks;
    if (set == nullptr || set->m_nSyncTrackIndex < 0 || uint32_t(set->m_nSyncTrackIndex) >= set->m_nTrackCount) return -1;
    return set->m_nSyncTrackIndex;
}

// Whether clip channel c is in the clip; its key location when it is.
bool FindChannel(const ZAnimSourceOKV* okv, uint32_t c, const SAnimKey*& constantKey, uint32_t& animatedRank) {
    const SAnimAuxiliaryBlock* aux = okv->Auxiliary();
    if (aux == nullptr || c >= aux->m_nChannelCount) return false;
    const SAnimAuxEntry* groups = Entries(aux->m_nGroupEntries);
    const uint32_t g = c >> 5, bit = 1u << (c & 31);
    const SAnimAuxEntry& group = groups[g];
    if ((group.m_nFirst & bit) != 0) {
        constantKey = KeysOf(group.m_nOffset) + std::popcount(group.m_nFirst & (bit - 1));
        return true;
    }
    if ((group.m_nSecond & bit) == 0) return false;
    uint32_t rank = 0;
    for (uint32_t i = 0; i < g; ++i) rank += uint32_t(std::popcount(groups[i].m_nSecond & ~groups[i].m_nFirst));
    animatedRank = rank + uint32_t(std::popcount(group.m_nSecond & ~group.m_nFirst & (bit - 1)));
    constantKey = nullptr;
    return true;
}

bool OkvHasChannel(const platform::AnimSource* s, uint32_t rigChannel) {
    const ZAnimSourceOKV* okv = ZAnimSourceOKV::FromSource(s);
    const SAnimChannelMap* map = okv->m_pChannelMap;
    if (map == nullptr || rigChannel >= map->m_nRigChannelCount) return false;
    const uint16_t c = map->ClipChannels()[rigChannel];
    const SAnimKey* constant;
    uint32_t rank;
    return c != 0xFFFF && FindChannel(okv, c, constant, rank);
}

} // namespace

const platform::AnimSourceType g_AnimSourceOKVType{&OkvDuration, &OkvSample,    &OkvTrajectory, &OkvTrackCount,
                                                   &OkvTrack,    &OkvSyncTrack, &OkvHasChannel};

void SampleUncompressedAnimSource(const ZUncompressedAnimSource* inner, const ZAnimSourceOKV* source, float time,
                                  platform::AnimTransformBuffer* out) {
    const SAnimChannelMap* map = source->m_pChannelMap;
    const SAnimAuxiliaryBlock* aux = source->Auxiliary();
    if (map == nullptr || aux == nullptr || out == nullptr) return;
    const uint32_t groupCount = (uint32_t(aux->m_nChannelCount) + 31) / 32;
    const SAnimAuxEntry* groups = Entries(aux->m_nGroupEntries);
    uint32_t base[kMaxGroups];
    uint32_t running = 0;
    for (uint32_t g = 0; g < groupCount; ++g) {
        base[g] = running;
        running += uint32_t(std::popcount(groups[g].m_nSecond & ~groups[g].m_nFirst));
    }
    const SFrame f = FrameAt(time, source->m_fDuration, inner->m_fFramesPerSecond, inner->m_nFrameCount);
    const SAnimKey* keys = inner->Keys();
    const uint32_t animated = inner->m_nAnimatedCount;
    const uint32_t channels = map->m_nRigChannelCount < out->m_nChannelCount ? map->m_nRigChannelCount : out->m_nChannelCount;
    const uint16_t* clipChannels = map->ClipChannels();
    for (uint32_t r = 0; r < channels; ++r) {
        const uint32_t c = clipChannels[r];
        if (c >= aux->m_nChannelCount) continue;
        const uint32_t g = c >> 5, bit = 1u << (c & 31);
        platform::AnimTransform t;
        if ((groups[g].m_nFirst & bit) != 0) {
            const SAnimKey& key = KeysOf(groups[g].m_nOffset)[std::popcount(groups[g].m_nFirst & (bit - 1))];
            t = Blend(key, key, 0.0f);
        } else if ((groups[g].m_nSecond & bit) != 0 && keys != nullptr) {
            const uint32_t rank = base[g] + uint32_t(std::popcount(groups[g].m_nSecond & ~groups[g].m_nFirst & (bit - 1)));
            t = Blend(keys[size_t(f.m_nFirst) * animated + rank], keys[size_t(f.m_nSecond) * animated + rank], f.m_fAlpha);
        } else {
            continue;
        }
        out->SetTransform(r, t);
        out->m_pWeights[r] = 1.0f;
    }
}

const SAnimEventTrackSet* GetAnimSourceEventTracks(const platform::AnimSource* source) {
    return source != nullptr && source->m_pType == &g_AnimSourceOKVType ? ZAnimSourceOKV::FromSource(source)->m_pEventTracks
                                                                       : nullptr;
}

namespace {

bool InRange(const AnimDataRange& range, int64_t word, size_t bytes, size_t alignment) {
    return platform::AnimCheckPointer(uint64_t(word), range, bytes, alignment);
}

// The located image as it stands: every pointer inside it with room for its counts.
bool ValidateImage(const ZAnimSourceOKV* okv, const AnimDataRange& range) {
    if (okv->m_nSourceKind != 1 || !std::isfinite(okv->m_fDuration) || okv->m_fDuration <= 0.0f) return false;
    const ZUncompressedAnimSource* inner = okv->Inner();
    if (!InRange(range, okv->m_nInnerSource, sizeof(ZUncompressedAnimSource), 8)) return false;
    if (inner->m_pType != g_UncompressedAnimSourceType || inner->m_pSample != &SampleUncompressedAnimSource) return false;
    if (!std::isfinite(inner->m_fFramesPerSecond) || inner->m_fFramesPerSecond <= 0.0f || inner->m_fFramesPerSecond > 1e4f) {
        return false;
    }
    const uint64_t keyCount = uint64_t(inner->m_nFrameCount) * inner->m_nAnimatedCount;
    if (keyCount != 0 && (inner->m_nData == 0 || !range.ContainsArray(inner->Keys(), keyCount, sizeof(SAnimKey)))) return false;
    if (keyCount != 0 && !InRange(range, inner->m_nData, 0, 4)) return false;
    const SAnimAuxiliaryBlock* aux = okv->Auxiliary();
    if (aux == nullptr) return inner->m_nAnimatedCount == 0 && okv->m_nClipChannelCount == 0;
    if (!InRange(range, okv->m_nAuxiliary, sizeof(SAnimAuxiliaryBlock), 8) || aux->m_nChannelCount != okv->m_nClipChannelCount) {
        return false;
    }
    const uint32_t k = aux->m_nChannelCount, groupCount = (k + 31) / 32;
    if (aux->m_nTrajectoryCount != 0 &&
        !InRange(range, aux->m_nTrajectoryEntries, size_t(aux->m_nTrajectoryCount) * sizeof(SAnimAuxEntry), 8)) {
        return false;
    }
    for (uint32_t i = 0; i < aux->m_nTrajectoryCount; ++i) {
        const SAnimAuxEntry& e = Entries(aux->m_nTrajectoryEntries)[i];
        if (e.m_nOffset != 0 && !InRange(range, e.m_nOffset, size_t(e.m_nFirst) * sizeof(SAnimKey), 4)) return false;
    }
    if (groupCount != 0 && !InRange(range, aux->m_nGroupEntries, size_t(groupCount) * sizeof(SAnimAuxEntry), 8)) return false;
    uint32_t animated = 0;
    for (uint32_t g = 0; g < groupCount; ++g) {
        const SAnimAuxEntry& e = Entries(aux->m_nGroupEntries)[g];
        const uint32_t valid = g + 1 < groupCount || (k & 31) == 0 ? ~0u : (1u << (k & 31)) - 1;
        if (((e.m_nFirst | e.m_nSecond) & ~valid) != 0) return false;
        const uint32_t constants = uint32_t(std::popcount(e.m_nFirst));
        if (constants != 0 && (e.m_nOffset == 0 || !InRange(range, e.m_nOffset, size_t(constants) * sizeof(SAnimKey), 4))) {
            return false;
        }
        animated += uint32_t(std::popcount(e.m_nSecond & ~e.m_nFirst));
    }
    return animated == inner->m_nAnimatedCount && (animated == 0 || inner->m_nFrameCount != 0);
}

} // namespace

bool LocateAnimSourceImage(uint8_t* image, size_t size) {
    if (image == nullptr || size < sizeof(ZAnimSourceOKV) || (reinterpret_cast<uintptr_t>(image) & 7) != 0) return false;
    auto* okv = reinterpret_cast<ZAnimSourceOKV*>(image);
    const AnimDataRange range{image, size};
    if (okv->m_nSourceKind != 1 || okv->m_nInnerSource == 0) return false;
    okv->m_Base.m_pType = &g_AnimSourceOKVType;
    uint64_t word = uint64_t(okv->m_nInnerSource);
    if (!platform::AnimLocateWord(&word, image, range, sizeof(ZUncompressedAnimSource), 8)) return false;
    okv->m_nInnerSource = int64_t(word);
    auto* inner = reinterpret_cast<ZUncompressedAnimSource*>(uintptr_t(word));
    inner->m_pType = g_UncompressedAnimSourceType;
    inner->m_pSample = &SampleUncompressedAnimSource;
    word = uint64_t(inner->m_nData);
    if (!platform::AnimLocateWord(&word, &inner->m_nData, range, 0, 4)) return false;
    inner->m_nData = int64_t(word);
    if (okv->m_nAuxiliary != 0) {
        word = uint64_t(okv->m_nAuxiliary);
        if (!platform::AnimLocateWord(&word, image, range, sizeof(SAnimAuxiliaryBlock), 8)) return false;
        okv->m_nAuxiliary = int64_t(word);
        auto* aux = reinterpret_cast<SAnimAuxiliaryBlock*>(uintptr_t(word));
        const uint32_t groupCount = (uint32_t(aux->m_nChannelCount) + 31) / 32;
        const struct {
            int64_t* m_pWord;
            uint32_t m_nCount;
        } arrays[] = {{&aux->m_nTrajectoryEntries, aux->m_nTrajectoryCount}, {&aux->m_nGroupEntries, groupCount}};
        for (const auto& array : arrays) {
            word = uint64_t(*array.m_pWord);
            if (array.m_nCount == 0) continue;
            // A count needs its entries: an empty word fails here, before the loop reads through it.
            if (!platform::AnimLocateArray(&word, aux, range, array.m_nCount, sizeof(SAnimAuxEntry), 8)) return false;
            *array.m_pWord = int64_t(word);
            auto* entries = reinterpret_cast<SAnimAuxEntry*>(uintptr_t(word));
            for (uint32_t i = 0; i < array.m_nCount; ++i) {
                word = uint64_t(entries[i].m_nOffset);
                if (!platform::AnimLocateWord(&word, aux, range, 0, 4)) return false;
                entries[i].m_nOffset = int64_t(word);
            }
        }
    }
    okv->m_nImageSize = uint32_t(size);
    return ValidateImage(okv, range);
}
