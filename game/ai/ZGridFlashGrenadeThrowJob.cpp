#include "game/ai/ZGridFlashGrenadeThrowJob.h"

#include <algorithm>
#include <cmath>

#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"

namespace {

constexpr float kPi = 3.14159265358979f;

SVector3 ToVector3(const float4& p) { return SVector3{p.x, p.y, p.z}; }

} // namespace

ZGridFindBestFlashGrenadeThrowJob::ZGridFindBestFlashGrenadeThrowJob(const SFindBestFlashGrenadeThrowInput& request)
    : m_Input(request) {
    if (m_Input.m_nOriginCount > SFindBestFlashGrenadeThrowInput::kMaxOrigins)
        m_Input.m_nOriginCount = SFindBestFlashGrenadeThrowInput::kMaxOrigins;
    if (m_Input.m_nTargetCount > SFindBestFlashGrenadeThrowInput::kMaxTargets)
        m_Input.m_nTargetCount = SFindBestFlashGrenadeThrowInput::kMaxTargets;
}

ZGridFindBestFlashGrenadeThrowJob::~ZGridFindBestFlashGrenadeThrowJob() { DeleteObject(m_pDebug); }

bool ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(const SFindBestFlashGrenadeThrowInput& request, const float4& origin,
                                                   float originTime, const SGridFlashTarget& target, SGridFlashScore& out) {
    const float tx = origin.x - target.m_fX, ty = origin.y - target.m_fY, tz = origin.z - target.m_fZ;
    constexpr float kSame = 1.0f / 4096.0f;
    if (std::fabs(tx) <= kSame && std::fabs(ty) <= kSame && std::fabs(tz) <= kSame) return false;
    const float distance = std::sqrt(tx * tx + ty * ty + tz * tz);
    if (!(request.m_fMinThrowDistance <= distance && distance <= request.m_fMaxThrowDistance)) return false;
    const float facing = (tx * target.m_fDirX + ty * target.m_fDirY + tz * target.m_fDirZ) / distance;
    const float angle = std::acos(std::clamp(facing, -1.0f, 1.0f));
    // Distance: 10 in the middle of the range, 0 at its ends.
    const float lo = std::min(request.m_fMinThrowDistance, request.m_fMaxThrowDistance);
    const float hi = std::max(request.m_fMinThrowDistance, request.m_fMaxThrowDistance);
    const float x = hi > lo ? (std::max(lo, std::min(distance, hi)) - lo) / (hi - lo) : 0.0f;
    out.m_fDistance = (1.0f - std::fabs(2.0f * x - 1.0f)) * 10.0f;
    // Timing: how far the throw's moment (the two offsets and the turn) is from the origin's time.
    const float turn = request.m_fTurnRate > 0.0f ? angle / request.m_fTurnRate : 0.0f;
    const float mismatch = std::clamp(std::fabs(request.m_fSecondTimeOffset + request.m_fFirstTimeOffset + turn - originTime), 0.0f, 4.0f);
    out.m_fTiming = 20.0f - 5.0f * mismatch;
    // Angle: 20 from straight ahead of the target's facing, 0 from straight behind.
    out.m_fAngle = 20.0f - std::clamp(angle, 0.0f, kPi) * 20.0f / kPi;
    return true;
}

void ZGridFindBestFlashGrenadeThrowJob::UseFallbackOrigin() {
    const float4& p = m_Input.m_Thrower.m_pNode->vPos;
    m_aReachable[m_nReachableCount++] = SReachableOrigin{float4(p.x, p.y, p.z, 1.0f), 0.0f};
}

