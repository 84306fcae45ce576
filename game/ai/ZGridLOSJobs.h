#pragma once
// Line-of-sight jobs over the grid's visibility bits, 100 waypoints per call:
//  - ZGridCalculateLOSFieldJob: for every waypoint within a path distance of the start, the summed
//    weight of the observers it sees (the line-of-sight test from the waypoint to each observer),
//    clamped to [0, 1]. A field passed in gets 1e38 first (so unreached waypoints keep it); a field
//    the job creates starts at 0.
//  - ZGridCalculateLongestConnectedLOS: from an origin, through the waypoints the origin sees, the
//    one with the longest path distance (the origin itself never: the best distance starts at 0 and
//    must be exceeded). Waypoints the origin does not see are closed without expanding.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SCalculateGridLOSFieldInput {
    static constexpr uint32_t kMaxObservers = 128;

    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    float m_fMaxDistance = 0.0f;
    ZGridNodeRef m_aObservers[kMaxObservers];
    uint32_t m_nObserverCount = 0; // used for both arrays (clamped to 128)
    float m_aObserverWeights[kMaxObservers] = {};
    uint32_t m_nWeightCount = 0;
    bool m_bVisibilityLayer = false;
};

class ZGridCalculateLOSFieldJob final : public ZGridJob {
public:
    explicit ZGridCalculateLOSFieldJob(const SCalculateGridLOSFieldInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SCalculateGridLOSFieldInput m_Input;
};

struct SCalculateLongestConnectedLOSInput {
    ZGridNodeRef m_Origin;
    bool m_bVisibilityLayer = false;
    float m_fMaxDistance = 0.0f;
};

class ZGridCalculateLongestConnectedLOS final : public ZGridJob {
public:
    explicit ZGridCalculateLongestConnectedLOS(const SCalculateLongestConnectedLOSInput& request)
        : m_Origin(request.m_Origin), m_bVisibilityLayer(request.m_bVisibilityLayer), m_fMaxDistance(request.m_fMaxDistance) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The best waypoint (ZGridNodeRef; empty when none).
    void* GetResult() override { return &m_BestWaypoint; }

    ZGridNodeRef m_Origin;
    bool m_bVisibilityLayer;
    float m_fMaxDistance;
    float m_fBestDistance = 0.0f;
    ZGridNodeRef m_BestWaypoint;
};

ZGridJobHandle StartGridLOSFieldJob(const SCalculateGridLOSFieldInput& request);
ZGridJobHandle StartGridLongestConnectedLOSJob(const SCalculateLongestConnectedLOSInput& request);
