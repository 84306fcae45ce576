#include "game/ai/GridJobSupport.h"

#include <cmath>

namespace {

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

bool GridBoxContains(const SMatrix& transform, const float4& halfExtents, const float4& point) {
    const float4 d = point - transform.Trans;
    return std::fabs(Dot3(d, transform.XAxis)) <= halfExtents.x && std::fabs(Dot3(d, transform.YAxis)) <= halfExtents.y &&
           std::fabs(Dot3(d, transform.ZAxis)) <= halfExtents.z;
}

bool SGridExcludedNodes::Contains(const ZGridNodeRef& node) const {
    const uint32_t count = m_nCount < kCapacity ? m_nCount : kCapacity;
    for (uint32_t i = 0; i < count; ++i) {
        if (m_aNodes[i].m_pNode == node.m_pNode) return true;
    }
    return false;
}

bool SGridHalfSpaces::IsOutside(const float4& position) const {
    const uint32_t count = m_nCount < kCapacity ? m_nCount : kCapacity;
    for (uint32_t i = 0; i < count; ++i) {
        const float4& p = m_aPlanes[i];
        if (p.x * position.x + p.y * position.y + p.z * position.z + p.w < 0.0f) return true;
    }
    return false;
}

float GridNeighbourFieldSum(const SReasoningGrid* grid, const ZGridFloatField& field, const ZGridNodeRef& node,
                            uint32_t* count) {
    float sum = 0.0f;
    uint32_t n = 0;
    ForEachGridNeighbour(grid, node, [&](const ZGridNodeRef& neighbour) {
        sum += field.GetValue(neighbour);
        ++n;
        return false;
    });
    if (count != nullptr) *count = n;
    return sum;
}

bool SGridFieldCondition::Holds(const SReasoningGrid* grid, const ZGridNodeRef& node) const {
    if (!m_pField) return true;
    float value = m_pField->GetValue(node);
    if (m_bAverageWithNeighbours) {
        uint32_t count = 0;
        const float sum = GridNeighbourFieldSum(grid, *m_pField, node, &count);
        value = (value + sum) / float(1 + count);
    }
    return m_fMin <= value && value <= m_fMax;
}

bool GridHasNeighboursInRange(const SReasoningGrid* grid, const ZGridFloatField& field, const ZGridNodeRef& node,
                              float minimum, float maximum, int32_t limit) {
    if (limit <= 0) return true;
    int32_t inRange = 0;
    return ForEachGridNeighbour(grid, node, [&](const ZGridNodeRef& neighbour) {
        const float value = field.GetValue(neighbour);
        if (minimum <= value && value <= maximum) ++inRange;
        return inRange > limit;
    });
}

bool GridLeaveOut(SGridSearchState& state, const ZGridNodeRef& node, const ZGridNodeRef& start,
                  const SGridExcludedNodes& excluded, const SGridHalfSpaces& planes, bool expand) {
    const bool blocked = GridIsNodeBlocked(node);
    if (node.m_pNode != start.m_pNode && (excluded.Contains(node) || planes.IsOutside(node.m_pNode->vPos))) {
        state.Expand(expand && !blocked, 1.0f, nullptr);
        return true;
    }
    if (blocked) {
        state.Expand(false, 1.0f, nullptr);
        return true;
    }
    return false;
}
