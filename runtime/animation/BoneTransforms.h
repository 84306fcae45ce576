#pragma once
// Bone transforms in the engine's convention, and the free functions that turn local poses into
// model-space transforms, matrices and skinning palettes.
//
//  - A rotation is a unit quaternion (x, y, z, w); Rotate(q, v) = v + 2w (v × u) + 2 u × (u × v)
//    with u = (x, y, z), which is q* v q in Hamilton's algebra.
//  - A pose entry (SQV, 32 bytes) is a rotation and a translation. The composition "a, then b" is
//    (qa ⊗ qb, Rotate(qb, ta) + tb); a bone's model transform is its local entry, then its parent's
//    model transform. Model space is the space of bone 0, which is never composed into its
//    descendants unless a function says so.
//  - Matrices have rows X, Y, Z, T and transform row vectors; a quaternion's matrix rows are those
//    of runtime/core/math/Quaternion.h.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"

// The 64-byte per-bone record of bone data resources: the bone volume, the parent index, the
// name and the two classes rig set-up writes.
struct SBoneRecord {
    float m_vCentre[3];
    int32_t m_nParent;
    float m_fHalfX;
    float m_fHalfY;
    float m_fHalfZ;
    char m_szName[34];
    uint8_t m_nBodyPartClass;
    uint8_t m_nDetailClass;
};
static_assert(sizeof(SBoneRecord) == 64 && offsetof(SBoneRecord, m_nParent) == 12 && offsetof(SBoneRecord, m_fHalfX) == 16 &&
              offsetof(SBoneRecord, m_szName) == 28 && offsetof(SBoneRecord, m_nBodyPartClass) == 62 &&
              offsetof(SBoneRecord, m_nDetailClass) == 63);

// One palette entry: the transposed skinning matrix, three rows of four floats.
struct SSkinningMatrix {
    float4 m_aRows[3];
};
static_assert(sizeof(SSkinningMatrix) == 48);

// The bone-pose override record of render entities (followed by the bone indexes).
struct SBonePoseOverride {
    float4 m_ReferenceRotation;
    float4 m_ReferenceTranslation;
    float4 m_TargetRotation;
    float4 m_TargetTranslation;
    uint8_t m_nBoneCount;
    uint8_t m_aBones[1]; // m_nBoneCount entries
};
static_assert(offsetof(SBonePoseOverride, m_nBoneCount) == 64);

// What the render side keeps of a skinned mesh: its inverse bind matrices and parent indexes.
struct SMeshSkinDesc {
    const SMatrix43* m_pInverseBindMatrices;
    const int32_t* m_pParents;
    uint32_t m_nBoneCount;
};

class ZAnimationBonePose;

// ---- single transforms --------------------------------------------------------------------------

float4 BoneRotate(const float4& q, const float4& v);
// a, then b.
SQV BoneCompose(const SQV& a, const SQV& b);
// (q⁻¹, −Rotate(q⁻¹, t)), q⁻¹ = conjugate / |q|² (refined reciprocal).
SQV BoneInverse(const SQV& a);
// The one-Newton-step renormalisation of the pose code.
float4 BoneRenormalize(const float4& q);
// The matrix of an entry: rotation rows, T = translation with w = 1.
SMatrix BoneEntryMatrix(const SQV& entry);

// ---- poses -----------------------------------------------------------------------------------

SQV& GetBoneModelTransform(SQV& out, const SQV* entries, int32_t index, const int32_t* parents);
SMatrix& GetBoneModelSpaceMatrix(SMatrix& out, int32_t index, const SQV* entries, const int32_t* parents);
SMatrix& GetBoneModelMatrix(SMatrix& out, int32_t index, const SQV* entries, const int32_t* parents, const SMatrix& world);
void BlendBonePoses(SQV* out, const SQV* a, const SQV* b, float weight, uint32_t count);
void PoseLocalToModel(uint32_t count, SQV* out, const SQV* source, const int32_t* parents);
void PoseLocalToSkin(uint32_t count, SQV* out, const SQV* source, const SQV* inverseBind, const int32_t* parents);
// Grows [lo, hi] by each bone's volume (the record's centre and half extents, in the bone's space)
// as an axis-aligned box around it once placed by the bone's model transform.
void AccumulateBoneVolumeBounds(const SQV* model, const SBoneRecord* volumes, uint32_t count, float4& lo, float4& hi);
// out: count matrices. scales: per-bone x, y, z (scaleCount of them, or null).
void BuildBoneModelMatrices(SMatrix* out, uint32_t count, const SQV* entries, const int32_t* parents,
                            const SVector3* scales, uint32_t scaleCount);
// out: count palette entries. flags bit 0: write the palette; bit 1: apply the override; bit 2:
// scale records are passed.
void BuildSkinningPalette(SSkinningMatrix* out, uint32_t count, const SQV* entries, const SMatrix43* inverseBind,
                          const int32_t* parents, const SVector3* scales, uint32_t scaleCount, uint32_t flags,
                          const SBonePoseOverride* override);
void BuildSkinningPaletteForPose(SSkinningMatrix* out, uint32_t count, const SMeshSkinDesc& meshSkin,
                                 const ZAnimationBonePose* pose, const SBonePoseOverride* override);
