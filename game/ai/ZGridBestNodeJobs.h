#pragma once
// Best-node search jobs: from an origin waypoint, one waypoint by a score; blocked waypoints
// (the grid manager's validity field) are neither candidates nor passed through.
//  - ZGridCalculateClosestFloatFieldNode: the smallest value weight x field value + path distance
//    among the waypoints whose searched-field value lies in a range, farther than a minimum
//    distance, passing up to 4 field conditions and a neighbour count, and not excluded by a list
//    of waypoints or up to 8 planes; a direction and a half-space adjust value and distance.
//    100 waypoints per call.
//  - ZGridFindBestEscapeLocation: the best escape value reduced linearly with path distance; the
//    search passes through places that touch zero-valued waypoints and stops inside fully valued
//    regions. At most 201 waypoints per call.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SCalculateClosestFloatFieldNodeInput {
    static constexpr uint32_t kMaxConditions = 4;

    ZGridNodeRef m_Origin;
    ZGridFloatFieldRef m_pSearchedField;
    float m_fMinValue = 0.0f;
    float m_fMaxValue = 1e38f;
    float m_fValueWeight = 0.0f;
    bool m_bUseDirection = false;
    float4 m_vDirection = float4(0, 0, 0, 0);
    bool m_bUseHalfSpace = false;
    float4 m_vHalfSpacePlane = float4(0, 0, 0, 0);
    float m_fMaxDistance = 30.0f;
    float m_fMinDistance = 0.0f;
    SGridExcludedNodes m_Excluded;
    SGridHalfSpaces m_ExclusionPlanes;
    int32_t m_nNeighbourLimit = 0;
    SGridFieldCondition m_aConditions[kMaxConditions];
    uint32_t m_nConditionCount = 0;

    // Appends a condition (not averaged) on the field; nothing for an empty field or when four are
    // there already.
    void AddCondition(ZGridFloatField* field, float minimum, float maximum);
};

class ZGridCalculateClosestFloatFieldNode final : public ZGridJob {
public:
    explicit ZGridCalculateClosestFloatFieldNode(const SCalculateClosestFloatFieldNodeInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_BestWaypoint; }

    SCalculateClosestFloatFieldNodeInput m_Input;
    float m_fBestDistanceTerm = 1e38f;
    float m_fBestValueTerm = 0.0f;
    ZGridNodeRef m_BestWaypoint;
};

struct SFindBestEscapeLocationInput {
    ZGridNodeRef m_Origin;
    float m_fFallOffDistance = 1.0f;
    ZGridFloatFieldRef m_pEscapeField;
};

class ZGridFindBestEscapeLocation final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 200; // and the one in hand
    static constexpr float kNoScore = -1000.0f;

    explicit ZGridFindBestEscapeLocation(const SFindBestEscapeLocationInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_BestWaypoint; }

    SFindBestEscapeLocationInput m_Input;
    ZGridNodeRef m_BestWaypoint;
    float m_fBestScore = kNoScore;
    bool m_bFound = false;
    float m_fRunningBestScore = kNoScore;
};

ZGridJobHandle StartGridClosestFloatFieldNodeJob(const SCalculateClosestFloatFieldNodeInput& request);
ZGridJobHandle StartGridBestEscapeLocationJob(const SFindBestEscapeLocationInput& request);
