#pragma once
// Influence and occupancy jobs. The three influence jobs add into a field (made with initial value
// 0 when the request gives none) instead of overwriting it, so contributions stack:
//  - ZGridAddConnectedInfluenceJob: from a waypoint along the links, within a path-distance
//    radius: delegate(waypoint, path cost, current value, radius) x weight added;
//  - ZGridAddInfluenceJob: within a straight-line radius of a position, over the waypoints linked
//    to the one nearest to it: the constant added, or the delegate's value when the constant is 0;
//  - ZGridAddGlobalInfluenceJob: every waypoint in index order, the delegate's value added to the
//    source field in place (no search).
// ZGridOccupancyJob clears its field to 0 and, for each seed from the last to the first, adds a
// fall-off from 1 at the seed to 0 at the seed's path radius.
// Budgets: 100 waypoints per call, 200 for the occupancy job. The delegates run on the grid job
// worker.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/reasoninggrid/ZGridJob.h"

// (waypoint, distance, current value, radius) -> value.
using ZGridInfluenceDelegate = ZDelegate<float(const ZGridNodeRef&, float, float, float)>;

struct SAddConnectedInfluenceInput {
    ZGridNodeRef m_Start;
    float m_fWeight = 1.0f;
    float m_fRadius = 0.0f;
    ZGridInfluenceDelegate m_Influence;
    ZGridFloatFieldRef m_pOutput; // may be null
};

class ZGridAddConnectedInfluenceJob final : public ZGridJob {
public:
    explicit ZGridAddConnectedInfluenceJob(const SAddConnectedInfluenceInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SAddConnectedInfluenceInput m_Input;
};

struct SAddInfluenceInput {
    float4 m_vPosition = float4(0, 0, 0, 1);
    float m_fRadius = 0.0f;
    float m_fConstant = 0.0f;
    ZGridInfluenceDelegate m_Influence;
    ZGridFloatFieldRef m_pOutput; // may be null
};

class ZGridAddInfluenceJob final : public ZGridJob {
public:
    explicit ZGridAddInfluenceJob(const SAddInfluenceInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SAddInfluenceInput m_Input;
    ZGridNodeRef m_Start; // the waypoint nearest to the position, found on the first call
};

struct SAddGlobalInfluenceInput {
    ZGridInfluenceDelegate m_Influence;
    ZGridFloatFieldRef m_pSource; // changed in place; may be null
};

class ZGridAddGlobalInfluenceJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 100;
    // A value added beyond this counts as a change.
    static constexpr float kChangeThreshold = 0.000244140625f;

    explicit ZGridAddGlobalInfluenceJob(const SAddGlobalInfluenceInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_pOutput); }

    SAddGlobalInfluenceInput m_Input;
    ZGridFloatFieldRef m_pOutput;
    bool m_bChanged = false;
    uint16_t m_nNextIndex = 0;
};

struct SGridOccupancySeed {
    ZGridNodeRef m_Waypoint;
    float m_fRadius = 0.0f;
};

struct SCalculateOccupancyFieldInput {
    static constexpr uint32_t kMaxSeeds = 512;

    ZGridFloatFieldRef m_pOutput; // may be null
    SGridOccupancySeed m_aSeeds[kMaxSeeds];
    uint32_t m_nSeedCount = 0;
};

class ZGridOccupancyJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 200;

    explicit ZGridOccupancyJob(const SCalculateOccupancyFieldInput& request) : m_Input(request) {
        if (m_Input.m_nSeedCount > SCalculateOccupancyFieldInput::kMaxSeeds)
            m_Input.m_nSeedCount = SCalculateOccupancyFieldInput::kMaxSeeds;
    }

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    float m_fCurrentRadius = 0.0f;
    SCalculateOccupancyFieldInput m_Input;

private:
    // Starts the search of the next seed with a positive radius, from the last; false when none
    // is left.
    bool StartNextSeed(SGridSearchState& state, bool fullReset);
};

ZGridJobHandle StartGridAddConnectedInfluenceJob(const SAddConnectedInfluenceInput& request);
ZGridJobHandle StartGridAddInfluenceJob(const SAddInfluenceInput& request);
ZGridJobHandle StartGridAddGlobalInfluenceJob(const SAddGlobalInfluenceInput& request);
ZGridJobHandle StartGridOccupancyJob(const SCalculateOccupancyFieldInput& request);
