#pragma once
// Pursuit and confused-target jobs of the combat situations.
//  - ZGridFindPursuitLocationsJob: up to 128 spread-out waypoints to search around the target's
//    last known waypoint, avoiding what given observers see: a search (100 waypoints per call)
//    groups the candidates by their number of links, then a selection draws them at random, the
//    best-linked first, and drops the candidates that a chosen one sees nearby (200 examinations
//    per call).
//  - ZGridFindPursuitFollowUpNodeJob: the waypoint nearest an ideal path distance from the last
//    known waypoint that lies ahead, away from where the target came from (200 per call).
//  - ZGridFindConfusedTargetNode: a random plausible waypoint around a start within field limits,
//    or a fallback at once when the start is past the limit (100 per call).
// The random draws use the engine's generator (RandomUInt32), shared with other threads, so the
// selection is not reproducible from a seed.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SFindPursuitLocationsInput {
    static constexpr uint32_t kMaxObservers = 32;

    ZGridNodeRef m_Start;
    ZGridNodeRef m_aWeightingObservers[kMaxObservers];
    uint32_t m_nWeightingObserverCount = 0;
    ZGridNodeRef m_aExcludingObservers[kMaxObservers];
    uint32_t m_nExcludingObserverCount = 0;
    float m_fMaxDistance = 0.0f;
    float m_fMinSpacing = 0.0f;
    float m_fCostScale = 1.0f; // cost per metre through waypoints a weighting observer sees
    float m_fSightRadius = 0.0f;
    ZGridFloatFieldRef m_pMarkerField; // may be null: 1 candidate, 2 seen weighting, 3 seen excluding
};

class ZGridFindPursuitLocationsJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 100;
    static constexpr uint32_t kExaminationsPerCall = 200;
    static constexpr uint32_t kMaxResults = 128;

    explicit ZGridFindPursuitLocationsJob(const SFindPursuitLocationsInput& request);

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The chosen waypoints (ZGridNodeRef[128]; m_nResultCount of them).
    void* GetResult() override { return m_aResults; }

    SFindPursuitLocationsInput m_Input;
    float m_fSightRadiusSquared = 0.0f;
    TArray<ZGridNodeRef> m_aCandidates[9]; // by number of links
    ZGridNodeRef m_aResults[kMaxResults];
    uint32_t m_nResultCount = 0;

private:
    bool Sees(const SReasoningGrid& grid, const ZGridNodeRef& observer, const ZGridNodeRef& node) const;
    bool SeenByAny(const SReasoningGrid& grid, const ZGridNodeRef* observers, uint32_t count, const ZGridNodeRef& node) const;
};

struct SFindPursuitFollowUpNodeInput {
    ZGridNodeRef m_Start;
    ZGridNodeRef m_Previous; // where the target came from
    float m_fMinDistance = 0.0f;
    float m_fIdealDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
};

class ZGridFindPursuitFollowUpNodeJob final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 200;
    // Added to the score of a waypoint back towards where the target came from.
    static constexpr float kBehindPenalty = 5e37f;

    explicit ZGridFindPursuitFollowUpNodeJob(const SFindPursuitFollowUpNodeInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SFindPursuitFollowUpNodeInput m_Input;
    float m_fBestScore = 1e38f;
    ZGridNodeRef m_Result;
};

struct SFindConfusedTargetNodeInput {
    ZGridNodeRef m_Start;
    ZGridNodeRef m_Fallback;
    ZGridFloatFieldRef m_pLimitField;
    ZGridFloatFieldRef m_pDistanceField;
    ZGridByteFieldRef m_pExcludedField;
    float m_fDistanceLimit = 0.0f;
    float m_fFieldLimit = 0.0f;
};

class ZGridFindConfusedTargetNode final : public ZGridJob {
public:
    static constexpr uint32_t kWaypointsPerCall = 100;

    explicit ZGridFindConfusedTargetNode(const SFindConfusedTargetNodeInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return &m_Result; }

    SFindConfusedTargetNodeInput m_Input;
    ZGridNodeRef m_Result;
    TArray<ZGridNodeRef> m_aCandidates;
};

ZGridJobHandle StartGridPursuitLocationsJob(const SFindPursuitLocationsInput& request);
ZGridJobHandle StartGridPursuitFollowUpNodeJob(const SFindPursuitFollowUpNodeInput& request);
ZGridJobHandle StartGridConfusedTargetNodeJob(const SFindConfusedTargetNodeInput& request);
