#include "game/ai/ZGridPursuitJobs.h"

#include <cmath>

#include "runtime/core/io/RandomUInt32.h"

namespace {

float DistanceSquared(const float4& a, const float4& b) {
    const float4 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

uint32_t CountLinks(const SGWaypoint& waypoint) {
    uint16_t links[8];
    GetWaypointLinks(waypoint, links);
    uint32_t count = 0;
    for (const uint16_t link : links) count += link != kNoWaypoint ? 1 : 0;
    return count;
}

} // namespace

ZGridFindPursuitLocationsJob::ZGridFindPursuitLocationsJob(const SFindPursuitLocationsInput& request) : m_Input(request) {
    if (m_Input.m_nWeightingObserverCount > SFindPursuitLocationsInput::kMaxObservers)
        m_Input.m_nWeightingObserverCount = SFindPursuitLocationsInput::kMaxObservers;
    if (m_Input.m_nExcludingObserverCount > SFindPursuitLocationsInput::kMaxObservers)
        m_Input.m_nExcludingObserverCount = SFindPursuitLocationsInput::kMaxObservers;
}

bool ZGridFindPursuitLocationsJob::Sees(const SReasoningGrid& grid, const ZGridNodeRef& observer, const ZGridNodeRef& node) const {
    return observer.m_pNode != nullptr && node.m_pNode != nullptr &&
           GridHasLineOfSight(grid, observer.m_nIndex, node.m_nIndex, 0) &&
           GridHasLineOfSight(grid, observer.m_nIndex, node.m_nIndex, 1) &&
           DistanceSquared(observer.m_pNode->vPos, node.m_pNode->vPos) <= m_fSightRadiusSquared;
}

bool ZGridFindPursuitLocationsJob::SeenByAny(const SReasoningGrid& grid, const ZGridNodeRef* observers, uint32_t count,
                                             const ZGridNodeRef& node) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (Sees(grid, observers[i], node)) return true;
    }
    return false;
}

bool ZGridFindPursuitLocationsJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        m_fSightRadiusSquared = m_Input.m_fSightRadius * m_Input.m_fSightRadius;
    }
    const SReasoningGrid& grid = *state.m_pGrid;
    ZGridFloatField* marker = m_Input.m_pMarkerField.Get();
    // The search: candidates by their number of links.
    const bool searching = !RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const bool expand = state.GetCurrentCost() < m_Input.m_fMaxDistance;
        if (SeenByAny(grid, m_Input.m_aWeightingObservers, m_Input.m_nWeightingObserverCount, node)) {
            if (marker != nullptr) marker->SetValue(node.m_nIndex, 2.0f);
            state.Expand(expand, node.m_pNode == m_Input.m_Start.m_pNode ? 1.0f : m_Input.m_fCostScale, nullptr);
            return;
        }
        if (SeenByAny(grid, m_Input.m_aExcludingObservers, m_Input.m_nExcludingObserverCount, node)) {
            if (marker != nullptr) marker->SetValue(node.m_nIndex, 3.0f);
            state.Expand(expand, 1.0f, nullptr);
            return;
        }
        m_aCandidates[CountLinks(*node.m_pNode)].PushBack(node);
        if (marker != nullptr) marker->SetValue(node.m_nIndex, 1.0f);
        state.Expand(expand, 1.0f, nullptr);
    });
    if (searching) return false;
    // The selection: the best-linked groups first; the group without links is never used.
    uint32_t examined = 0;
    const float minSpacingSquared = m_Input.m_fMinSpacing * m_Input.m_fMinSpacing;
    for (int32_t links = 8; links >= 1 && examined < kExaminationsPerCall; --links) {
        TArray<ZGridNodeRef>& group = m_aCandidates[links];
        while (!group.IsEmpty() && examined < kExaminationsPerCall) {
            const uint32_t pick = RandomUInt32() % group.Size();
            const ZGridNodeRef chosen = group[pick];
            group.EraseAt(group.Data() + pick);
            if (m_nResultCount < kMaxResults) m_aResults[m_nResultCount++] = chosen;
            // Candidates the chosen one sees nearby are not worth another look.
            for (uint32_t g = 1; g <= 8; ++g) {
                TArray<ZGridNodeRef>& other = m_aCandidates[g];
                for (uint32_t k = 0; k < other.Size();) {
                    ++examined;
                    const ZGridNodeRef& candidate = other[k];
                    if (candidate.m_pNode != nullptr && chosen.m_pNode != nullptr &&
                        GridHasLineOfSight(grid, candidate.m_nIndex, chosen.m_nIndex, 0) &&
                        DistanceSquared(candidate.m_pNode->vPos, chosen.m_pNode->vPos) < minSpacingSquared) {
                        other.EraseAt(other.Data() + k);
                    } else {
                        ++k;
                    }
                }
            }
        }
    }
    for (uint32_t links = 1; links <= 8; ++links) {
        if (!m_aCandidates[links].IsEmpty()) return false;
    }
    return true;
}

bool ZGridFindPursuitFollowUpNodeJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        // Without the waypoint the target came from there is no ahead to look towards.
        if (m_Input.m_Start.IsEmpty() || m_Input.m_Previous.IsEmpty()) return true;
        state.InitFromNode(m_Input.m_Start);
    }
    const float4 a = m_Input.m_Start.m_pNode->vPos;
    const float4 back = a - m_Input.m_Previous.m_pNode->vPos;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        if (m_Input.m_fMinDistance <= cost && cost <= m_Input.m_fMaxDistance) {
            const float4 d = node.m_pNode->vPos - a;
            float score = std::fabs(cost - m_Input.m_fIdealDistance);
            if (d.x * back.x + d.y * back.y + d.z * back.z < 0.0f) score += kBehindPenalty;
            if (score < m_fBestScore) {
                m_Result = node;
                m_fBestScore = score;
            }
        }
        state.Expand(cost < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridFindConfusedTargetNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Result = ZGridNodeRef();
        if (m_Input.m_Start.IsEmpty()) return true;
        if (!m_Input.m_pLimitField || !m_Input.m_pDistanceField || !m_Input.m_pExcludedField ||
            m_Input.m_fDistanceLimit < 1.0f / 4096.0f)
            return true;
        if (m_Input.m_pLimitField->GetValue(m_Input.m_Start) > m_Input.m_fFieldLimit) {
            m_Result = m_Input.m_Fallback;
            return true;
        }
        state.InitFromNode(m_Input.m_Start);
    }
    const bool done = RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float limit = m_Input.m_pLimitField->GetValue(node);
        const float distance = m_Input.m_pDistanceField->GetValue(node);
        if (limit >= m_Input.m_fFieldLimit || distance >= m_Input.m_fDistanceLimit) {
            state.Expand(false, 1.0f, nullptr);
            return;
        }
        if (m_Input.m_pExcludedField->GetValue(node) == 0 && distance > 1.0f) m_aCandidates.PushBack(node);
        state.Expand(state.GetCurrentCost() < m_Input.m_fDistanceLimit, 1.0f, nullptr);
    });
    if (!done) return false;
    if (!m_aCandidates.IsEmpty()) m_Result = m_aCandidates[RandomUInt32() % m_aCandidates.Size()];
    return true;
}

ZGridJobHandle StartGridPursuitLocationsJob(const SFindPursuitLocationsInput& request) {
    return SubmitGridJob<ZGridFindPursuitLocationsJob>(request);
}

ZGridJobHandle StartGridPursuitFollowUpNodeJob(const SFindPursuitFollowUpNodeInput& request) {
    return SubmitGridJob<ZGridFindPursuitFollowUpNodeJob>(request);
}

ZGridJobHandle StartGridConfusedTargetNodeJob(const SFindConfusedTargetNodeInput& request) {
    return SubmitGridJob<ZGridFindConfusedTargetNode>(request);
}