bool ZGridFindBestFlashGrenadeThrowJob::Execute(SGridSearchState&, bool) {
    int32_t units = 0;
    for (;;) {
        switch (m_nState) {
        case 0: { // set-up
            if (m_Input.m_Thrower.IsEmpty()) {
                m_nState = 5; // nobody to throw: no results
                break;
            }
            if (m_Input.m_bDebug) {
                DeleteObject(m_pDebug);
                m_pDebug = NewObject<SDebugRecord>();
                m_pDebug->m_aTargets.Reserve(m_Input.m_nTargetCount);
            }
            if (m_Input.m_nOriginCount == 0) {
                UseFallbackOrigin();
                m_nState = 2;
                break;
            }
            std::stable_sort(m_Input.m_aOrigins, m_Input.m_aOrigins + m_Input.m_nOriginCount,
                             [](const float4& a, const float4& b) { return a.w < b.w; });
            if (PathfinderProjectLocation(ToVector3(m_Input.m_Thrower.m_pNode->vPos), m_CurrentLocation, 2.0f)) {
                m_nCursor = 0;
                m_nState = 1;
            } else {
                UseFallbackOrigin();
                m_nState = 2;
            }
            break;
        }
        case 1: // walk from each reachable origin to the next
            if (m_CurrentLocation.m_Handle.IsValid()) {
                for (; m_nCursor < m_Input.m_nOriginCount; ++m_nCursor) {
                    if (units >= kUnitsPerCall) return false;
                    units += kWalkUnits;
                    const float4& origin = m_Input.m_aOrigins[m_nCursor];
                    SPFLocation reached = PathfinderFindBestReachableLocation(m_CurrentLocation, ToVector3(origin), 3.0f, 5.0f);
                    if (reached.m_Handle.IsValid()) {
                        m_aReachable[m_nReachableCount++] = SReachableOrigin{reached.GetPosition4(), origin.w};
                        m_CurrentLocation = reached;
                    }
                }
            }
            if (m_nReachableCount == 0) UseFallbackOrigin();
            if (m_pDebug != nullptr) {
                for (uint32_t i = 0; i < m_nReachableCount; ++i) m_pDebug->m_aReachableOrigins.PushBack(m_aReachable[i].m_vPosition);
            }
            m_nState = 2;
            break;
        case 2: // the origins snapped to waypoints
            for (uint32_t i = 0; i < m_nReachableCount; ++i) {
                const ZGridNodeRef node = GridFindNearestWaypoint(m_aReachable[i].m_vPosition);
                if (!node.IsEmpty())
                    m_aOriginWaypoints[m_nOriginWaypointCount++] = SGridFlashOrigin{m_aReachable[i].m_vPosition, node, m_aReachable[i].m_fTimeValue};
            }
            if (m_nOriginWaypointCount == 0) {
                const float4& p = m_Input.m_Thrower.m_pNode->vPos;
                m_aOriginWaypoints[m_nOriginWaypointCount++] = SGridFlashOrigin{float4(p.x, p.y, p.z, 1.0f), m_Input.m_Thrower, 0.0f};
            }
            if (m_pDebug != nullptr) {
                for (uint32_t i = 0; i < m_nOriginWaypointCount; ++i) m_pDebug->m_aOriginWaypoints.PushBack(m_aOriginWaypoints[i]);
            }
            m_nCursor = 0;
            m_nState = 3;
            break;
        case 3: { // every target against every origin it sees
            const SReasoningGrid* grid = GetActiveReasoningGrid();
            for (; m_nCursor < m_Input.m_nTargetCount; ++m_nCursor) {
                if (units >= kUnitsPerCall) return false;
                units += 1;
                const SGridFlashTarget& target = m_Input.m_aTargets[m_nCursor];
                float best = -1.0f;
                float4 throwPosition;
                SGridFlashScore bestParts;
                for (uint32_t o = 0; o < m_nOriginWaypointCount && grid != nullptr; ++o) {
                    const SGridFlashOrigin& origin = m_aOriginWaypoints[o];
                    if (target.m_Node.IsEmpty() || origin.m_Node.IsEmpty() ||
                        !GridHasLineOfSight(*grid, target.m_Node.m_nIndex, origin.m_Node.m_nIndex, 1))
                        continue;
                    SGridFlashScore score;
                    if (!ScoreThrow(m_Input, origin.m_vPosition, origin.m_fTimeValue, target, score)) continue;
                    if (score.Total() > best) {
                        best = score.Total();
                        throwPosition = origin.m_vPosition;
                        bestParts = score;
                    }
                }
                if (best > -1.0f) {
                    SCandidate& candidate = m_aCandidates[m_nCandidateCount++];
                    candidate.m_nTarget = m_nCursor;
                    candidate.m_fScore = best;
                    candidate.m_vThrowPosition = throwPosition;
                    if (m_pDebug != nullptr) m_pDebug->m_aTargets.PushBack(SDebugTarget{m_nCursor, bestParts, throwPosition});
                }
            }
            m_nState = 4;
            break;
        }
        case 4: // the best throws first
            std::stable_sort(m_aCandidates, m_aCandidates + m_nCandidateCount,
                             [](const SCandidate& a, const SCandidate& b) { return a.m_fScore > b.m_fScore; });
            for (uint32_t i = 0; i < m_nCandidateCount; ++i)
                m_aResults[m_nResultCount++] = SGridFlashThrow{m_aCandidates[i].m_vThrowPosition, m_aCandidates[i].m_nTarget};
            m_nState = 5;
            return true;
        default:
            return true;
        }
    }
}

ZGridJobHandle StartGridBestFlashGrenadeThrowJob(const SFindBestFlashGrenadeThrowInput& request) {
    return SubmitGridJob<ZGridFindBestFlashGrenadeThrowJob>(request);
}
