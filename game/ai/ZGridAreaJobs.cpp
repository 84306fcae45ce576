#include "game/ai/ZGridAreaJobs.h"

#include <cmath>

namespace {

constexpr uint32_t kUnitsPerCall = 100;

} // namespace

const SGridAreaNode* SGridConnectedArea::Find(const SGWaypoint* waypoint) const {
    const uint32_t count = m_nCount < kMaxNodes ? m_nCount : kMaxNodes;
    for (uint32_t i = 0; i < count; ++i) {
        if (m_aNodes[i].m_Node.m_pNode == waypoint) return &m_aNodes[i];
    }
    return nullptr;
}

bool ZGridCalculateConnectedAreaJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        SGridConnectedArea* area = MakeGridField(m_pResult);
        if (!m_Input.m_Start.IsEmpty()) {
            state.InitFromNode(m_Input.m_Start);
            area->m_vOrigin = m_Input.m_Start.m_pNode->vPos;
        } else {
            state.InitFromPosition(m_Input.m_vStartPosition, m_Input.m_fStartRadius);
            area->m_vOrigin = m_Input.m_vStartPosition;
        }
        m_nLastSeedIndex = 0;
    }
    SGridConnectedArea& area = *m_pResult;
    const SReasoningGrid& grid = *state.m_pGrid;
    const bool fromWaypoint = !m_Input.m_Start.IsEmpty();
    uint32_t units = 0;
    while (!state.IsHeapEmpty()) {
        if (area.m_nCount >= SGridConnectedArea::kMaxNodes) return true;
        if (units >= kUnitsPerCall) return false;
        ++units;
        const ZGridNodeRef node = state.GetCurrentNode();
        const float cost = state.GetCurrentCost();
        if (!(cost < m_Input.m_fMaxDistance)) {
            state.Expand(false, 1.0f, nullptr);
            continue;
        }
        const uint32_t position = area.m_nCount++;
        SGridAreaNode& entry = area.m_aNodes[position];
        entry = SGridAreaNode{node, 0, cost};
        const bool seed = fromWaypoint ? node.m_pNode == m_Input.m_Start.m_pNode : cost < m_Input.m_fStartRadius;
        if (seed) {
            entry.m_nFlags = SGridAreaNode::kSeed | SGridAreaNode::kConnected;
            m_nLastSeedIndex = int32_t(position);
        } else {
            bool seen = false;
            if (fromWaypoint) {
                seen = GridHasLineOfSight(grid, node.m_nIndex, m_Input.m_Start.m_nIndex, 0);
            } else {
                for (int32_t k = 0; k <= m_nLastSeedIndex && !seen; ++k) {
                    ++units;
                    const SGridAreaNode& other = area.m_aNodes[k];
                    seen = (other.m_nFlags & SGridAreaNode::kSeed) != 0 && other.m_Node.m_pNode != nullptr &&
                           GridHasLineOfSight(grid, node.m_nIndex, other.m_Node.m_nIndex, 0);
                }
            }
            if (seen) {
                entry.m_nFlags = SGridAreaNode::kSeen;
                // Connected when a neighbour already in the area is.
                ForEachGridNeighbour(&grid, node, [&](const ZGridNodeRef& neighbour) {
                    ++units;
                    const SGridAreaNode* listed = area.Find(neighbour.m_pNode);
                    if (listed == nullptr || neighbour.IsEmpty() || (listed->m_nFlags & SGridAreaNode::kConnected) == 0)
                        return false;
                    entry.m_nFlags |= SGridAreaNode::kConnected;
                    return true;
                });
            }
        }
        state.Expand(true, 1.0f, nullptr);
    }
    return true;
}

