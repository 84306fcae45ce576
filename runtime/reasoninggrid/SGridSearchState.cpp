#include "runtime/reasoninggrid/SGridSearchState.h"

#include <cmath>

#include "runtime/reasoninggrid/ReasoningGridQueries.h"

SGridSearchState::SGridSearchState(const SReasoningGrid* grid) : m_pGrid(grid) {}

void SGridSearchState::ResetAll() {
    const uint32_t n = m_pGrid != nullptr ? m_pGrid->m_WaypointList.Size() : 0;
    m_aCosts.Resize(n);
    m_aParents.Resize(n);
    for (float& cost : m_aCosts) cost = -1.0f;
    for (int32_t& parent : m_aParents) parent = -1;
    m_Closed.Resize(0); // keeps the bytes' storage; growing again adds zero bytes
    m_Closed.Resize(n);
    m_Heap.Reset(); // keeps the storage
    m_aVisited.Reset();
    m_nCurrent = 0;
}

void SGridSearchState::Reach(uint16_t index, float cost, int32_t parent) {
    m_aCosts[index] = cost;
    m_aParents[index] = parent;
    if (m_bTrackVisited) m_aVisited.PushBack(index);
}

void SGridSearchState::Push(uint32_t index, float cost) {
    // Sift up (1-based positions, parent = position / 2) while strictly cheaper than the parent.
    m_Heap.PushBack(SGridHeapEntry{});
    SGridHeapEntry* heap = m_Heap.Data(); // position p at heap[p - 1]
    uint32_t position = m_Heap.Size();
    while (position > 1) {
        const SGridHeapEntry& parent = heap[position / 2 - 1];
        if (!(cost < parent.m_fCost)) break;
        heap[position - 1] = parent;
        position /= 2;
    }
    heap[position - 1] = SGridHeapEntry{cost, index};
}

void SGridSearchState::Pop() {
    const uint32_t count = m_Heap.Size();
    const SGridHeapEntry moved = m_Heap[count - 1];
    m_Heap.PopBack();
    const uint32_t n = count - 1;
    if (n == 0) return;
    // Sift the last entry down from the root: to the left child, or the right one when it is
    // strictly cheaper, while that child is strictly cheaper than the moved entry.
    SGridHeapEntry* heap = m_Heap.Data(); // position p at heap[p - 1]
    uint32_t position = 1;
    while (2 * position <= n) {
        uint32_t child = 2 * position;
        child += uint32_t(child + 1 <= n) & uint32_t(heap[child < n ? child : child - 1].m_fCost < heap[child - 1].m_fCost);
        if (!(heap[child - 1].m_fCost < moved.m_fCost)) break;
        heap[position - 1] = heap[child - 1];
        position = child;
    }
    heap[position - 1] = moved;
}

void SGridSearchState::StartAt(const ZGridNodeRef& start) {
    if (start.IsEmpty() || start.m_nIndex >= m_aCosts.Size()) return;
    m_vOrigin = start.m_pNode->vPos;
    Reach(start.m_nIndex, 0.0f, start.m_nIndex);
    Push(start.m_nIndex, 0.0f);
    m_nCurrent = uint16_t(m_Heap[0].m_nIndex);
}

void SGridSearchState::InitFromNode(const ZGridNodeRef& start) {
    ResetAll();
    StartAt(start);
}

void SGridSearchState::InitFromNodeFast(const ZGridNodeRef& start) {
    const uint32_t n = m_pGrid != nullptr ? m_pGrid->m_WaypointList.Size() : 0;
    if (m_aCosts.Size() != n) {
        ResetAll();
    } else {
        // Only what the last search touched: every closed waypoint was reached first.
        for (const int32_t index : m_aVisited) {
            m_aCosts[uint32_t(index)] = -1.0f;
            m_aParents[uint32_t(index)] = -1;
            m_Closed.SetBit(uint32_t(index), 0);
        }
        m_Heap.Reset(); // keeps the storage
        m_aVisited.Reset();
        m_nCurrent = 0;
    }
    StartAt(start);
}

void SGridSearchState::InitFromPosition(const float4& position, float radius) {
    ResetAll();
    m_vOrigin = position;
    SGridNodeRefList64 seeds;
    GridCollectWaypointsInRadius(position, radius, seeds);
    for (uint32_t i = 0; i < seeds.m_nCount; ++i) {
        const ZGridNodeRef& seed = seeds.m_aNodes[i];
        if (seed.m_nIndex >= m_aCosts.Size()) continue;
        const float dx = seed.m_pNode->vPos.x - position.x, dy = seed.m_pNode->vPos.y - position.y;
        const float cost = std::sqrt(dx * dx + dy * dy);
        Reach(seed.m_nIndex, cost, seed.m_nIndex);
        Push(seed.m_nIndex, cost);
    }
    if (!m_Heap.IsEmpty()) m_nCurrent = uint16_t(m_Heap[0].m_nIndex);
}

void SGridSearchState::AddSeed(const ZGridNodeRef& node, float extra) {
    if (node.IsEmpty() || node.m_nIndex >= m_aCosts.Size() || m_aCosts[node.m_nIndex] >= 0.0f) return;
    // The current waypoint's cost; a state whose current waypoint is unreached (nothing seeded
    // yet) counts from 0, so that no seed gets a negative cost and reads as unreached.
    const float current = m_aCosts[m_nCurrent];
    const float cost = (current > 0.0f ? current : 0.0f) + extra;
    Push(node.m_nIndex, cost);
    Reach(node.m_nIndex, cost, node.m_nIndex);
    if (m_Heap.Size() == 1) m_nCurrent = node.m_nIndex;
}

ZGridNodeRef SGridSearchState::GetCurrentNode() const {
    return m_Heap.IsEmpty() ? ZGridNodeRef() : ZGridNodeRef::Of(*m_pGrid, uint16_t(m_Heap[0].m_nIndex));
}

void SGridSearchState::Expand(bool expand, float costPerMetre, const ZGridEdgeCostMap* links) {
    if (m_Heap.IsEmpty()) return;
    const uint32_t t = m_Heap[0].m_nIndex;
    const SGWaypoint* waypoints = m_pGrid->m_WaypointList.Data();
    const uint32_t nodeCount = m_aCosts.Size();
    float* costs = m_aCosts.Data();
    if (expand) {
        uint16_t neighbours[8];
        GetWaypointLinks(waypoints[t], neighbours);
        const float base = costs[t];
        const float4 from = waypoints[t].vPos;
        const bool withLinks = links != nullptr && !links->IsEmpty();
        for (const uint16_t n : neighbours) {
            if (n >= nodeCount || IsClosedFast(n)) continue; // 0xFFFF (no link) is never below the count
            float extra = 0.0f;
            if (withLinks) {
                if (const float* cost = links->FindValue(t * 65536u + n); cost != nullptr) extra = *cost;
            }
            const float4 d = waypoints[n].vPos - from;
            const float c = base + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * costPerMetre + extra;
            Push(n, c);
            const float known = costs[n];
            if (known < 0.0f || c < known) Reach(n, c, int32_t(t));
        }
    }
    m_Closed.SetBit(t, 1);
    while (!m_Heap.IsEmpty() && IsClosedFast(m_Heap[0].m_nIndex)) Pop();
    if (!m_Heap.IsEmpty()) m_nCurrent = uint16_t(m_Heap[0].m_nIndex);
}
