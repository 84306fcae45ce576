#include "game/ai/ZGridLOSJobs.h"

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

} // namespace

bool ZGridCalculateLOSFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, 1e38f, 0.0f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    const SReasoningGrid& grid = *state.m_pGrid;
    const uint32_t observers = m_Input.m_nObserverCount < SCalculateGridLOSFieldInput::kMaxObservers
                                   ? m_Input.m_nObserverCount
                                   : SCalculateGridLOSFieldInput::kMaxObservers;
    const uint8_t layer = m_Input.m_bVisibilityLayer ? 1 : 0;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < observers; ++i) {
            const ZGridNodeRef& observer = m_Input.m_aObservers[i];
            if (observer.m_pNode != nullptr && GridHasLineOfSight(grid, node.m_nIndex, observer.m_nIndex, layer))
                sum += m_Input.m_aObserverWeights[i];
        }
        float value = sum > 1.0f ? 1.0f : sum;
        value = value < 0.0f ? 0.0f : value;
        output.SetValue(node.m_nIndex, value);
        state.Expand(state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridCalculateLongestConnectedLOS::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (m_Origin.IsEmpty()) return true;
        state.InitFromNode(m_Origin);
    }
    const SReasoningGrid& grid = *state.m_pGrid;
    const uint8_t layer = m_bVisibilityLayer ? 1 : 0;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        bool expand = false;
        if (GridHasLineOfSight(grid, m_Origin.m_nIndex, node.m_nIndex, layer)) {
            if (m_fBestDistance < cost) {
                m_fBestDistance = cost;
                m_BestWaypoint = node;
            }
            expand = cost < m_fMaxDistance;
        }
        state.Expand(expand, 1.0f, nullptr);
    });
}

ZGridJobHandle StartGridLOSFieldJob(const SCalculateGridLOSFieldInput& request) {
    return SubmitGridJob<ZGridCalculateLOSFieldJob>(request);
}

ZGridJobHandle StartGridLongestConnectedLOSJob(const SCalculateLongestConnectedLOSInput& request) {
    return SubmitGridJob<ZGridCalculateLongestConnectedLOS>(request);
}
