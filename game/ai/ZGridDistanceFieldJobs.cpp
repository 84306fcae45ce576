#include "game/ai/ZGridDistanceFieldJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kWaypointsPerCall = 100;

uint32_t LinkKey(uint32_t from, uint32_t to) { return (from << 16) | to; }

// Expand only below the maximum distance; a cost that is not a number counts as below.
bool BelowMaximum(float cost, float maximum) { return !(cost >= maximum); }

} // namespace

float SGridCostModifierBlock::CostMultiplierAt(const float4& position) const {
    const uint32_t count = m_nCostVolumeCount < kMaxCostVolumes ? m_nCostVolumeCount : kMaxCostVolumes;
    for (uint32_t i = 0; i < count; ++i) {
        const SGridCostVolume& volume = m_aCostVolumes[i];
        if (GridBoxContains(volume.m_mTransform, volume.m_vHalfExtents, position)) return volume.m_fCostMultiplier;
    }
    return 1.0f;
}

ZGridCalculateDistanceFieldJob::ZGridCalculateDistanceFieldJob(const SCalculateGridDistanceFieldInput& request)
    : m_Input(request) {
    const SGridCostModifierBlock& block = m_Input.m_Modifiers;
    const uint32_t count = block.m_nLinkModifierCount < SGridCostModifierBlock::kMaxLinkModifiers
                               ? block.m_nLinkModifierCount
                               : SGridCostModifierBlock::kMaxLinkModifiers;
    if (count == 0) return;
    m_pLinkCosts = NewObject<ZGridEdgeCostMap>();
    for (uint32_t i = 0; i < count; ++i) {
        const SGridLinkCostModifier& modifier = block.m_aLinkModifiers[i];
        m_pLinkCosts->Insert(LinkKey(modifier.m_From.m_nIndex, modifier.m_To.m_nIndex), modifier.m_fExtraCost);
        if (modifier.m_bBothWays)
            m_pLinkCosts->Insert(LinkKey(modifier.m_To.m_nIndex, modifier.m_From.m_nIndex), modifier.m_fExtraCost);
    }
}

ZGridCalculateDistanceFieldJob::~ZGridCalculateDistanceFieldJob() { DeleteObject(m_pLinkCosts); }

bool ZGridCalculateDistanceFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (m_Input.m_Start.IsEmpty()) return true;
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, kGridUnreached);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    const SGridCostModifierBlock& modifiers = m_Input.m_Modifiers;
    const SGWaypoint* start = m_Input.m_Start.m_pNode;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const SGWaypoint& waypoint = *node.m_pNode;
        if (m_Input.m_bUseExactSource) {
            // A neighbour of the start measures from the exact source, horizontally.
            ForEachGridNeighbour(state.m_pGrid, node, [&](const ZGridNodeRef& neighbour) {
                if (neighbour.m_pNode != start) return false;
                const float dx = waypoint.vPos.x - m_Input.m_vExactSource.x;
                const float dy = waypoint.vPos.y - m_Input.m_vExactSource.y;
                state.SetCost(node.m_nIndex, std::sqrt(dx * dx + dy * dy));
                return true;
            });
        }
        const float cost = state.GetCurrentCost();
        output.SetValue(node.m_nIndex, cost);
        state.Expand(BelowMaximum(cost, m_Input.m_fMaxDistance), modifiers.CostMultiplierAt(waypoint.vPos), m_pLinkCosts);
    });
}

bool ZGridCalculateSpreadDistanceFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, kGridUnreached);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        output.SetValue(node.m_nIndex, cost);
        state.Expand(BelowMaximum(cost, m_Input.m_fMaxDistance), 1.0f, m_Input.m_pLinkCosts);
    });
}

bool ZGridCalculateAISoundDistanceFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, kGridUnreached);
        ZGridManager* grids = ZGridManager::GetInstance();
        m_pLinkCosts = grids != nullptr ? &grids->GetEdgeCosts() : nullptr;
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    return RunGridSearchSlice(state, kWaypointsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        output.SetValue(node.m_nIndex, cost);
        if (m_Input.m_pSoundLinks != nullptr) {
            if (const SGridSoundLink* link = m_Input.m_pSoundLinks->FindValue(node.m_nIndex); link != nullptr)
                state.AddSeed(GridNodeAt(state.m_pGrid, link->m_nTarget), link->m_fExtraCost);
        }
        const float multiplier = m_Input.m_Modifiers.CostMultiplierAt(node.m_pNode->vPos);
        state.Expand(BelowMaximum(cost, m_Input.m_fMaxDistance), multiplier, m_pLinkCosts);
    });
}

ZGridJobHandle StartGridDistanceFieldJob(const SCalculateGridDistanceFieldInput& request) {
    return SubmitGridJob<ZGridCalculateDistanceFieldJob>(request);
}

ZGridJobHandle StartGridSpreadDistanceFieldJob(const SCalculateSpreadDistanceFieldInput& request) {
    return SubmitGridJob<ZGridCalculateSpreadDistanceFieldJob>(request);
}

ZGridJobHandle StartGridAISoundDistanceFieldJob(const SCalculateAISoundDistanceFieldInput& request) {
    return SubmitGridJob<ZGridCalculateAISoundDistanceFieldJob>(request);
}
