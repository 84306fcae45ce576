#pragma once
// Volume and topology jobs: they mark regions of the waypoint graph.
//  - ZGridFillVolumeJob: for each oriented box, a value added (capped at a maximum) over the
//    waypoints inside it that are reached from the box's own start waypoint without leaving it.
//  - ZGridCalculateExitPointsFieldJob: 0.5 where a position test holds and 0 elsewhere, and 1 where
//    a waypoint's whole neighbourhood is already classified (the search stops there).
//  - ZGridAssignIslandIDsJob: the number of the connected part of the graph (island) of every
//    waypoint, 1 on, in the order of each island's lowest waypoint index (8 bits: the 256th is 0).
//  - ZGridDetectDeadEndJob: the connected dead-end waypoints around a dead-end start (the grid's
//    dead-end bits) and those among them that border open waypoints (the mouths).
// 100 waypoints per call; 50 steps (scans and flood steps) for the island job.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SGridFillVolume {
    SMatrix m_mTransform = SMatrix::Identity(); // X, Y, Z axis rows, then the centre
    float4 m_vHalfExtents = float4(0, 0, 0, 0);
    ZGridNodeRef m_Start;
    float m_fValue = 0.0f;
};

struct SFillVolumeInput {
    TArray<SGridFillVolume> m_aVolumes;
    float m_fInitialValue = 0.0f;
    float m_fMaxValue = 1e38f;
    ZGridFloatFieldRef m_pOutput; // may be null
};

class ZGridFillVolumeJob final : public ZGridJob {
public:
    explicit ZGridFillVolumeJob(const SFillVolumeInput& request);

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_pOutput); }

    TArray<SGridFillVolume> m_aVolumes; // the job's own copy
    float m_fInitialValue;
    float m_fMaxValue;
    ZGridFloatFieldRef m_pOutput;
    uint32_t m_nCursor = 0;
    int32_t m_nHandled = 0;
};

using ZGridPositionTest = ZDelegate<bool(const float4&)>;

struct SCalculateExitPointsFieldInput {
    ZGridFloatFieldRef m_pOutput; // may be null
    ZGridNodeRef m_Start;
    ZGridPositionTest m_PositionTest;
};

class ZGridCalculateExitPointsFieldJob final : public ZGridJob {
public:
    explicit ZGridCalculateExitPointsFieldJob(const SCalculateExitPointsFieldInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    void* GetResult() override { return GridFieldResult(m_Input.m_pOutput); }

    SCalculateExitPointsFieldInput m_Input;
};

class ZGridAssignIslandIDsJob final : public ZGridJob {
public:
    static constexpr uint32_t kStepsPerCall = 50;

    // One id per waypoint of the active grid, all 0.
    ZGridAssignIslandIDsJob();

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The last island id written (uint8_t); the ids are in m_aIslandIds.
    void* GetResult() override { return &m_nLastIslandId; }

    uint8_t m_nNextIslandId = 1;
    uint32_t m_nScanIndex = 0;
    uint8_t m_nLastIslandId = 0;
    uint8_t m_nUnassignedValue = 0;
    TArray<uint8_t> m_aIslandIds;
};

struct SDetectDeadEndInput {
    ZGridNodeRef m_Start;
    float m_fMaxDistance = 0.0f;
};

class ZGridDetectDeadEndJob final : public ZGridJob {
public:
    static constexpr uint32_t kMaxEntries = 128;

    explicit ZGridDetectDeadEndJob(const SDetectDeadEndInput& request) : m_Input(request) {}

    bool Execute(SGridSearchState& state, bool firstCall) override;
    // The dead-end waypoints (ZGridNodeRef[128]; m_nDeadEndCount of them).
    void* GetResult() override { return m_aDeadEnds; }

    SDetectDeadEndInput m_Input;
    ZGridNodeRef m_aDeadEnds[kMaxEntries];
    uint32_t m_nDeadEndCount = 0;
    ZGridNodeRef m_aExits[kMaxEntries];
    uint32_t m_nExitCount = 0;
};

// Whether the waypoint is a dead end by the grid's dead-end bits.
bool GridIsDeadEnd(const SReasoningGrid& grid, uint32_t index);

ZGridJobHandle StartGridFillVolumeJob(const SFillVolumeInput& request);
ZGridJobHandle StartGridExitPointsFieldJob(const SCalculateExitPointsFieldInput& request);
ZGridJobHandle StartGridAssignIslandIDsJob();
ZGridJobHandle StartGridDetectDeadEndJob(const SDetectDeadEndInput& request);
