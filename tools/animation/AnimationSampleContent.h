#pragma once
// A complete set of animation resources for tests, benchmarks and fuzz seeds: a humanoid's bone
// data and rig, three clips (idle, walk, run) with metadata, a network (a state machine whose
// states are the idle clip, a Blend2 of walk and run weighted by the "Speed" control parameter,
// and a child-network node, with transitions on requests), an anim set variation, a bone mask
// and a select matrix.
#include <cstdint>
#include <vector>

#include "runtime/resource/ZRuntimeResourceID.h"
#include "tools/animation/AnimSkeleton.h"

class ZMemoryResourceSource;

struct SAnimationSampleNodes {
    int32_t m_nSpeed, m_nLean, m_nMachine, m_nIdle, m_nMove, m_nWalk, m_nRun, m_nChild, m_nIdleToMove, m_nMoveToIdle,
        m_nToChild;
    int32_t m_nRequestMove, m_nRequestStop, m_nRequestChild;
};

class ZAnimationSampleContent {
public:
    explicit ZAnimationSampleContent(uint32_t boneCount = 80);

    // Adds every resource (with its references) to the source.
    void AddTo(ZMemoryResourceSource& source) const;

    const ZAnimSkeleton& Skeleton() const { return m_Skeleton; }
    const SAnimationSampleNodes& Nodes() const { return m_Nodes; }

    ZRuntimeResourceID m_BoneData, m_Rig, m_Metadata, m_Idle, m_Walk, m_Run, m_Network, m_ChildNetwork, m_Variation,
        m_BoneMask, m_SelectMatrix;

    // The bytes of each resource.
    std::vector<uint8_t> m_aBoneData, m_aRig, m_aMetadata, m_aIdle, m_aWalk, m_aRun, m_aNetwork, m_aChildNetwork,
        m_aVariation, m_aBoneMask, m_aSelectMatrix;

    // Root motion of the clips, metres a second along y, and their durations.
    static constexpr float kWalkSpeed = 1.5f, kRunSpeed = 4.0f;
    static constexpr float kWalkDuration = 1.0f, kRunDuration = 0.6f, kIdleDuration = 2.0f;
    // The swing of the walk and run clips' thighs: the angle at time t.
    static float WalkThighAngle(float t);
    static float RunThighAngle(float t);

private:
    ZAnimSkeleton m_Skeleton;
    SAnimationSampleNodes m_Nodes{};
};
