#pragma once
// Writes animation resources ("MJBA"): the clip's channel table, scale block, channel map and the
// uncompressed source image (ZAnimSourceOKV), keys in the runtime's units. Channels whose keys are
// the same in every frame are stored once, as constant keys.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/anim/AnimMath.h"
#include "runtime/core/math/SMatrix.h"

class ZAnimSkeleton;

struct SAnimClipDesc {
    uint32_t m_nRigChannelCount = 0;        // channels of the rig the clip is for
    std::vector<uint32_t> m_aChannels;      // the rig channel of each clip channel
    uint32_t m_nFrameCount = 2;
    float m_fFramesPerSecond = 30.0f;
    // The key of clip channel c at frame f, in the runtime's units.
    std::function<platform::AnimTransform(uint32_t frame, uint32_t clipChannel)> m_fnKey;
    // The trajectory at frame f (absolute, runtime units); empty: no trajectory.
    std::function<platform::AnimTransform(uint32_t frame)> m_fnTrajectory;
    int64_t m_nRigDependency = 0;           // number of the rig in the resource's reference list
    int64_t m_nMetadataDependency = -1;     // of the metadata, -1 for none
    uint32_t m_nScaleTracks = 0;            // scale tracks per frame (all keys (1, 1, 1))
};

std::vector<uint8_t> WriteAnimationClip(const SAnimClipDesc& desc);

// A clip over every bone of a skeleton (rig channel b + 1 for bone b), keys from a function of the
// time in seconds and the bone, in engine units; the writer converts them.
struct SSkeletonClip {
    float m_fDuration = 1.0f;
    float m_fFramesPerSecond = 30.0f;
    // The bone's local transform at time t (engine convention, metres); empty: the bind pose.
    std::function<SQV(float t, uint32_t bone)> m_fnBone;
    // The root motion at time t (engine units: metres); empty: none.
    std::function<SQV(float t)> m_fnTrajectory;
};
std::vector<uint8_t> WriteSkeletonClip(const ZAnimSkeleton& skeleton, const SSkeletonClip& clip, int64_t rigDependency,
                                       int64_t metadataDependency);