bool ZGridCalculateClosestAreaNode::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        if (m_Input.m_Start.IsEmpty() || !m_Input.m_pArea) return true;
        state.InitFromNode(m_Input.m_Start);
        m_Result = ZGridNodeRef();
    }
    const SGridConnectedArea& area = *m_Input.m_pArea;
    return RunGridSearchSlice(state, kUnitsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        if (!GridIsNodeBlocked(node)) {
            const SGridAreaNode* listed = area.Find(node.m_pNode);
            if (listed != nullptr && (m_Input.m_nFlagMask == 0 || (listed->m_nFlags & m_Input.m_nFlagMask) != 0) &&
                cost < m_fBestCost) {
                m_Result = node;
                m_fBestCost = cost;
            }
        }
        state.Expand(cost < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridCalculateSearchAreaJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, 1e38f, 0.0f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    const SReasoningGrid& grid = *state.m_pGrid;
    const float innerSquared = m_Input.m_fInnerRadius * m_Input.m_fInnerRadius;
    const ZGridNodeRef& start = m_Input.m_Start;
    return RunGridSearchSlice(state, kUnitsPerCall, [&](const ZGridNodeRef& node) {
        float value = 0.0f;
        if (start.m_pNode != nullptr) {
            const float damping = GridHasLineOfSight(grid, node.m_nIndex, start.m_nIndex, 0) ? 0.25f : 1.0f;
            const float4 v = node.m_pNode->vPos - start.m_pNode->vPos;
            const float q = v.x * v.x + v.y * v.y + v.z * v.z;
            if (q > innerSquared) {
                const float length = std::sqrt(q);
                value = (1.0f - (v.x / length * m_Input.m_vDirection.x + v.y / length * m_Input.m_vDirection.y)) * damping;
                value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            }
        }
        output.SetValue(node.m_nIndex, value);
        state.Expand(state.GetCurrentCost() < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

bool ZGridFillZoneFieldJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        if (!m_Input.m_pOutput) {
            MakeGridField(m_Input.m_pOutput, 0.0f);
        } else if (!m_Input.m_bAdditive) {
            m_Input.m_pOutput->Fill(0.0f);
        }
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    return RunGridSearchSlice(state, kUnitsPerCall, [&](const ZGridNodeRef& node) {
        const bool inside = m_Input.m_pZone != nullptr && m_Input.m_pZone->ContainsPoint(node.m_pNode->vPos);
        if (inside) {
            float value = m_Input.m_fValue;
            if (m_Input.m_bAdditive) {
                const float present = output.GetValue(node);
                if (present > 0.0f) value += present;
            }
            output.SetValue(node.m_nIndex, value);
        }
        state.Expand(inside, 1.0f, nullptr);
        ++m_Input.m_nProcessed;
    });
}

bool ZGridMapJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        state.InitFromNode(m_Input.m_Start);
        PrepareGridField(m_Input.m_pOutput, 1e38f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    return RunGridSearchSlice(state, kUnitsPerCall, [&](const ZGridNodeRef& node) {
        const float cost = state.GetCurrentCost();
        output.SetValue(node.m_nIndex, m_Input.m_Value(node, cost, m_Input.m_Start));
        state.Expand(cost < m_Input.m_fMaxDistance, 1.0f, nullptr);
    });
}

ZGridFloodfillJob::ZGridFloodfillJob(const SFloodfillInput& request)
    : m_Input(request), m_fRemainingAmount(request.m_fAmount) {
    uint32_t size = kDistanceModeEntries;
    if (m_Input.m_bAmountMode) {
        // A negative, not-a-number or huge amount gives no room, or room for every waypoint.
        const float entries = m_Input.m_fAmount * 4.0f;
        size = entries > 0.0f ? (entries < float(kMaxGridWaypoints) ? uint32_t(entries) : kMaxGridWaypoints) : 0;
    }
    m_aTouched.Resize(size, SGridFloodfillNode{});
}

bool ZGridFloodfillJob::Execute(SGridSearchState& state, bool firstCall) {
    if (firstCall) {
        const ZGridNodeRef start = GridFindNearestWaypoint(m_Input.m_vPosition);
        if (start.IsEmpty()) return true;
        state.InitFromNode(start);
        PrepareGridField(m_Input.m_pOutput, 0.0f);
    }
    ZGridFloatField& output = *m_Input.m_pOutput;
    for (uint32_t handled = 0; !state.IsHeapEmpty(); ++handled) {
        if (handled == kUnitsPerCall) return false;
        const ZGridNodeRef node = state.GetCurrentNode();
        float value;
        bool expand;
        if (m_Input.m_bAmountMode) {
            const float perWaypoint = m_Input.m_fAmountPerWaypoint;
            value = m_fRemainingAmount >= perWaypoint ? 1.0f : (m_fRemainingAmount >= perWaypoint * 0.5f ? 0.5f : 0.25f);
            expand = true;
        } else if (state.GetCurrentCost() >= m_Input.m_fMaxDistance) {
            value = 0.0f;
            expand = false;
        } else {
            const float4 d = node.m_pNode->vPos - m_Input.m_vPosition;
            const bool outer = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= m_Input.m_fInnerRadius;
            value = outer ? m_Input.m_fOuterValue : m_Input.m_fInnerValue;
            expand = true;
        }
        if (m_nTouchedCount >= m_aTouched.Size()) return true;
        m_aTouched[m_nTouchedCount++] = SGridFloodfillNode{node, value};
        output.SetValue(node.m_nIndex, value);
        if (m_Input.m_bAmountMode) {
            m_fRemainingAmount -= value;
            expand = m_fRemainingAmount > 0.0f;
        }
        state.Expand(expand, 1.0f, nullptr);
    }
    return true;
}

ZGridJobHandle StartGridConnectedAreaJob(const SCalculateConnectedAreaInput& request) {
    return SubmitGridJob<ZGridCalculateConnectedAreaJob>(request);
}

ZGridJobHandle StartGridClosestAreaNodeJob(const SCalculateClosestAreaNodeInput& request) {
    return SubmitGridJob<ZGridCalculateClosestAreaNode>(request);
}

ZGridJobHandle StartGridSearchAreaJob(const SCalculateSearchAreaInput& request) {
    return SubmitGridJob<ZGridCalculateSearchAreaJob>(request);
}

ZGridJobHandle StartGridFillZoneFieldJob(const SFillZoneFieldInput& request) {
    return SubmitGridJob<ZGridFillZoneFieldJob>(request);
}

ZGridJobHandle StartGridMapJob(const SMapJobInput& request) { return SubmitGridJob<ZGridMapJob>(request); }

ZGridJobHandle StartGridFloodfillJob(const SFloodfillInput& request) { return SubmitGridJob<ZGridFloodfillJob>(request); }
