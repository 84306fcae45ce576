#include "tools/animation/AnimClipWriter.h"

#include <cmath>
#include <cstring>

#include "system/morpheme/ZAnimSourceOKV.h"
#include "tools/animation/AnimSkeleton.h"
#include "tools/animation/ByteWriter.h"

namespace {

SAnimKey KeyOf(const platform::AnimTransform& t) {
    SAnimKey k{};
    k.m_aRotation[0] = t.m_Rotation.x;
    k.m_aRotation[1] = t.m_Rotation.y;
    k.m_aRotation[2] = t.m_Rotation.z;
    k.m_aRotation[3] = t.m_Rotation.w;
    k.m_aPosition[0] = t.m_Translation.x;
    k.m_aPosition[1] = t.m_Translation.y;
    k.m_aPosition[2] = t.m_Translation.z;
    return k;
}

bool SameKey(const SAnimKey& a, const SAnimKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

std::vector<uint8_t> WriteAnimationClip(const SAnimClipDesc& d) {
    const uint32_t k = uint32_t(d.m_aChannels.size());
    const uint32_t frames = d.m_nFrameCount == 0 ? 1 : d.m_nFrameCount;
    const float duration = float(frames - 1) / d.m_fFramesPerSecond;
    // Keys by channel and frame; constant channels.
    std::vector<std::vector<SAnimKey>> keys(k);
    std::vector<bool> constant(k);
    for (uint32_t c = 0; c < k; ++c) {
        keys[c].resize(frames);
        for (uint32_t f = 0; f < frames; ++f) keys[c][f] = KeyOf(d.m_fnKey(f, c));
        constant[c] = true;
        for (uint32_t f = 1; f < frames; ++f) constant[c] = constant[c] && SameKey(keys[c][f], keys[c][0]);
    }
    uint32_t animated = 0;
    for (uint32_t c = 0; c < k; ++c) animated += constant[c] ? 0 : 1;

    ZByteWriter w;
    w.Put<int64_t>(d.m_nRigDependency);
    w.Put<int64_t>(d.m_nMetadataDependency);
    // Header (48 bytes): kept for the clip's readers.
    const uint32_t header[12] = {0x50494C43u /* "CLIP" */, 1, 0, 0, frames, k, d.m_nRigChannelCount, animated, 0, 0, 0, 0};
    const size_t headerAt = w.PutBytes(header, sizeof header);
    std::memcpy(const_cast<uint8_t*>(w.Bytes().data()) + headerAt + 8, &duration, 4);
    std::memcpy(const_cast<uint8_t*>(w.Bytes().data()) + headerAt + 12, &d.m_fFramesPerSecond, 4);
    // Channel table at 64.
    const size_t table = w.Put<int64_t>(16);
    w.Put<int32_t>(int32_t(k));
    w.Put<uint32_t>(0);
    for (uint32_t c : d.m_aChannels) w.Put<int32_t>(int32_t(c));
    (void)table;
    // Scale block.
    const uint32_t q = d.m_nScaleTracks;
    w.Put<int64_t>(24);
    w.Put<uint32_t>(q == 0 ? 0 : frames);
    w.Put<uint32_t>(q);
    w.Put<int32_t>(int32_t(std::lround(d.m_fFramesPerSecond)));
    w.Put<uint32_t>(0);
    for (uint32_t i = 0; i < (q == 0 ? 0 : frames) * q; ++i) {
        const float one[3] = {1.0f, 1.0f, 1.0f};
        w.PutBytes(one, sizeof one);
    }
    // Channel map.
    const uint32_t a = k, b = d.m_nRigChannelCount;
    const size_t map = w.Size();
    const uint32_t firstBytes = (2 * a + 3) & ~3u;
    w.Put<uint32_t>(a);
    w.Put<uint32_t>(b);
    w.Put<int64_t>(24);
    w.Put<int64_t>(24 + firstBytes);
    for (uint32_t c = 0; c < a; ++c) w.Put<uint16_t>(c < q ? uint16_t(c) : uint16_t(0xFFFF));
    while (w.Size() < map + 24 + firstBytes) w.Put<uint8_t>(0);
    std::vector<uint16_t> clipOfRig(b, 0xFFFF);
    for (uint32_t c = 0; c < k; ++c) {
        if (d.m_aChannels[c] < b) clipOfRig[d.m_aChannels[c]] = uint16_t(c);
    }
    for (uint16_t c : clipOfRig) w.Put<uint16_t>(c);
    while (w.Size() < map + SAnimChannelMap::BlockSize(a, b)) w.Put<uint8_t>(0);

    // The source image.
    const size_t image = w.Size();
    ZAnimSourceOKV okv{};
    okv.m_nSourceKind = 1;
    okv.m_fDuration = duration > 0.0f ? duration : 1.0f / d.m_fFramesPerSecond;
    okv.m_nClipChannelCount = k;
    const size_t okvAt = w.PutBytes(&okv, sizeof okv);
    const size_t innerAt = w.AlignFrom(image, 8);
    ZUncompressedAnimSource inner{};
    inner.m_nFrameCount = frames;
    inner.m_nAnimatedCount = animated;
    inner.m_fDuration = okv.m_fDuration;
    inner.m_fFramesPerSecond = d.m_fFramesPerSecond;
    w.PutBytes(&inner, sizeof inner);
    w.Patch<int64_t>(okvAt + offsetof(ZAnimSourceOKV, m_nInnerSource), int64_t(innerAt - image));
    if (animated != 0) {
        const size_t keysAt = w.AlignFrom(image, 16);
        for (uint32_t f = 0; f < frames; ++f) {
            for (uint32_t c = 0; c < k; ++c) {
                if (!constant[c]) w.Put(keys[c][f]);
            }
        }
        w.PatchOffset(innerAt + offsetof(ZUncompressedAnimSource, m_nData), innerAt + offsetof(ZUncompressedAnimSource, m_nData), keysAt);
    }
    // Auxiliary block.
    const uint32_t groups = (k + 31) / 32;
    const uint16_t trajectories = d.m_fnTrajectory ? 1 : 0;
    const size_t auxAt = w.AlignFrom(image, 8);
    SAnimAuxiliaryBlock aux{};
    aux.m_nTrajectoryCount = trajectories;
    aux.m_nChannelCount = uint16_t(k);
    w.PutBytes(&aux, sizeof aux);
    w.Patch<int64_t>(okvAt + offsetof(ZAnimSourceOKV, m_nAuxiliary), int64_t(auxAt - image));
    const size_t trajectoryEntries = w.Size();
    w.Reserve(size_t(trajectories) * sizeof(SAnimAuxEntry));
    const size_t groupEntries = w.Size();
    w.Reserve(size_t(groups) * sizeof(SAnimAuxEntry));
    if (trajectories != 0) w.Patch<int64_t>(auxAt, int64_t(trajectoryEntries - auxAt));
    if (groups != 0) w.Patch<int64_t>(auxAt + 8, int64_t(groupEntries - auxAt));
    if (trajectories != 0) {
        const size_t at = w.AlignFrom(image, 16);
        for (uint32_t f = 0; f < frames; ++f) w.Put(KeyOf(d.m_fnTrajectory(f)));
        w.Patch<int64_t>(trajectoryEntries, int64_t(at - auxAt));
        w.Patch<uint32_t>(trajectoryEntries + 8, frames);
    }
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t constantMask = 0, animatedMask = 0;
        for (uint32_t c = g * 32; c < k && c < g * 32 + 32; ++c) {
            if (constant[c]) {
                constantMask |= 1u << (c & 31);
            } else {
                animatedMask |= 1u << (c & 31);
            }
        }
        const size_t entry = groupEntries + size_t(g) * sizeof(SAnimAuxEntry);
        w.Patch<uint32_t>(entry + 8, constantMask);
        w.Patch<uint32_t>(entry + 12, animatedMask);
        if (constantMask == 0) continue;
        const size_t at = w.AlignFrom(image, 16);
        for (uint32_t c = g * 32; c < k && c < g * 32 + 32; ++c) {
            if (constant[c]) w.Put(keys[c][0]);
        }
        w.Patch<int64_t>(entry, int64_t(at - auxAt));
    }
    w.AlignFrom(image, 16);
    return w.Take();
}

std::vector<uint8_t> WriteSkeletonClip(const ZAnimSkeleton& skeleton, const SSkeletonClip& clip, int64_t rigDependency,
                                       int64_t metadataDependency) {
    SAnimClipDesc d;
    const uint32_t bones = skeleton.GetBoneCount();
    d.m_nRigChannelCount = bones + 1;
    for (uint32_t b = 0; b < bones; ++b) d.m_aChannels.push_back(b + 1);
    d.m_fFramesPerSecond = clip.m_fFramesPerSecond;
    d.m_nFrameCount = uint32_t(std::lround(clip.m_fDuration * clip.m_fFramesPerSecond)) + 1;
    d.m_nRigDependency = rigDependency;
    d.m_nMetadataDependency = metadataDependency;
    const float fps = clip.m_fFramesPerSecond;
    d.m_fnKey = [&skeleton, &clip, fps](uint32_t frame, uint32_t c) {
        const SQV local = clip.m_fnBone ? clip.m_fnBone(float(frame) / fps, c) : skeleton.Bones()[c].m_Local;
        float r[4], p[4];
        EngineToRuntime(local, r, p);
        return platform::AnimTransform{{r[0], r[1], r[2], r[3]}, {p[0], p[1], p[2], 0.0f}};
    };
    if (clip.m_fnTrajectory) {
        d.m_fnTrajectory = [&clip, fps](uint32_t frame) {
            float r[4], p[4];
            EngineToRuntime(clip.m_fnTrajectory(float(frame) / fps), r, p);
            return platform::AnimTransform{{r[0], r[1], r[2], r[3]}, {p[0], p[1], p[2], 0.0f}};
        };
    }
    return WriteAnimationClip(d);
}
