#include "game/ai/ZGridCoverJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

} // namespace

bool ZGridAddByteInfluenceJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        m_Start = GridFindNearestWaypoint(m_Input.m_vPosition);
        if (m_Start.IsEmpty()) return true;
        state.InitFromNode(m_Start);
        if (!m_Input.m_pField) MakeGridField(m_Input.m_pField, uint8_t(0));
    }
    ZGridByteField& field = *m_Input.m_pField;
    const int8_t amount = int8_t(m_Input.m_nAmount);
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float4 d = node.m_pNode->vPos - m_Input.m_vPosition;
        const float horizontal = d.x * d.x + d.y * d.y;
        const bool inside = m_Input.m_fHeightTolerance != 0.0f
                                ? horizontal <= m_fRadiusSquared && std::fabs(d.z) <= m_Input.m_fHeightTolerance
                                : horizontal + d.z * d.z < m_fRadiusSquared;
        if (inside && node.m_nIndex < field.Size()) field.Add(node.m_nIndex, amount);
        state.Expand(inside, 1.0f, nullptr);
    });
}

bool ZGridCoverInfluenceJob::Execute(SGridSearchState&, bool firstCall) {
    if (firstCall) {
        if (!m_pOutput) MakeGridField(m_pOutput, 0.0f);
        m_nCursor = 0;
    }
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    uint32_t count = grid != nullptr ? grid->m_nNodeCount : 0;
    if (count > kMaxGridWaypoints) count = kMaxGridWaypoints;
    ZGridFloatField& output = *m_pOutput;
    for (uint32_t done = 0; m_nCursor < count; ++done) {
        if (done == kWaypointsPerCall) return false;
        const uint32_t i = m_nCursor;
        output.SetValue(i, 0.0f);
        if (const SGridNodeCoverList* covers = GridCoverListAt(m_Input.m_pCoverLists, m_Input.m_nCoverListCount, i)) {
            covers->ForEachPlane([&](const ZCoverPlane& plane) {
                if (!plane.ProvidesCoverFrom(m_Input.m_vThreat)) return false;
                output.SetValue(i, 1.0f);
                return true;
            });
        }
        ++m_nCursor;
    }
    return true;
}

ZGridJobHandle StartGridAddByteInfluenceJob(const SAddByteInfluenceInput& request) {
    return SubmitGridJob<ZGridAddByteInfluenceJob>(request);
}

ZGridJobHandle StartGridCoverInfluenceJob(const SCoverInfluenceInput& request) {
    return SubmitGridJob<ZGridCoverInfluenceJob>(request);
}
