#pragma once
// ZGridFindBestTacticalPositionSeasonTwoJob: combat positions for a group of NPCs in one job.
// It scores every waypoint around the lead NPC's waypoint for fighting a threat (path distance in
// a preferred band, line of sight to the lead, cover against the threat, two designer boxes, a
// bonus for requesters' preferred waypoints), then repeatedly takes the best free waypoint, gives
// it to the requester that prefers it (else the requester standing nearest to it) and marks the
// space around it as taken, until every requester is served or nothing is left.
//
// Phases: 0 marks the space around the occupied waypoints, 1 scores, then picks (2), hands out
// (3 preferred, 4 nearest) and takes the space around the pick (5) until done (6). 50 units of work
// per call, shared by the phases; a take always ends the call.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "game/ai/ZGridCoverJobs.h"
#include "runtime/core/math/Overlap.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SGridTacticalRequester {
    ZGridNodeRef m_Current;   // where the requester stands
    ZGridNodeRef m_Preferred; // the waypoint it would like
};

struct SFindBestTacticalPositionInput {
    static constexpr uint32_t kMaxOccupied = 128;
    static constexpr uint32_t kMaxRequesters = 512;

    SFindBestTacticalPositionInput();

    ZGridNodeRef m_Start;
    float4 m_vThreat = float4(1e38f, 1e38f, 1e38f, 1e38f);
    float m_fMaxDistance = 0.0f;
    float m_fBandMin = 0.0f;
    float m_fBandMax = 0.0f;
    float m_fBandFalloff = 0.0f;
    float m_fThreatClearance = 0.0f;
    float m_fDistanceWeight = 0.0f;
    float m_fOccupancyRadius = 0.0f;
    float m_fFreeBonus = 0.0f;
    float m_fStartSightScore = 0.0f;
    float m_fNeighbourSightScore = 0.0f;
    SOrientedBox m_aBoxes[2];
    float m_fFirstBoxScore = 0.0f;
    float m_fSecondBoxScore = 0.0f;
    // The caller's cover table: one list per waypoint, m_nCoverListCount of them (it must outlive
    // the job); waypoints beyond it have no cover.
    const SGridNodeCoverList* m_pCoverLists = nullptr;
    uint32_t m_nCoverListCount = 0;
    float m_aCoverScores[3] = {}; // outside both boxes, inside the first, inside the second
    ZGridNodeRef m_aOccupied[kMaxOccupied];
    uint32_t m_nOccupiedCount = 0;
    SGridTacticalRequester m_aRequesters[kMaxRequesters];
    uint32_t m_nRequesterCount = 0;
    float m_fPreferredBonus = 0.0f;
    bool m_bDebugFields = false;
};

struct SGridTacticalAssignment {
    ZGridNodeRef m_Waypoint;          // empty until assigned
    ZGridFloatFieldRef m_pPickDebug;  // with debug fields: the pick's bonus per waypoint
};

class ZGridFindBestTacticalPositionSeasonTwoJob final : public ZGridJob {
public:
    static constexpr uint32_t kUnitsPerCall = 50;
    enum EOccupancy : uint8_t { FREE = 0, NEAR_TAKEN = 1, TAKEN = 2 };
    enum EScorePart : uint32_t { PART_DISTANCE, PART_SIGHT, PART_COVER, PART_BOX, PART_PREFERRED, PART_TOTAL, PART_COUNT };

    explicit ZGridFindBestTacticalPositionSeasonTwoJob(const SFindBestTacticalPositionInput& request);

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The assignments (TArray<SGridTacticalAssignment>), one per requester.
    void* GetResult() override { return &m_aAssignments; }

    SFindBestTacticalPositionInput m_Input;
    TArray<SGridTacticalAssignment> m_aAssignments;
    ZGridFloatFieldRef m_aDebugParts[PART_COUNT]; // with debug fields
    ZGridByteFieldRef m_pOccupancy;
    ZGridFloatFieldRef m_pScores;
    uint32_t m_nOccupiedCursor = 0;
    ZGridNodeRef m_aStartNeighbours[8];
    uint32_t m_nStartNeighbourCount = 0;
    ZGridNodeRef m_BestWaypoint;
    float m_fBestScore = 0.0f;
    int32_t m_nRequestersLeft = 0;
    TArray<uint32_t> m_aPending;
    int32_t m_nNearestPending = 0;
    float m_fNearestCost = 0.0f;
    int32_t m_nPhase = 0;
    bool m_bSearchStarted = false;
    ZGridFloatFieldRef m_pPickDebug;
    float m_fPickDebugBest = 0.0f;

private:
    uint8_t Occupancy(uint16_t index) const;
    void SetOccupancy(uint16_t index, uint8_t value);
    // Marks the free waypoints within the occupancy radius of the search's start as near a taken
    // one; false when the budget ran out.
    bool MarkAround(SGridSearchState& state, uint32_t& units);
    // Scores the waypoint (phase 1).
    float Score(const SReasoningGrid& grid, const ZGridNodeRef& node, float cost);
    void Assign(uint32_t requester);
};

ZGridJobHandle StartGridBestTacticalPositionJob(const SFindBestTacticalPositionInput& request);
