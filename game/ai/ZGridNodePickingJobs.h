#pragma once
// Node-picking jobs: each searches outward from a start waypoint (100 waypoints per call) and
// picks one waypoint by a rule of its own; the result is a ZGridNodeRef, empty when nothing
// qualified. Blocked waypoints (the grid manager's validity field) are treated as each job says.
//  - ZGridCalculateBestSearchNode: the highest search value squared, doubled where a weight field
//    is positive, over the path distance; with neighbour and filter conditions.
//  - ZGridFindHighestValueFloatFieldNode: the highest field value in a range (ties go to the
//    waypoint whose neighbours sum higher).
//  - ZGridCalculateMoveAwayNode: the nearest waypoint whose value exceeds the start's by a margin.
//  - ZGridCalculateBestLOSNode: near a target, the best score of range, robust sight of the target
//    (the waypoint and all its neighbours see it) and penalty.
//  - ZGridCalculateBestWeightedNode: the highest weighted sum of a node query's utilities.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "game/ai/ZGridNodeQuery.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SCalculateBestSearchNodeInput {
    static constexpr uint32_t kMaxFilters = 4;

    ZGridNodeRef m_Start;
    ZGridFloatFieldRef m_pSearchField;
    ZGridFloatFieldRef m_pWeightField; // may be null
    float m_fMinValue = 0.0f;
    float m_fMaxValue = 1e38f;
    float m_fMaxDistance = 0.0f;
    float m_fMinDistance = 0.0f;
    SGridExcludedNodes m_Excluded;
    SGridHalfSpaces m_HalfSpaces;
    int32_t m_nRequiredNeighbours = 0;
    SGridValueFilter m_aFilters[kMaxFilters];
    uint32_t m_nFilterCount = 0;
};

class ZGridCalculateBestSearchNode final : public ZGridJob {
public:
    explicit ZGridCalculateBestSearchNode(const SCalculateBestSearchNodeInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SCalculateBestSearchNodeInput m_Input;
    float m_fBestScore = 0.0f;
    ZGridNodeRef m_Result;
};

struct SFindHighestValueFloatFieldNodeInput {
    ZGridNodeRef m_Start;
    ZGridFloatFieldRef m_pField;
    float m_fMin = 0.0f;
    float m_fMax = 1e38f;
    float m_fMaxDistance = 0.0f;
    SGridExcludedNodes m_Excluded;
    SGridHalfSpaces m_HalfSpaces;
};

class ZGridFindHighestValueFloatFieldNode final : public ZGridJob {
public:
    explicit ZGridFindHighestValueFloatFieldNode(const SFindHighestValueFloatFieldNodeInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SFindHighestValueFloatFieldNodeInput m_Input;
    float m_fBestValue = 0.0f;
    ZGridNodeRef m_Result;
};

struct SCalculateMoveAwayNodeInput {
    ZGridNodeRef m_Start;
    ZGridFloatFieldRef m_pField;
    float m_fMinIncrease = 0.0f;
    float m_fMaxDistance = 0.0f;
};

class ZGridCalculateMoveAwayNode final : public ZGridJob {
public:
    // Increases below this finish the job at once.
    static constexpr float kSmallestIncrease = 1.0f / 4096.0f;

    explicit ZGridCalculateMoveAwayNode(const SCalculateMoveAwayNodeInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SCalculateMoveAwayNodeInput m_Input;
    float m_fStartValue = 0.0f;
    ZGridNodeRef m_Result;
};

struct SCalculateBestLOSNodeInput {
    ZGridNodeRef m_Reference;
    ZGridNodeRef m_Target;
    ZGridFloatFieldRef m_pRangeField;
    ZGridFloatFieldRef m_pPenaltyField;
    float m_fIdealRange = 0.0f;
    float m_fMaxDistance = 0.0f;
    SGridExcludedNodes m_Excluded;
    SGridHalfSpaces m_HalfSpaces;
};

class ZGridCalculateBestLOSNode final : public ZGridJob {
public:
    explicit ZGridCalculateBestLOSNode(const SCalculateBestLOSNodeInput& request) : m_Input(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SCalculateBestLOSNodeInput m_Input;
    float m_fRangeScale = 0.0f;
    float m_fBestScore = -1000.0f;
    ZGridNodeRef m_Result;
};

class ZGridCalculateBestWeightedNode final : public ZGridJob {
public:
    static constexpr float kNoScore = -9999.9f;

    explicit ZGridCalculateBestWeightedNode(const SGridBestWeightedNodeRequest& request) : m_Request(request) {}
    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SGridBestWeightedNodeRequest m_Request;
    float m_fBestScore = kNoScore;
    ZGridNodeRef m_Result;
    ZGridNodeRef m_aSpareResults[2]; // kept empty
    bool m_bFound = false;
    const char* m_pLabel = "";
};

ZGridJobHandle StartGridBestSearchNodeJob(const SCalculateBestSearchNodeInput& request);
ZGridJobHandle StartGridHighestValueFloatFieldNodeJob(const SFindHighestValueFloatFieldNodeInput& request);
ZGridJobHandle StartGridMoveAwayNodeJob(const SCalculateMoveAwayNodeInput& request);
ZGridJobHandle StartGridBestLOSNodeJob(const SCalculateBestLOSNodeInput& request);
