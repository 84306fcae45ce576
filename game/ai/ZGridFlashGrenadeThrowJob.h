#pragma once
// ZGridFindBestFlashGrenadeThrowJob: for each of several targets, the best place from which an
// NPC can throw a flash grenade at it. The candidate throw origins along the thrower's way (each
// with a time value) are kept when the thrower can walk to them one after another on the navmesh,
// snapped to waypoints, and scored against every target it sees from them (the grid's line of
// sight) by throw distance, timing and angle. The result is a list of {throw position, target
// index}, best first.
//
// States: 0 set-up, 1 walk (4 units an origin), 2 snap, 3 score (1 unit a target), 4 order, 5 done;
// 8 units per call. The search state is not used; navmesh questions go through the pathfinder.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SGridFlashTarget {
    ZGridNodeRef m_Node;
    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;          // position
    float m_fDirX = 0.0f, m_fDirY = 0.0f, m_fDirZ = 0.0f; // facing direction
};

struct SFindBestFlashGrenadeThrowInput {
    static constexpr uint32_t kMaxOrigins = 128;
    static constexpr uint32_t kMaxTargets = 128;

    ZGridNodeRef m_Thrower;
    float4 m_aOrigins[kMaxOrigins]; // x, y, z, time value
    uint32_t m_nOriginCount = 0;
    SGridFlashTarget m_aTargets[kMaxTargets];
    uint32_t m_nTargetCount = 0;
    float m_fMinThrowDistance = 0.0f;
    float m_fMaxThrowDistance = 0.0f;
    float m_fTurnRate = 1.0f; // radians per second
    float m_fFirstTimeOffset = 0.0f;
    float m_fSecondTimeOffset = 0.0f;
    bool m_bDebug = false;
};

struct SGridFlashOrigin {
    float4 m_vPosition;
    ZGridNodeRef m_Node;
    float m_fTimeValue = 0.0f;
};

struct SGridFlashThrow {
    float4 m_vThrowPosition;
    uint32_t m_nTargetIndex = 0;
};

// The partial scores of one origin against one target.
struct SGridFlashScore {
    float m_fDistance = 0.0f;
    float m_fTiming = 0.0f;
    float m_fAngle = 0.0f;
    float Total() const { return m_fDistance + m_fTiming + m_fAngle; }
};

class ZGridFindBestFlashGrenadeThrowJob final : public ZGridJob {
public:
    static constexpr int32_t kUnitsPerCall = 8;
    static constexpr int32_t kWalkUnits = 4;
    static constexpr uint32_t kMax = 128;

    explicit ZGridFindBestFlashGrenadeThrowJob(const SFindBestFlashGrenadeThrowInput& request);

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The throws (SGridFlashThrow[128]; m_nResultCount of them), best first.
    void* GetResult() override { return m_aResults; }

    // The score of throwing from the origin at the target (false when the origin does not qualify:
    // at the target, or the throw out of range). Sight is tested by the caller.
    static bool ScoreThrow(const SFindBestFlashGrenadeThrowInput& request, const float4& origin, float originTime,
                           const SGridFlashTarget& target, SGridFlashScore& out);

    // With debug set: what tools show.
    struct SDebugTarget {
        uint32_t m_nTarget = 0;
        SGridFlashScore m_Score;
        float4 m_vOrigin;
    };
    struct SDebugRecord {
        TArray<SDebugTarget> m_aTargets;
        TArray<float4> m_aReachableOrigins;
        TArray<SGridFlashOrigin> m_aOriginWaypoints;
    };

    SFindBestFlashGrenadeThrowInput m_Input;
    SGridFlashThrow m_aResults[kMax];
    uint32_t m_nResultCount = 0;
    SDebugRecord* m_pDebug = nullptr;
    struct SReachableOrigin {
        float4 m_vPosition;
        float m_fTimeValue = 0.0f;
    } m_aReachable[kMax];
    uint32_t m_nReachableCount = 0;
    SGridFlashOrigin m_aOriginWaypoints[kMax];
    uint32_t m_nOriginWaypointCount = 0;
    struct SCandidate {
        uint32_t m_nTarget = 0;
        float m_fScore = 0.0f;
        int32_t m_aUnused[2] = {-1, -1};
        float4 m_vThrowPosition;
    } m_aCandidates[kMax];
    uint32_t m_nCandidateCount = 0;
    int32_t m_nState = 0;
    uint32_t m_nCursor = 0;
    SPFLocation m_CurrentLocation;

    ~ZGridFindBestFlashGrenadeThrowJob() override;

private:
    void UseFallbackOrigin();
};

ZGridJobHandle StartGridBestFlashGrenadeThrowJob(const SFindBestFlashGrenadeThrowInput& request);
