#include "game/ai/ZGridTacticalPositionJob.h"

#include <algorithm>
#include <cmath>

using ZTacticalJob = ZGridFindBestTacticalPositionSeasonTwoJob;

SFindBestTacticalPositionInput::SFindBestTacticalPositionInput() {
    for (SOrientedBox& box : m_aBoxes)
        box = SOrientedBox{float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 1), 0.0f, 0.0f, 0.0f};
}

ZTacticalJob::ZGridFindBestTacticalPositionSeasonTwoJob(const SFindBestTacticalPositionInput& request) : m_Input(request) {
    if (m_Input.m_nOccupiedCount > SFindBestTacticalPositionInput::kMaxOccupied)
        m_Input.m_nOccupiedCount = SFindBestTacticalPositionInput::kMaxOccupied;
    if (m_Input.m_nRequesterCount > SFindBestTacticalPositionInput::kMaxRequesters)
        m_Input.m_nRequesterCount = SFindBestTacticalPositionInput::kMaxRequesters;
    MakeGridField(m_pOccupancy, uint8_t(FREE));
    MakeGridField(m_pScores, 0.0f);
}

uint8_t ZTacticalJob::Occupancy(uint16_t index) const {
    return index < m_pOccupancy->Size() ? m_pOccupancy->Get(index) : uint8_t(TAKEN);
}

void ZTacticalJob::SetOccupancy(uint16_t index, uint8_t value) {
    if (index < m_pOccupancy->Size()) m_pOccupancy->Set(index, value);
}

bool ZTacticalJob::MarkAround(SGridSearchState& state, uint32_t& units) {
    while (!state.IsHeapEmpty()) {
        const float cost = state.GetCurrentCost();
        const bool within = cost <= m_Input.m_fOccupancyRadius;
        if (within) {
            if (units >= kUnitsPerCall) return false;
            ++units;
            const uint16_t index = state.GetCurrentNode().m_nIndex;
            if (Occupancy(index) == FREE) SetOccupancy(index, NEAR_TAKEN);
        }
        state.Expand(within, 1.0f, nullptr);
    }
    return true;
}

float ZTacticalJob::Score(const SReasoningGrid& grid, const ZGridNodeRef& node, float cost) {
    const float4& p = node.m_pNode->vPos;
    const float4 boxPoint(p.x, p.y, p.z + 1.25f, 1.0f);
    const bool inFirst = m_Input.m_aBoxes[0].ContainsPoint(boxPoint);
    const bool inSecond = !inFirst && m_Input.m_aBoxes[1].ContainsPoint(boxPoint);
    // Distance: full weight within the band, fading over the fall-off outside it.
    float distance = 0.0f;
    const float4 toThreat = p - m_Input.m_vThreat;
    if (!(std::sqrt(toThreat.x * toThreat.x + toThreat.y * toThreat.y + toThreat.z * toThreat.z) < m_Input.m_fThreatClearance)) {
        // Where the fade runs from lo to hi (0 to 1); without a fall-off the band ends sharply.
        auto fade = [](float lo, float hi, float w, float sharp) {
            return hi > lo ? (std::max(lo, std::min(hi, w)) - lo) / (hi - lo) : sharp;
        };
        const float g = m_Input.m_fBandMin, h = m_Input.m_fBandMax, r = m_Input.m_fBandFalloff;
        if (cost < g) {
            distance = fade(std::min(g, g - r), std::max(g, g - r), cost, 0.0f) * m_Input.m_fDistanceWeight;
        } else if (cost > h) {
            distance = (1.0f - fade(std::min(h, h + r), std::max(h, h + r), cost, 1.0f)) * m_Input.m_fDistanceWeight;
        } else {
            distance = m_Input.m_fDistanceWeight;
        }
    }
    // Sight of the lead, else of one of its free neighbours.
    float sight = 0.0f;
    if (GridHasLineOfSight(grid, node.m_nIndex, m_Input.m_Start.m_nIndex, 1)) {
        sight = m_Input.m_fStartSightScore;
    } else {
        for (uint32_t i = 0; i < m_nStartNeighbourCount; ++i) {
            if (GridHasLineOfSight(grid, node.m_nIndex, m_aStartNeighbours[i].m_nIndex, 1)) {
                sight = m_Input.m_fNeighbourSightScore;
                break;
            }
        }
    }
    float cover = 0.0f;
    if (const SGridNodeCoverList* covers = GridCoverListAt(m_Input.m_pCoverLists, m_Input.m_nCoverListCount, node.m_nIndex)) {
        covers->ForEachPlane([&](const ZCoverPlane& plane) {
            if (!plane.ProvidesCoverFrom(m_Input.m_vThreat)) return false;
            cover = m_Input.m_aCoverScores[inFirst ? 1 : (inSecond ? 2 : 0)];
            return true;
        });
    }
    const float box = inFirst ? m_Input.m_fFirstBoxScore : (inSecond ? m_Input.m_fSecondBoxScore : 0.0f);
    float preferred = 0.0f;
    for (uint32_t i = 0; i < m_Input.m_nRequesterCount; ++i) {
        if (m_Input.m_aRequesters[i].m_Preferred.m_pNode == node.m_pNode) {
            preferred = m_Input.m_fPreferredBonus;
            break;
        }
    }
    const float total = distance + sight + cover + box + preferred;
    if (m_Input.m_bDebugFields) {
        const float parts[PART_COUNT] = {distance, sight, cover, box, preferred, total};
        for (uint32_t k = 0; k < PART_COUNT; ++k) m_aDebugParts[k]->SetValue(node.m_nIndex, parts[k]);
    }
    return total;
}

