#include "game/ai/ZGridNodePickingJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

} // namespace

bool ZGridCalculateBestSearchNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (m_Input.m_Start.IsEmpty() || !m_Input.m_pSearchField) return true;
        state.InitFromNode(m_Input.m_Start);
        m_Result = ZGridNodeRef();
    }
    const SReasoningGrid* grid = state.m_pGrid;
    const ZGridFloatField& search = *m_Input.m_pSearchField;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        const bool expand = cost < m_Input.m_fMaxDistance;
        if (GridLeaveOut(state, node, m_Input.m_Start, m_Input.m_Excluded, m_Input.m_HalfSpaces, expand)) return;
        const float value = search.GetValue(node);
        if (cost > m_Input.m_fMinDistance && m_Input.m_fMinValue <= value && value <= m_Input.m_fMaxValue) {
            const float weight = m_Input.m_pWeightField && m_Input.m_pWeightField->GetValue(node) > 0.0f ? 2.0f : 1.0f;
            const float score = value * value * weight / cost;
            if (score > m_fBestScore &&
                GridHasNeighboursInRange(grid, search, node, m_Input.m_fMinValue, m_Input.m_fMaxValue, m_Input.m_nRequiredNeighbours) &&
                GridConditionsHold(m_Input.m_aFilters, m_Input.m_nFilterCount, grid, node)) {
                m_Result = node;
                m_fBestScore = score;
            }
        }
        state.Expand(expand, 1.0f, nullptr);
    });
}

bool ZGridFindHighestValueFloatFieldNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Result = ZGridNodeRef();
        if (m_Input.m_Start.IsEmpty() || !m_Input.m_pField) return true;
        state.InitFromNode(m_Input.m_Start);
    }
    const SReasoningGrid* grid = state.m_pGrid;
    const ZGridFloatField& field = *m_Input.m_pField;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const bool considered = !m_Input.m_Excluded.Contains(node) && !m_Input.m_HalfSpaces.IsOutside(node.m_pNode->vPos) &&
                                !GridIsNodeBlocked(node);
        const float value = field.GetValue(node);
        if (considered && m_Input.m_fMin <= value && value <= m_Input.m_fMax && !(value < m_fBestValue)) {
            bool replace = true;
            if (value == m_fBestValue && !m_Result.IsEmpty())
                replace = GridNeighbourFieldSum(grid, field, m_Result) < GridNeighbourFieldSum(grid, field, node);
            if (replace) {
                m_Result = node;
                m_fBestValue = value;
            }
        }
        state.Expand(state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridCalculateMoveAwayNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Result = ZGridNodeRef();
        if (m_Input.m_Start.IsEmpty() || !m_Input.m_pField || m_Input.m_fMinIncrease < kSmallestIncrease) return true;
        m_fStartValue = m_Input.m_pField->GetValue(m_Input.m_Start);
        state.InitFromNode(m_Input.m_Start);
    }
    const ZGridFloatField& field = *m_Input.m_pField;
    for (uint32_t handled = 0; !state.IsHeapEmpty(); ++handled) {
        if (handled == kWaypointsPerCall) return false;
        const ZGridNodeRef node = state.GetCurrentNode();
        if (field.GetValue(node) > m_fStartValue + m_Input.m_fMinIncrease) {
            m_Result = node;
            return true;
        }
        state.Expand(state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    }
    return true;
}

bool ZGridCalculateBestLOSNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_fBestScore = -1000.0f;
        if (m_Input.m_Reference.IsEmpty() || m_Input.m_Target.IsEmpty() || !m_Input.m_pRangeField || !m_Input.m_pPenaltyField)
            return true;
        m_Result = ZGridNodeRef();
        m_fRangeScale = m_Input.m_pRangeField->GetValue(m_Input.m_Reference);
        state.InitFromNode(m_Input.m_Target);
    }
    const SReasoningGrid& grid = *state.m_pGrid;
    const uint16_t target = m_Input.m_Target.m_nIndex;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        float score = -1000.0f;
        if (!m_Input.m_Excluded.Contains(node) && !m_Input.m_HalfSpaces.IsOutside(node.m_pNode->vPos) &&
            !GridIsNodeBlocked(node)) {
            const float range = m_Input.m_pRangeField->GetValue(node);
            const float penalty = m_Input.m_pPenaltyField->GetValue(node);
            // Robust sight: the waypoint and every neighbour of it see the target.
            bool robust = GridHasLineOfSight(grid, node.m_nIndex, target, 1);
            if (robust) {
                robust = !ForEachGridNeighbour(&grid, node, [&](const ZGridNodeRef& neighbour) {
                    return !neighbour.IsEmpty() && !GridHasLineOfSight(grid, neighbour.m_nIndex, target, 1);
                });
            }
            float inRange = 1.0f - std::fabs(range - m_Input.m_fIdealRange) / m_fRangeScale;
            inRange = inRange < 0.0f ? 0.0f : (inRange > 1.0f ? 1.0f : inRange);
            score = inRange * 10.0f + (robust ? 100.0f : 0.0f) + (1.0f - penalty / m_fRangeScale);
        }
        if (score > m_fBestScore) {
            m_Result = node;
            m_fBestScore = score;
        }
        state.Expand(state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridCalculateBestWeightedNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Result = ZGridNodeRef();
        m_aSpareResults[0] = m_aSpareResults[1] = ZGridNodeRef();
        m_bFound = false;
        if (m_Request.m_Start.IsEmpty() || !m_Request.m_pPrimaryField) return true;
        if (!m_Request.m_pQuery || !m_Request.m_pQuery->m_bAllTermsReady) return true;
        state.InitFromNode(m_Request.m_Start);
    }
    const TArray<SGridNodeQueryTerm*>& terms = m_Request.m_pQuery->m_aTerms;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        if (node.m_pNode != m_Request.m_Start.m_pNode && GridIsNodeBlocked(node)) {
            state.Expand(false, 1.0f, nullptr);
            return;
        }
        bool valid = true;
        float score = 0.0f;
        for (const SGridNodeQueryTerm* term : terms) {
            if (term->m_pUtility == nullptr) continue;
            if (!term->m_pField || !term->m_pUtility->IsNodeValid(*term->m_pField, node)) {
                valid = false;
                break;
            }
            score += term->m_pUtility->GetNodeUtility(*term->m_pField, node) * term->m_fWeight;
        }
        if (valid && score > m_fBestScore) {
            m_Result = node;
            m_fBestScore = score;
            m_bFound = true;
        }
        state.Expand(state.GetCurrentCost() < m_Request.m_fSearchRadius, 1.0f, nullptr);
    });
}

ZGridJobHandle StartGridBestWeightedNodeJob(const SGridBestWeightedNodeRequest& request) {
    return SubmitGridJob<ZGridCalculateBestWeightedNode>(request);
}

ZGridJobHandle StartGridBestSearchNodeJob(const SCalculateBestSearchNodeInput& request) {
    return SubmitGridJob<ZGridCalculateBestSearchNode>(request);
}

ZGridJobHandle StartGridHighestValueFloatFieldNodeJob(const SFindHighestValueFloatFieldNodeInput& request) {
    return SubmitGridJob<ZGridFindHighestValueFloatFieldNode>(request);
}

ZGridJobHandle StartGridMoveAwayNodeJob(const SCalculateMoveAwayNodeInput& request) {
    return SubmitGridJob<ZGridCalculateMoveAwayNode>(request);
}

ZGridJobHandle StartGridBestLOSNodeJob(const SCalculateBestLOSNodeInput& request) {
    return SubmitGridJob<ZGridCalculateBestLOSNode>(request);
}
