#pragma once
// Distance field jobs: for every waypoint reached from a start waypoint, the cost of the cheapest
// path (1e38 for the others), with extra costs from three sources:
//  - ZGridCalculateDistanceFieldJob: up to 92 extra link costs and 8 cost volumes of its request,
//    and an optional exact source position that the start's neighbours measure from;
//  - ZGridCalculateSpreadDistanceFieldJob: a link-cost map that the caller owns;
//  - ZGridCalculateAISoundDistanceFieldJob: the grid manager's link costs, the request's cost
//    volumes and sound links that let the search jump from one waypoint to another.
// 100 waypoints per call. A waypoint whose cost reaches the maximum distance is written but not
// expanded. The result is the counted output field (created with initial value 1e38 when the
// request gives none; a field passed in keeps its initial value and gets 1e38 everywhere first).
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/reasoninggrid/ZGridJob.h"

inline constexpr float kGridUnreached = 1e38f;

// An extra cost on one link (only the two waypoint indices are used), and on its reverse when
// both ways is set.
struct SGridLinkCostModifier {
    ZGridNodeRef m_From;
    ZGridNodeRef m_To;
    float m_fExtraCost = 0.0f;
    bool m_bBothWays = false;
};

// An oriented box whose waypoints' outgoing links cost the multiplier per metre. Transform rows X,
// Y, Z are the box's axes (used as they are), row 3 its centre; half extents x, y, z.
struct SGridCostVolume {
    SMatrix m_mTransform = SMatrix::Identity();
    float4 m_vHalfExtents = float4(0, 0, 0, 0);
    float m_fCostMultiplier = 1.0f;
};

// The link modifiers and cost volumes of a request (the counts are clamped to the arrays).
struct SGridCostModifierBlock {
    static constexpr uint32_t kMaxLinkModifiers = 92;
    static constexpr uint32_t kMaxCostVolumes = 8;

    SGridLinkCostModifier m_aLinkModifiers[kMaxLinkModifiers];
    uint32_t m_nLinkModifierCount = 0;
    SGridCostVolume m_aCostVolumes[kMaxCostVolumes];
    uint32_t m_nCostVolumeCount = 0;

    // The multiplier of the first volume that holds the position, else 1.
    float CostMultiplierAt(const float4& position) const;
};

struct SCalculateGridDistanceFieldInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    SGridCostModifierBlock m_Modifiers;
    float m_fMaxDistance = kGridUnreached;
    bool m_bUseExactSource = false;
    float4 m_vExactSource = float4(0, 0, 0, 1);
};

class ZGridCalculateDistanceFieldJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 100;

    // Hashes the request's link modifiers into the job's own link-cost map (none without any).
    explicit ZGridCalculateDistanceFieldJob(const SCalculateGridDistanceFieldInput& request);
    ~ZGridCalculateDistanceFieldJob() override;

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }
    const ZGridEdgeCostMap* GetLinkCosts() const { return m_pLinkCosts; }

    SCalculateGridDistanceFieldInput m_Input;
    ZGridEdgeCostMap* m_pLinkCosts = nullptr;
};

struct SCalculateSpreadDistanceFieldInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    const ZGridEdgeCostMap* m_pLinkCosts = nullptr; // the caller's; may be null
    float m_fMaxDistance = kGridUnreached;
};

class ZGridCalculateSpreadDistanceFieldJob final : public ZGridJob {
public:
    explicit ZGridCalculateSpreadDistanceFieldJob(const SCalculateSpreadDistanceFieldInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SCalculateSpreadDistanceFieldInput m_Input;
};

// A jump of the sound search from the waypoint it is keyed by to the target, at an extra cost.
struct SGridSoundLink {
    uint16_t m_nTarget = kNoWaypoint;
    float m_fExtraCost = 0.0f;
};
using ZGridSoundLinkMap = TMap<uint16_t, SGridSoundLink>;

struct SCalculateAISoundDistanceFieldInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    SGridCostModifierBlock m_Modifiers; // only the cost volumes are used
    const ZGridSoundLinkMap* m_pSoundLinks = nullptr; // the caller's; may be null
    float m_fMaxDistance = kGridUnreached;
};

class ZGridCalculateAISoundDistanceFieldJob final : public ZGridJob {
public:
    explicit ZGridCalculateAISoundDistanceFieldJob(const SCalculateAISoundDistanceFieldInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SCalculateAISoundDistanceFieldInput m_Input;
    const ZGridEdgeCostMap* m_pLinkCosts = nullptr; // the grid manager's, from the first call
};

ZGridJobHandle StartGridDistanceFieldJob(const SCalculateGridDistanceFieldInput& request);
ZGridJobHandle StartGridSpreadDistanceFieldJob(const SCalculateSpreadDistanceFieldInput& request);
ZGridJobHandle StartGridAISoundDistanceFieldJob(const SCalculateAISoundDistanceFieldInput& request);