void ZTacticalJob::Assign(uint32_t requester) {
    SGridTacticalAssignment& assignment = m_aAssignments[requester];
    assignment.m_Waypoint = m_BestWaypoint;
    if (m_Input.m_bDebugFields) assignment.m_pPickDebug = std::move(m_pPickDebug);
}

bool ZTacticalJob::Execute(SGridSearchState& state, bool firstCall) {
    if (m_Input.m_Start.IsEmpty() || m_Input.m_nRequesterCount == 0) return true;
    const SReasoningGrid& grid = *state.m_pGrid;
    if (firstCall) {
        ForEachGridNeighbour(&grid, m_Input.m_Start, [&](const ZGridNodeRef& neighbour) {
            if (!neighbour.IsEmpty() && !GridIsNodeBlocked(neighbour)) m_aStartNeighbours[m_nStartNeighbourCount++] = neighbour;
            return false;
        });
        for (uint32_t i = 0; i < m_Input.m_nOccupiedCount; ++i) {
            if (!m_Input.m_aOccupied[i].IsEmpty()) SetOccupancy(m_Input.m_aOccupied[i].m_nIndex, TAKEN);
        }
        if (m_Input.m_bDebugFields) {
            for (ZGridFloatFieldRef& part : m_aDebugParts) MakeGridField(part, 0.0f);
        }
        for (uint32_t i = 0; i < m_Input.m_nRequesterCount; ++i) {
            m_aPending.PushBack(i);
            m_aAssignments.PushBack(SGridTacticalAssignment{});
        }
        m_nRequestersLeft = int32_t(m_Input.m_nRequesterCount);
    }
    ZGridFloatField& scores = *m_pScores;
    uint32_t units = 0;
    for (;;) {
        switch (m_nPhase) {
        case 0: // the space around the occupied waypoints
            while (m_nOccupiedCursor < m_Input.m_nOccupiedCount) {
                if (!m_bSearchStarted) {
                    state.InitFromNode(m_Input.m_aOccupied[m_nOccupiedCursor]);
                    m_bSearchStarted = true;
                }
                if (!MarkAround(state, units)) return false;
                m_bSearchStarted = false;
                ++m_nOccupiedCursor;
            }
            m_nPhase = 1;
            break;
        case 1: // scoring
            if (!m_bSearchStarted) {
                state.InitFromNode(m_Input.m_Start);
                m_bSearchStarted = true;
            }
            while (!state.IsHeapEmpty()) {
                const float cost = state.GetCurrentCost();
                if (cost > m_Input.m_fMaxDistance) {
                    state.Expand(false, 1.0f, nullptr);
                    continue;
                }
                if (units >= kUnitsPerCall) return false;
                ++units;
                const ZGridNodeRef node = state.GetCurrentNode();
                if (Occupancy(node.m_nIndex) != TAKEN && node.m_pNode != m_Input.m_Start.m_pNode && !GridIsNodeBlocked(node))
                    scores.SetValue(node.m_nIndex, Score(grid, node, cost));
                state.Expand(true, 1.0f, nullptr);
            }
            m_bSearchStarted = false;
            m_nPhase = 2;
            break;
        case 2: // the pick: the best score plus the bonus of a free waypoint
            if (!m_bSearchStarted) {
                if (m_Input.m_bDebugFields) {
                    MakeGridField(m_pPickDebug, 0.0f);
                    m_fPickDebugBest = 0.0f;
                }
                state.InitFromNode(m_Input.m_Start);
                m_bSearchStarted = true;
                m_BestWaypoint = ZGridNodeRef();
                m_fBestScore = 0.0f;
            }
            while (!state.IsHeapEmpty()) {
                if (units >= kUnitsPerCall) return false;
                ++units;
                const float cost = state.GetCurrentCost();
                const bool within = cost <= m_Input.m_fMaxDistance;
                if (within) {
                    const ZGridNodeRef node = state.GetCurrentNode();
                    const float score = scores.GetValue(node);
                    const uint8_t occupancy = Occupancy(node.m_nIndex);
                    const float bonus = occupancy == TAKEN ? -score : (occupancy == NEAR_TAKEN ? 0.0f : m_Input.m_fFreeBonus);
                    if (score + bonus > m_fBestScore) {
                        m_BestWaypoint = node;
                        m_fBestScore = score + bonus;
                    }
                    if (m_pPickDebug) {
                        m_pPickDebug->SetValue(node.m_nIndex, bonus);
                        m_fPickDebugBest = m_fBestScore;
                    }
                }
                state.Expand(within, 1.0f, nullptr);
            }
            m_bSearchStarted = false;
            m_nPhase = m_BestWaypoint.IsEmpty() ? 6 : 3;
            break;
        case 3: { // the requester that prefers the pick
            uint32_t found = m_aPending.Size();
            for (uint32_t i = 0; i < m_aPending.Size(); ++i) {
                if (m_Input.m_aRequesters[m_aPending[i]].m_Preferred.m_pNode == m_BestWaypoint.m_pNode) {
                    found = i;
                    break;
                }
            }
            if (found == m_aPending.Size()) {
                m_nPhase = 4;
                break;
            }
            Assign(m_aPending[found]);
            m_aPending.EraseAt(m_aPending.Data() + found); // the later ones move down
            --m_nRequestersLeft;
            m_nPhase = m_nRequestersLeft > 0 && !m_aPending.IsEmpty() ? 5 : 6;
            break;
        }
        case 4: // else the pending requester standing nearest to it
            if (!m_bSearchStarted) {
                state.InitFromNode(m_BestWaypoint);
                m_fNearestCost = 200.0f;
                m_nNearestPending = int32_t(m_aPending.Size());
                m_bSearchStarted = true;
            }
            while (!state.IsHeapEmpty()) {
                if (units >= kUnitsPerCall) return false;
                ++units;
                const ZGridNodeRef node = state.GetCurrentNode();
                const float cost = state.GetCurrentCost();
                for (uint32_t i = 0; i < m_aPending.Size(); ++i) {
                    if (m_Input.m_aRequesters[m_aPending[i]].m_Current.m_pNode == node.m_pNode && cost < m_fNearestCost) {
                        m_fNearestCost = cost;
                        m_nNearestPending = int32_t(i);
                        break;
                    }
                }
                state.Expand(cost <= m_fNearestCost, 1.0f, nullptr);
            }
            m_bSearchStarted = false;
            if (uint32_t(m_nNearestPending) < m_aPending.Size()) {
                Assign(m_aPending[uint32_t(m_nNearestPending)]);
                m_aPending[uint32_t(m_nNearestPending)] = m_aPending.Back();
                m_aPending.PopBack();
            } else {
                m_pPickDebug.Reset(); // nobody takes the pick: its turn is used up all the same
            }
            --m_nRequestersLeft;
            if (m_nRequestersLeft <= 0 || m_aPending.IsEmpty()) {
                m_nPhase = 6;
                return true;
            }
            m_nPhase = 5;
            break;
        case 5: // the space around the pick is taken
            SetOccupancy(m_BestWaypoint.m_nIndex, TAKEN);
            if (!m_bSearchStarted) {
                state.InitFromNode(m_BestWaypoint);
                m_bSearchStarted = true;
            }
            if (!MarkAround(state, units)) return false;
            m_bSearchStarted = false;
            m_nPhase = 2;
            return false; // the next pick starts on the next call
        default:
            return true;
        }
    }
}

ZGridJobHandle StartGridBestTacticalPositionJob(const SFindBestTacticalPositionInput& request) {
    return SubmitGridJob<ZGridFindBestTacticalPositionSeasonTwoJob>(request);
}
