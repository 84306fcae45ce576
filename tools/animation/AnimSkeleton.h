#pragma once
// A skeleton description for the writers: bones with names, parents, local bind transforms in the
// engine's convention (metres) and bone volumes. From it come the bone data records, the bind pose,
// the inverse bind matrices, and the matching rig binary of the animation runtime (channel 0 the
// trajectory channel, channel b + 1 for bone b, units and rotations converted).
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/animation/BoneTransforms.h"

struct SAnimSkeletonBone {
    std::string m_sName;
    int32_t m_nParent;
    SQV m_Local;          // engine convention, metres
    float m_vCentre[3];   // bone volume
    float m_vHalf[3];
};

class ZAnimSkeleton {
public:
    int32_t AddBone(const std::string& name, int32_t parent, const SQV& local, float halfSize = 0.05f);
    std::vector<SAnimSkeletonBone>& Bones() { return m_aBones; }
    const std::vector<SAnimSkeletonBone>& Bones() const { return m_aBones; }
    uint32_t GetBoneCount() const { return uint32_t(m_aBones.size()); }
    int32_t Find(const std::string& name) const;

    std::vector<SBoneRecord> MakeRecords() const;
    std::vector<SQV> MakeBindPose() const;
    // The inverse of each bone's model transform (bone 0 composed in) as a matrix.
    std::vector<SMatrix43> MakeInverseBindMatrices() const;
    // The rig binary of the runtime for this skeleton.
    std::vector<uint8_t> MakeRigBinary() const;

    // A humanoid of the first `boneCount` built-in bone names (at most 80: ground to
    // back1_attacher), clavicles under the neck, twist bones under their limbs.
    static ZAnimSkeleton MakeHumanoid(uint32_t boneCount);

private:
    std::vector<SAnimSkeletonBone> m_aBones;
};

// An engine-convention transform (metres) as the runtime's (centimetres, rotation with w negated).
void EngineToRuntime(const SQV& engine, float outRotation[4], float outTranslation[4]);
