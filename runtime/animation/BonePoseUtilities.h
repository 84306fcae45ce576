#pragma once
// Bone pose utilities of the animation runtime and the network module: a skeleton's local bone
// transforms composed into model space, the model-space bounds of the boxes attached to the bones,
// and the 102-entry bone index table that networks are bound with.
#include <cstdint>

#include "runtime/animation/BoneTransforms.h"

// Model space from local transforms: bone 0 is copied; bone i (i >= 1) is its local transform,
// then its parent's model transform (rotation local x parent, translation parent + parent's
// rotation applied to the local one). A parent index that does not come before the bone (or is
// negative) leaves the bone in its local transform. Nothing for a count of 0.
void ComposeModelSpacePose(SQV* out, const SQV* local, const int32_t* parents, uint32_t count);

// The bounds of every bone's box (its record's centre and half extents in the bone's space) once
// placed by the model-space pose of the local transforms; +1e38 / -1e38 (empty) for no bones.
void ComputeBoneBoxBounds(float4& min, float4& max, const SQV* local, const int32_t* parents, const SBoneRecord* boxes,
                          uint32_t count);

// 102 bone indices (-1: none) and a count.
struct SBoneIndexTable {
    static constexpr uint32_t kEntries = 102;
    int16_t m_aEntries[kEntries];
    int32_t m_nCount;
};
static_assert(sizeof(SBoneIndexTable) == 208 && offsetof(SBoneIndexTable, m_nCount) == 204);

namespace BoneIndexTable {
// Every entry and the count -1.
void Clear(SBoneIndexTable& table);
// The default binding: entries 0-14 = 0-14, 15-21 = 16-22, 22-57 = 24-59, 58-71 none,
// 72-101 = 74-103; count 144.
void SetDefault(SBoneIndexTable& table);
} // namespace BoneIndexTable
