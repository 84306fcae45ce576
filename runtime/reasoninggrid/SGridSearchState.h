#pragma once
// SGridSearchState: one Dijkstra search over the waypoint links of a grid, with an explicit open
// heap. Grid jobs run their searches on the states of the scheduler's worker scratches; the grid
// manager keeps one more for small searches on the main thread, which tracks the waypoints it
// touches so that the next search resets only those.
//
// Costs are -1 for waypoints not reached yet; parents -1 for none, and a start waypoint is its own
// parent. The heap may hold a waypoint several times; copies with a higher cost surface after the
// waypoint is closed and are dropped then. The search is over when the heap is empty.
//
// A state is used by one thread at a time.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"

// An open-heap entry: the waypoint's index and the cost it was pushed with.
struct SGridHeapEntry {
    float m_fCost = 0.0f;
    uint32_t m_nIndex = 0;
};

// Extra costs of single links: key (index of the waypoint the link leaves) x 65536 + (index of
// the waypoint it enters).
using ZGridEdgeCostMap = THashMap<uint32_t, float>;

struct SGridSearchState {
    // A state for the grid (sized by its node count when a search starts).
    explicit SGridSearchState(const SReasoningGrid* grid);
    SGridSearchState(const SGridSearchState&) = delete;
    SGridSearchState& operator=(const SGridSearchState&) = delete;

    // Full reset, then the start waypoint at cost 0 (an empty reference starts nothing).
    void InitFromNode(const ZGridNodeRef& start);
    // As InitFromNode, but only the waypoints of the visited list are reset. Only for states
    // that track visits.
    void InitFromNodeFast(const ZGridNodeRef& start);
    // Full reset, then every waypoint within the radius of the position (GridCollectWaypointsInRadius,
    // at most 64) at its horizontal distance from the position.
    void InitFromPosition(const float4& position, float radius);
    // Seeds an unreached waypoint at the current cost plus extra; a reached one is ignored.
    void AddSeed(const ZGridNodeRef& node, float extra);
    // The cost of the waypoint at the top of the heap.
    float GetCurrentCost() const { return m_aCosts[m_nCurrent]; }
    // One step: closes the waypoint at the top of the heap, first pushing its open neighbours at
    // the top's cost + distance x costPerMetre + the link's extra cost (when expand is set), then
    // drops closed waypoints from the top.
    void Expand(bool expand, float costPerMetre, const ZGridEdgeCostMap* links);

    bool IsHeapEmpty() const { return m_Heap.IsEmpty(); }
    // The waypoint at the top of the heap (empty when the heap is).
    ZGridNodeRef GetCurrentNode() const;
    float GetCost(uint32_t index) const { return m_aCosts[index]; }
    int32_t GetParent(uint32_t index) const { return m_aParents[index]; }
    bool IsClosed(uint32_t index) const { return m_Closed.GetBit(index); }
    // Overwrites the cost of a reached waypoint (the heap keeps the cost it was pushed with).
    void SetCost(uint32_t index, float cost) {
        if (index < m_aCosts.Size()) m_aCosts[index] = cost;
    }
    uint32_t GetNodeCount() const { return m_aCosts.Size(); }

    void SetTrackVisited(bool track) { m_bTrackVisited = track; }
    bool IsTrackingVisited() const { return m_bTrackVisited; }

    // ---- members, in this order ----
    float4 m_vOrigin = float4::Zero();
    TArray<float> m_aCosts;
    TArray<int32_t> m_aParents;
    uint16_t m_nCurrent = 0;
    // A binary min-heap in one array (1-based positions p live at p - 1); it grows as needed and
    // keeps its storage between searches.
    TArray<SGridHeapEntry> m_Heap;
    ZBitArray m_Closed;
    TArray<int32_t> m_aVisited;
    bool m_bTrackVisited = false;
    const SReasoningGrid* m_pGrid;

private:
    void ResetAll();
    void Push(uint32_t index, float cost);
    void Pop();
    bool IsClosedFast(uint32_t index) const {
        return ((m_Closed.GetBytes().Data()[index >> 3] >> (index & 7)) & 1) != 0;
    }
    void Reach(uint16_t index, float cost, int32_t parent);
    void StartAt(const ZGridNodeRef& start);
};
