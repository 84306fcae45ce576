#include "runtime/animation/BonePoseUtilities.h"

#include <cstddef>

#include "runtime/core/memory/MemoryManager.h"

void ComposeModelSpacePose(SQV* out, const SQV* local, const int32_t* parents, uint32_t count) {
    if (count == 0) return;
    out[0] = local[0];
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t p = parents[i];
        out[i] = p >= 0 && uint32_t(p) < i ? BoneCompose(local[i], out[p]) : local[i];
    }
}

void ComputeBoneBoxBounds(float4& min, float4& max, const SQV* local, const int32_t* parents, const SBoneRecord* boxes,
                          uint32_t count) {
    min = float4::Splat(1e38f);
    max = float4::Splat(-1e38f);
    if (count == 0) return;
    // The model-space pose on the stack for ordinary skeletons, else from the default allocator.
    constexpr uint32_t kOnStack = 256;
    alignas(16) SQV onStack[kOnStack + 1];
    SQV* model = count <= kOnStack ? onStack : static_cast<SQV*>(MemAllocAligned(sizeof(SQV) * (size_t(count) + 1), 16));
    if (model == nullptr) return;
    ComposeModelSpacePose(model, local, parents, count);
    AccumulateBoneVolumeBounds(model, boxes, count, min, max);
    if (model != onStack) MemFree(model);
}

namespace BoneIndexTable {

void Clear(SBoneIndexTable& table) {
    for (int16_t& entry : table.m_aEntries) entry = -1;
    table.m_nCount = -1;
}

void SetDefault(SBoneIndexTable& table) {
    Clear(table);
    // (first entry, last entry, bone index of the first entry)
    static constexpr int16_t kRanges[][3] = {{0, 14, 0}, {15, 21, 16}, {22, 57, 24}, {72, 101, 74}};
    for (const auto& range : kRanges) {
        for (int16_t i = range[0]; i <= range[1]; ++i) table.m_aEntries[i] = int16_t(range[2] + (i - range[0]));
    }
    table.m_nCount = 144;
}

} // namespace BoneIndexTable
