#include "game/ai/ZGridVolumeJobs.h"

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

} // namespace

bool GridIsDeadEnd(const SReasoningGrid& grid, uint32_t index) {
    return index < grid.m_deadEndData.GetBitCount() && grid.m_deadEndData.GetBit(index);
}

ZGridFillVolumeJob::ZGridFillVolumeJob(const SFillVolumeInput& request)
    : m_aVolumes(request.m_aVolumes), m_fInitialValue(request.m_fInitialValue), m_fMaxValue(request.m_fMaxValue),
      m_pOutput(request.m_pOutput) {}

bool ZGridFillVolumeJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        PrepareGridField(m_pOutput, m_fInitialValue);
        m_nCursor = 0;
        if (m_aVolumes.IsEmpty()) return true;
        state.InitFromNode(m_aVolumes[0].m_Start);
    }
    ZGridFloatField& output = *m_pOutput;
    uint32_t handledThisCall = 0;
    while (m_nCursor < m_aVolumes.Size()) {
        const SGridFillVolume& volume = m_aVolumes[m_nCursor];
        while (!state.IsHeapEmpty()) {
            if (handledThisCall == kWaypointsPerCall) return false;
            ++handledThisCall;
            const ZGridNodeRef node = state.GetCurrentNode();
            const bool inside = GridBoxContains(volume.m_mTransform, volume.m_vHalfExtents, node.m_pNode->vPos);
            if (inside) {
                const float value = output.GetValue(node) + volume.m_fValue;
                output.SetValue(node.m_nIndex, value < m_fMaxValue ? value : m_fMaxValue);
            }
            state.Expand(inside, 1.0f, nullptr);
            ++m_nHandled;
        }
        ++m_nCursor;
        if (m_nCursor < m_aVolumes.Size()) state.InitFromNode(m_aVolumes[m_nCursor].m_Start);
    }
    return true;
}

bool ZGridCalculateExitPointsFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, -1.0f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    const SReasoningGrid* grid = state.m_pGrid;
    uint32_t handledBefore = 0;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        output.SetValue(node.m_nIndex, m_Input.m_PositionTest(node.m_pNode->vPos) ? 0.5f : 0.0f);
        // The neighbourhood is classified when every link reads a value that is neither 0 nor NaN;
        // never for the first waypoint of a call.
        const bool allSet = handledBefore != 0 && !ForEachGridNeighbour(grid, node, [&](const ZGridNodeRef& neighbour) {
            const float value = output.GetValue(neighbour);
            return value == 0.0f || value != value;
        });
        if (allSet) output.SetValue(node.m_nIndex, 1.0f);
        state.Expand(!allSet, 1.0f, nullptr);
        ++handledBefore;
    });
}

ZGridAssignIslandIDsJob::ZGridAssignIslandIDsJob() {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    m_aIslandIds.Resize(grid != nullptr ? grid->m_nNodeCount : 0, uint8_t(0));
}

bool ZGridAssignIslandIDsJob::Execute(SGridSearchState& state, bool firstCall) {
    const SReasoningGrid* grid = state.m_pGrid;
    // A scratch state may still hold the heap of a job dropped before it finished.
    if (firstCall) state.InitFromNode(ZGridNodeRef());
    const uint32_t count = m_aIslandIds.Size();
    for (uint32_t steps = 0;;) {
        if (state.IsHeapEmpty()) {
            // Scan for the next waypoint without an island.
            if (m_nScanIndex >= count) return true;
            if (steps == kStepsPerCall) return false;
            ++steps;
            const ZGridNodeRef node = GridNodeAt(grid, m_nScanIndex & 0xFFFFu);
            const uint8_t id = node.IsEmpty() ? m_nUnassignedValue : m_aIslandIds[m_nScanIndex];
            if (id == 0) state.InitFromNode(node);
            ++m_nScanIndex;
            continue;
        }
        // Flood the island from it.
        if (steps == kStepsPerCall) return false;
        ++steps;
        const ZGridNodeRef node = state.GetCurrentNode();
        if (node.m_nIndex < count) m_aIslandIds[node.m_nIndex] = m_nNextIslandId;
        m_nLastIslandId = m_nNextIslandId;
        state.Expand(true, 1.0f, nullptr);
        if (state.IsHeapEmpty()) {
            ++m_nNextIslandId; // wraps: the 256th island is 0
            // At most one island per call while waypoints remain to scan.
            return m_nScanIndex >= count;
        }
    }
}

bool ZGridDetectDeadEndJob::Execute(SGridSearchState& state, bool firstCall) {
    const SReasoningGrid& grid = *state.m_pGrid;
    if (firstCall) {
        if (m_Input.m_Start.IsEmpty() || !GridIsDeadEnd(grid, m_Input.m_Start.m_nIndex)) return true;
        state.InitFromNode(m_Input.m_Start);
    }
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const bool dead = GridIsDeadEnd(grid, node.m_nIndex);
        if (dead && m_nDeadEndCount < kMaxEntries) {
            m_aDeadEnds[m_nDeadEndCount++] = node;
            // The first open neighbour makes the waypoint a mouth of the region.
            if (ForEachGridNeighbour(&grid, node, [&](const ZGridNodeRef& neighbour) {
                    return !neighbour.IsEmpty() && !GridIsDeadEnd(grid, neighbour.m_nIndex);
                }))
                m_aExits[m_nExitCount++] = node;
        }
        state.Expand(dead && state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

ZGridJobHandle StartGridFillVolumeJob(const SFillVolumeInput& request) { return SubmitGridJob<ZGridFillVolumeJob>(request); }

ZGridJobHandle StartGridExitPointsFieldJob(const SCalculateExitPointsFieldInput& request) {
    return SubmitGridJob<ZGridCalculateExitPointsFieldJob>(request);
}

ZGridJobHandle StartGridAssignIslandIDsJob() { return SubmitGridJob<ZGridAssignIslandIDsJob>(); }

ZGridJobHandle StartGridDetectDeadEndJob(const SDetectDeadEndInput& request) {
    return SubmitGridJob<ZGridDetectDeadEndJob>(request);
}
