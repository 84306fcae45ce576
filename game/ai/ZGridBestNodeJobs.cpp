#include "game/ai/ZGridBestNodeJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

float PlaneSide(const float4& plane, const float4& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

} // namespace

void SCalculateClosestFloatFieldNodeInput::AddCondition(ZGridFloatField* field, float minimum, float maximum) {
    if (field == nullptr || m_nConditionCount >= kMaxConditions) return;
    SGridFieldCondition& condition = m_aConditions[m_nConditionCount++];
    condition.m_pField.Assign(field);
    condition.m_fMin = minimum;
    condition.m_fMax = maximum;
    condition.m_bAverageWithNeighbours = false;
}

bool ZGridCalculateClosestFloatFieldNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (m_Input.m_Origin.IsEmpty() || !m_Input.m_pSearchedField) return true;
        state.InitFromNode(m_Input.m_Origin);
        m_BestWaypoint = ZGridNodeRef();
    }
    const SReasoningGrid* grid = state.m_pGrid;
    const ZGridFloatField& searched = *m_Input.m_pSearchedField;
    const float4 origin = m_Input.m_Origin.m_pNode->vPos;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        const bool expand = !(cost >= m_Input.m_fMaxDistance);
        if (GridLeaveOut(state, node, m_Input.m_Origin, m_Input.m_Excluded, m_Input.m_ExclusionPlanes, expand)) return;
        const float4& p = node.m_pNode->vPos;
        float value = searched.GetValue(node);
        if (m_Input.m_fMinValue <= value && value <= m_Input.m_fMaxValue) {
            float distance = cost;
            if (m_Input.m_bUseDirection) {
                const float ox = p.x - origin.x, oy = p.y - origin.y, oz = p.z - origin.z;
                const float length = std::sqrt(ox * ox + oy * oy + oz * oz);
                const float nx = length > 0.0f ? ox / length : 0.0f, ny = length > 0.0f ? oy / length : 0.0f;
                const float ahead = (nx * m_Input.m_vDirection.x + ny * m_Input.m_vDirection.y + 1.0f) * 0.5f;
                value *= ahead;
                distance *= 1.0f - ahead;
            }
            if (m_Input.m_bUseHalfSpace && PlaneSide(m_Input.m_vHalfSpacePlane, p) > 0.0f) distance = 0.0f;
            const bool better = (m_fBestValueTerm - value) * m_Input.m_fValueWeight + (m_fBestDistanceTerm - distance) > 0.0f &&
                          distance > m_Input.m_fMinDistance &&
                          GridHasNeighboursInRange(grid, searched, node, m_Input.m_fMinValue, m_Input.m_fMaxValue,
                                                   m_Input.m_nNeighbourLimit);
            if (better && GridConditionsHold(m_Input.m_aConditions, m_Input.m_nConditionCount, grid, node)) {
                m_BestWaypoint = node;
                m_fBestValueTerm = value;
                m_fBestDistanceTerm = distance;
            }
        }
        state.Expand(expand, 1.0f, nullptr);
    });
}

bool ZGridFindBestEscapeLocation::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_BestWaypoint = ZGridNodeRef();
        m_fBestScore = m_fRunningBestScore = kNoScore;
        m_bFound = false;
        if (m_Input.m_Origin.IsEmpty() || !m_Input.m_pEscapeField) return true;
        state.InitFromNode(m_Input.m_Origin);
    }
    const SReasoningGrid* grid = state.m_pGrid;
    const ZGridFloatField& escape = *m_Input.m_pEscapeField;
    for (uint32_t handled = 0; !state.IsHeapEmpty(); ++handled) {
        const ZGridNodeRef node = state.GetCurrentNode();
        const float cost = state.GetCurrentCost();
        float score = kNoScore;
        if (!GridIsNodeBlocked(node)) {
            const float value = escape.GetValue(node);
            score = value > 0.0f ? (1.0f - cost / m_Input.m_fFallOffDistance) * value : 0.0f;
        }
        if (score > m_fRunningBestScore) {
            m_fRunningBestScore = m_fBestScore = score;
            m_BestWaypoint = node;
            m_bFound = true;
        }
        // Inside a fully valued region the search stops; the first waypoint of a call always
        // expands.
        const bool allNonZero = handled != 0 && !ForEachGridNeighbour(grid, node, [&](const ZGridNodeRef& neighbour) {
            const float value = escape.GetValue(neighbour);
            return value == 0.0f || value != value;
        });
        state.Expand(!allNonZero, 1.0f, nullptr);
        if (handled >= kWaypointsPerCall) return false;
    }
    return true;
}

ZGridJobHandle StartGridClosestFloatFieldNodeJob(const SCalculateClosestFloatFieldNodeInput& request) {
    return SubmitGridJob<ZGridCalculateClosestFloatFieldNode>(request);
}

ZGridJobHandle StartGridBestEscapeLocationJob(const SFindBestEscapeLocationInput& request) {
    return SubmitGridJob<ZGridFindBestEscapeLocation>(request);
}
