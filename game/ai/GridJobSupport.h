#pragma once
// What the AI's grid jobs share: counted field references, preparing an output field, waypoint
// references by index, the blocked test, box containment, and the request filters that several
// jobs use (excluded waypoints, half-spaces, field conditions, neighbour counts).
//
// Jobs run on grid job workers; everything here reads the active grid, the grid manager's
// validity field and the fields passed in without locks, as the grid jobs do.
#include <cstdint>
#include <utility>

#include "game/main/gamemodule/TRefCountPtr.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/ZGridFloatField.h"
#include "runtime/reasoninggrid/ZGridManager.h"

// Counted references of grid fields (one reference each, taken on copy, dropped on destruction).
using ZGridFloatFieldRef = TRefCountPtr<ZGridFloatField>;
using ZGridByteFieldRef = TRefCountPtr<ZGridByteField>;
static_assert(sizeof(ZGridFloatFieldRef) == sizeof(ZGridFloatField*));

// A new field (count 1) held by ref in place of its previous one.
template <typename TField, typename... Args>
TField* MakeGridField(TRefCountPtr<TField>& ref, Args&&... args) {
    TField* field = NewObject<TField>(std::forward<Args>(args)...);
    ref.Assign(field);
    field->Release(); // the construction reference
    return field;
}

// The output of a field job: a field passed in gets every entry set to fill (its initial value
// kept); without one, a new field with initial value and entries create.
inline ZGridFloatField* PrepareGridField(ZGridFloatFieldRef& ref, float fill, float create) {
    if (ref) {
        ref->Fill(fill);
        return ref.Get();
    }
    return MakeGridField(ref, create);
}
inline ZGridFloatField* PrepareGridField(ZGridFloatFieldRef& ref, float value) { return PrepareGridField(ref, value, value); }

// The address of a counted reference as the jobs' results give it (a pointer to the field pointer).
template <typename TField>
void* GridFieldResult(TRefCountPtr<TField>& ref) {
    return &ref;
}

// Submits a job built from the arguments to the grid manager's scheduler; an empty handle without
// a grid manager or an active grid.
template <typename TJob, typename... Args>
ZGridJobHandle SubmitGridJob(Args&&... args) {
    ZGridManager* grids = ZGridManager::GetInstance();
    return grids != nullptr ? grids->SubmitJob<TJob>(std::forward<Args>(args)...) : ZGridJobHandle();
}

// The search loop of most jobs: step(current node) for the waypoint at the top of the heap, which
// must expand it, until the heap is empty (true: the search is done) or budget waypoints were
// handled in this call (false: the job wants another call).
template <typename F>
bool RunGridSearchSlice(SGridSearchState& state, uint32_t budget, F&& step) {
    for (uint32_t handled = 0; !state.IsHeapEmpty(); ++handled) {
        if (handled == budget) return false;
        step(state.GetCurrentNode());
    }
    return true;
}

// The waypoint at index in the grid, or the empty reference for an index it does not have.
inline ZGridNodeRef GridNodeAt(const SReasoningGrid* grid, uint32_t index) {
    if (grid == nullptr || index >= grid->m_WaypointList.Size()) return ZGridNodeRef();
    return ZGridNodeRef::Of(*grid, uint16_t(index));
}

// Calls visit(neighbour reference) for each link of the waypoint in slot order, skipping empty
// links (a link to an index the grid does not have gives the empty reference). visit returns true
// to stop; the result tells whether it stopped.
template <typename F>
bool ForEachGridNeighbour(const SReasoningGrid* grid, const ZGridNodeRef& node, F&& visit) {
    if (node.m_pNode == nullptr) return false;
    uint16_t links[8];
    GetWaypointLinks(*node.m_pNode, links);
    for (const uint16_t link : links) {
        if (link == kNoWaypoint) continue;
        if (visit(GridNodeAt(grid, link))) return true;
    }
    return false;
}

// Whether the box (rows X, Y, Z of the transform as its axes, used as they are; row 3 its centre)
// holds the point: |d·X| <= half.x, |d·Y| <= half.y, |d·Z| <= half.z with d = point - centre.
bool GridBoxContains(const SMatrix& transform, const float4& halfExtents, const float4& point);

// Waypoints a request leaves out, compared by waypoint pointer (the first count entries).
struct SGridExcludedNodes {
    static constexpr uint32_t kCapacity = 128;
    ZGridNodeRef m_aNodes[kCapacity];
    uint32_t m_nCount = 0;

    bool Contains(const ZGridNodeRef& node) const;
    void Add(const ZGridNodeRef& node) {
        if (m_nCount < kCapacity) m_aNodes[m_nCount++] = node;
    }
};

// Planes (a, b, c, d): a waypoint lies outside when a·x + b·y + c·z + d < 0 for any of the first
// count planes.
struct SGridHalfSpaces {
    static constexpr uint32_t kCapacity = 8;
    float4 m_aPlanes[kCapacity];
    uint32_t m_nCount = 0;

    bool IsOutside(const float4& position) const;
    void Add(const float4& plane) {
        if (m_nCount < kCapacity) m_aPlanes[m_nCount++] = plane;
    }
};

// A condition on a field's value at a waypoint: minimum <= value <= maximum, the value averaged
// with the waypoint's neighbours when asked (a link to a missing waypoint counts the initial
// value). A condition without a field holds.
struct SGridFieldCondition {
    ZGridFloatFieldRef m_pField;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    bool m_bAverageWithNeighbours = false;

    bool Holds(const SReasoningGrid* grid, const ZGridNodeRef& node) const;
};
using SGridValueFilter = SGridFieldCondition;

// Whether all of the first count conditions hold (count clamped to the array's capacity).
template <uint32_t N>
bool GridConditionsHold(const SGridFieldCondition (&conditions)[N], uint32_t count, const SReasoningGrid* grid,
                        const ZGridNodeRef& node) {
    for (uint32_t i = 0; i < count && i < N; ++i) {
        if (!conditions[i].Holds(grid, node)) return false;
    }
    return true;
}

// The searches that leave waypoints out: a waypoint other than the start that is excluded (by the
// list or a plane) is no candidate but is passed through (expanded with expand) unless blocked; a
// blocked waypoint is neither. True, with the waypoint expanded, when it is left out; false for a
// candidate (not blocked), which the caller scores and expands.
bool GridLeaveOut(SGridSearchState& state, const ZGridNodeRef& node, const ZGridNodeRef& start,
                  const SGridExcludedNodes& excluded, const SGridHalfSpaces& planes, bool expand);

// The sum of the field's values over the waypoint's links (a missing waypoint counts the initial
// value) and how many there were.
float GridNeighbourFieldSum(const SReasoningGrid* grid, const ZGridFloatField& field, const ZGridNodeRef& node,
                            uint32_t* count = nullptr);

// Whether more than limit of the waypoint's links lead to waypoints whose value lies within
// [minimum, maximum]; counting stops as soon as the limit is passed. True for a limit of 0 or less.
bool GridHasNeighboursInRange(const SReasoningGrid* grid, const ZGridFloatField& field, const ZGridNodeRef& node,
                              float minimum, float maximum, int32_t limit);
