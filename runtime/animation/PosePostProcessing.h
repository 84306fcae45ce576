#pragma once
// Pose post-processing (twist bones, aim constraints of xtra bones, bounds) and the two-bone IK
// solver.
#include <cstdint>

#include "runtime/animation/BoneTransforms.h"

// The aim constraint record (type 1 of a bone data resource's constraint list), 56 bytes.
struct SAimConstraintRecord {
    uint8_t m_nType;          // 1
    uint8_t m_nBone;
    uint8_t m_nTargetCount;   // 0 to 2
    uint8_t m_nAimAxis;       // 0 X, 1 Y, 2 Z
    uint8_t m_nUpAxis;
    uint8_t m_bNegateAim;
    uint8_t m_bNegateUp;
    uint8_t m_bUpIsDirection; // nonzero: the up vector is a direction; 0: an offset to a point
    uint8_t m_nUpBone;
    uint8_t m_aTargets[2];
    uint8_t m_nUnused;
    float m_aWeights[2];
    float m_aOffsets[2][3];
    float m_vUp[3];
};
static_assert(sizeof(SAimConstraintRecord) == 56 && offsetof(SAimConstraintRecord, m_aWeights) == 12 &&
              offsetof(SAimConstraintRecord, m_aOffsets) == 20 && offsetof(SAimConstraintRecord, m_vUp) == 44);

inline constexpr uint32_t kStandardTwistTableSize = 103;

// The default standard twist table: global ids by position, 0xFFFF where there is none.
const uint16_t* GetDefaultStandardTwistTable();

// The byte length of a constraint list (4 + 56 per type 1 record + 8 per type 2 record), or 0
// when the list does not fit into `available` bytes. A record of another type takes no bytes, so
// the records from there on all read as it; the list ends there. Readers of a copy keep one zero
// byte after it (the type of the records past its end).
uint32_t MeasureConstraintList(const uint8_t* list, uint32_t available);

enum EPostProcessFlags : uint8_t {
    POSTPROCESS_TWIST = 1,
    POSTPROCESS_CONSTRAINTS = 2,
};

struct SPostProcessConfig {
    SQV* m_pEntries;
    uint32_t m_nBoneCount;
    float4* m_pBoundsMin;
    float4* m_pBoundsMax;
    const uint16_t* m_pIdTable;        // global id -> bone index (0xFFFF absent)
    uint32_t m_nIdTableSize;
    const SQV* m_pReference;           // reference (bind) pose
    uint32_t m_nReferenceCount;
    const int32_t* m_pParents;
    const SBoneRecord* m_pBoneRecords; // bone volumes
    const uint8_t* m_pConstraints;     // u32 count, then the records (null: none)
    uint8_t m_nFlags;                  // EPostProcessFlags
    const uint16_t* m_pTwistTable;     // kStandardTwistTableSize entries
};

void PostProcessPose(const SPostProcessConfig& config);

// Two-bone IK on endIndex, its parent (the middle joint) and grandparent: the end bone's model
// transform goes to the target (model space) as far as weight says.
void SolveTwoBoneIK(const SQV& target, int32_t endIndex, SQV* entries, const int32_t* parents, int32_t negativeHinge,
                    float bendLimit, float weight, float twistDegrees);

// The twist angle θ of a forearm's hand rotation (relative to the forearm), for side 0 (left) or 1
// (right); exposed for tests of the twist distribution.
float ComputeForearmTwistAngle(const float4& handRotation, int32_t side);
