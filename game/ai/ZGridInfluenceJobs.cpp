#include "game/ai/ZGridInfluenceJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

} // namespace

bool ZGridAddConnectedInfluenceJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (!m_Input.m_pOutput) MakeGridField(m_Input.m_pOutput, 0.0f);
        const float radius = m_Input.m_fRadius;
        if (m_Input.m_Start.IsEmpty() || radius == 0.0f || radius != radius) return true;
        state.InitFromNode(m_Input.m_Start);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        const bool inside = m_Input.m_fRadius > cost;
        if (inside) {
            const float value = output.GetValue(node);
            const float influence = m_Input.m_Influence(node, cost, value, m_Input.m_fRadius);
            output.SetValue(node.m_nIndex, influence * m_Input.m_fWeight + value);
        }
        state.Expand(inside, 1.0f, nullptr);
    });
}

bool ZGridAddInfluenceJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Start = GridFindNearestWaypoint(m_Input.m_vPosition);
        if (m_Start.IsEmpty()) return true;
        state.InitFromNode(m_Start);
        if (!m_Input.m_pOutput) MakeGridField(m_Input.m_pOutput, 0.0f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    const float constant = m_Input.m_fConstant;
    const bool useConstant = constant != 0.0f && constant == constant;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float4 d = node.m_pNode->vPos - m_Input.m_vPosition;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const bool inside = distance < m_Input.m_fRadius;
        if (inside) {
            const float value = output.GetValue(node);
            const float added = useConstant ? constant : m_Input.m_Influence(node, distance, value, m_Input.m_fRadius);
            output.SetValue(node.m_nIndex, added + value);
        }
        state.Expand(inside, 1.0f, nullptr);
    });
}

bool ZGridAddGlobalInfluenceJob::Execute(SGridSearchState&, bool firstCall) {
    if (firstCall) {
        m_pOutput = m_Input.m_pSource; // the source itself: changed in place
        if (!m_pOutput) MakeGridField(m_pOutput, 0.0f);
        m_nNextIndex = 0;
    }
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    const uint32_t count = grid != nullptr ? (grid->m_nNodeCount & 0xFFFFu) : 0;
    if (m_nNextIndex >= count) return true;
    ZGridFloatField& output = *m_pOutput;
    for (uint32_t done = 0; done < kWaypointsPerCall; ++done) {
        const uint16_t i = m_nNextIndex;
        const ZGridNodeRef node = GridNodeAt(grid, i);
        const float value = output.GetValue(node);
        const float added = m_Input.m_Influence(node, 0.0f, value, 1e38f);
        output.SetValue(i, added + value);
        if (std::fabs(added) > kChangeThreshold) m_bChanged = true;
        m_nNextIndex = uint16_t(i + 1);
        if (m_nNextIndex >= count) return true;
    }
    return false;
}

bool ZGridOccupancyJob::StartNextSeed(SGridSearchState& state, bool fullReset) {
    while (m_Input.m_nSeedCount > 0) {
        const SGridOccupancySeed& seed = m_Input.m_aSeeds[m_Input.m_nSeedCount - 1];
        if (seed.m_fRadius > 0.0f) {
            m_fCurrentRadius = seed.m_fRadius;
            if (fullReset) {
                state.InitFromNode(seed.m_Waypoint);
            } else {
                state.InitFromNodeFast(seed.m_Waypoint);
            }
        }
        --m_Input.m_nSeedCount;
        if (!state.IsHeapEmpty()) return true;
    }
    return false;
}

bool ZGridOccupancyJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        PrepareGridField(m_Input.m_pOutput, 0.0f);
        state.SetTrackVisited(true);
        // A scratch state may still hold the heap of a job dropped before it finished: the first
        // seed always starts from a full reset.
        state.InitFromNode(ZGridNodeRef());
        StartNextSeed(state, true);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    for (uint32_t handled = 0;; ++handled) {
        if (state.IsHeapEmpty() && !StartNextSeed(state, false)) {
            state.SetTrackVisited(false);
            return true;
        }
        if (handled == kWaypointsPerCall) return false;
        const ZGridNodeRef node = state.GetCurrentNode();
        float amount = 1.0f - state.GetCurrentCost() / m_fCurrentRadius;
        amount = amount > 1.0f ? 1.0f : amount;
        amount = amount < 0.0f ? 0.0f : amount;
        output.SetValue(node.m_nIndex, output.GetValue(node) + amount);
        state.Expand(amount > 0.0f, 1.0f, nullptr);
    }
}

ZGridJobHandle StartGridAddConnectedInfluenceJob(const SAddConnectedInfluenceInput& request) {
    return SubmitGridJob<ZGridAddConnectedInfluenceJob>(request);
}

ZGridJobHandle StartGridAddInfluenceJob(const SAddInfluenceInput& request) {
    return SubmitGridJob<ZGridAddInfluenceJob>(request);
}

ZGridJobHandle StartGridAddGlobalInfluenceJob(const SAddGlobalInfluenceInput& request) {
    return SubmitGridJob<ZGridAddGlobalInfluenceJob>(request);
}

ZGridJobHandle StartGridOccupancyJob(const SCalculateOccupancyFieldInput& request) {
    return SubmitGridJob<ZGridOccupancyJob>(request);
}
