#include "game/ai/CombatPositionScore.h"

#include <algorithm>
#include <cmath>

#include "game/ai/NavigationRayQuery.h"

namespace {

constexpr uint32_t kSightQueryLayer = 5;
constexpr float kDegreesPerRadian = 57.295776f;

float Length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

float ScoreCombatPosition(const ZGridNodeRef& waypoint, const SCombatPositionScoreParams& params,
                          const ZGridNodeRef* observers, uint32_t observerCount, bool coverCheck) {
    const float weightSum = params.m_fDistanceWeight + params.m_fCoverWeight + params.m_fMarkerWeight +
                            params.m_fVisibilityWeight + params.m_fBias;
    if (waypoint.IsEmpty() || !params.m_pDistanceField || weightSum == 0.0f || weightSum != weightSum)
        return kCombatPositionUnusable;
    if (GridIsNodeBlocked(waypoint)) return kCombatPositionUnusable;
    const float4& n = waypoint.m_pNode->vPos;
    const float4& t = params.m_vTarget;
    if (params.m_bLimitElevation) {
        const float4 a(n.x - t.x, n.y - t.y, n.z - t.z, 0.0f);
        const float4 b(a.x, a.y, 0.0f, 0.0f);
        const float la = Length3(a), lb = Length3(b);
        const float cosine = la > 0.0f && lb > 0.0f ? (a.x * b.x + a.y * b.y) / (la * lb) : 0.0f;
        if (std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegreesPerRadian > params.m_fMaxElevationDegrees)
            return kCombatPositionUnusable;
    }
    const float penaltyField = params.m_pPenaltyField ? params.m_pPenaltyField->GetValue(waypoint) * params.m_fPenaltyFieldWeight : 0.0f;
    const float penaltyByte =
        params.m_pPenaltyByteField ? float(params.m_pPenaltyByteField->GetValue(waypoint)) * params.m_fPenaltyByteWeight : 0.0f;
    float marker = params.m_pMarkerByteField && params.m_pMarkerByteField->GetValue(waypoint) >= 1 ? 1.0f : 0.0f;
    // Distance from the ideal range; an unreached waypoint counts nothing.
    const float distance = params.m_pDistanceField->GetValue(waypoint);
    const bool unreached = distance == 1e38f;
    const float distanceTerm =
        unreached ? 0.0f
                  : 1.0f - std::fabs(distance - params.m_fIdealDistance) /
                               std::max(params.m_fDistanceMax - params.m_fIdealDistance, params.m_fIdealDistance);
    // Cover from the first plane that shields the waypoint and is free (or this NPC's).
    float cover = 0.0f;
    if ((marker > 0.0f || (coverCheck && distance <= params.m_fDistanceMax) || unreached) && params.m_pCoverGateField &&
        params.m_pCoverGateField->GetValue(waypoint) > 0.0f) {
        const uint64_t identity = params.m_pReservationIdentity != nullptr ? *params.m_pReservationIdentity : ZCoverPlane::kNoReservation;
        if (const SGridNodeCoverList* covers = GridCoverListAt(params.m_pCoverLists, params.m_nCoverListCount, waypoint.m_nIndex)) {
            covers->ForEachPlane([&](const ZCoverPlane& plane) {
                const bool shields = params.m_bAlternativeCoverTest ? plane.ProvidesCoverFromAlt(t) : plane.ProvidesCoverFrom(t);
                if (!shields || !plane.IsAvailableTo(identity)) return false;
                cover = 1.0f;
                return true;
            });
        }
    }
    if (cover == 0.0f) marker = 0.0f;
    // Visibility: a clear ray, or the share of the observers the waypoint sees.
    float visibility = 0.0f;
    if (params.m_bUseRayForVisibility) {
        visibility = NavigationRayHits(float4(n.x, n.y, n.z + 1.25f, 1.0f), params.m_vSightRayEnd, kSightQueryLayer) ? 0.0f : 1.0f;
    } else if (observerCount > 0) {
        const SReasoningGrid* grid = GetActiveReasoningGrid();
        uint32_t seen = 0;
        for (uint32_t i = 0; i < observerCount && grid != nullptr; ++i) {
            if (observers[i].m_pNode != nullptr &&
                GridHasLineOfSight(*grid, waypoint.m_nIndex, observers[i].m_nIndex, params.m_bVisibilityLayer ? 1 : 0))
                ++seen;
        }
        visibility = float(seen) / float(observerCount);
    }
    if (params.m_bInvertVisibility) visibility = 1.0f - visibility;
    return (params.m_fCoverWeight * cover + params.m_fDistanceWeight * distanceTerm + params.m_fMarkerWeight * marker +
            params.m_fVisibilityWeight * visibility + params.m_fBias - penaltyField - penaltyByte) /
           weightSum;
}
