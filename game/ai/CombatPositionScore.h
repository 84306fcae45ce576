#pragma once
// The score of a waypoint as a sniping position (the sniper combat situation rates waypoints with
// it): distance from an ideal range, cover against the target from the waypoint's cover planes, a
// marker, visibility of observers (or a clear ray), a bias and two penalties, weighted and divided
// by the sum of the weights. -1000 marks a waypoint that cannot be used: blocked, too steep above
// the target, or rated with weights that sum to 0 (no score can be formed).
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "game/ai/ZGridCoverJobs.h"

inline constexpr float kCombatPositionUnusable = -1000.0f;

struct SCombatPositionScoreParams {
    float4 m_vTarget = float4(0, 0, 0, 1);     // where the NPC will shoot at or hide from
    float4 m_vSightRayEnd = float4(0, 0, 0, 1); // where the visibility ray aims
    float m_fDistanceMax = 0.0f;
    float m_fIdealDistance = 0.0f;
    float m_fDistanceWeight = 0.0f;
    float m_fCoverWeight = 0.0f;
    float m_fMarkerWeight = 0.0f;
    float m_fVisibilityWeight = 0.0f;
    float m_fBias = 0.0f;
    float m_fPenaltyFieldWeight = 0.0f;
    float m_fPenaltyByteWeight = 0.0f;
    ZGridFloatFieldRef m_pDistanceField; // required
    ZGridFloatFieldRef m_pCoverGateField;
    ZGridFloatFieldRef m_pPenaltyField;
    ZGridByteFieldRef m_pPenaltyByteField;
    ZGridByteFieldRef m_pMarkerByteField;
    // One cover list per waypoint, m_nCoverListCount of them (the combat service's table).
    const SGridNodeCoverList* m_pCoverLists = nullptr;
    uint32_t m_nCoverListCount = 0;
    const uint64_t* m_pReservationIdentity = nullptr; // the asking NPC's
    bool m_bLimitElevation = false;
    float m_fMaxElevationDegrees = 0.0f;
    bool m_bAlternativeCoverTest = false;
    bool m_bInvertVisibility = false;
    bool m_bVisibilityLayer = false;
    bool m_bUseRayForVisibility = false;
};

// The waypoint's score; observers (up to 9) rate visibility unless a ray is used. The collision
// ray goes through the navigation ray query (query layer 5).
float ScoreCombatPosition(const ZGridNodeRef& waypoint, const SCombatPositionScoreParams& params,
                          const ZGridNodeRef* observers, uint32_t observerCount, bool coverCheck);
