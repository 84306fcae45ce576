#pragma once
// ZGridManager: the process-wide keeper of the reasoning grids. It holds the installed grids, the
// active one and everything derived from it: the map from cells to waypoints that the queries use,
// the extra costs game objects put on single links, the shared validity field, the grid job
// scheduler and a search state for small searches on the main thread, and the event that tells
// listeners the active grid changed.
//
// Threads: SetActiveGrid, the lists, the edge costs and the validity field are changed on the main
// thread. Grid jobs on the workers read the active grid, the cell map, the edge costs and the
// validity field without a lock; the active grid and the cell map change only after the scheduler
// has been stopped. The CRC cache is computed under the manager's lock.
#include <atomic>
#include <cstdint>

#include "platform/os/Clock.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/THashSet.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/SGridSearchState.h"
#include "runtime/reasoninggrid/ZGridFloatField.h"
#include "runtime/reasoninggrid/ZGridJobScheduler.h"

using ZGridCellMap = THashMap<int32_t, TArray<uint16_t>>;
using ZGridChangedEvent = ZEvent<void()>;

class ZGridManager final : public TProcessComponent<ZGridManager> {
public:
    ZGridManager() = default;
    ~ZGridManager() override;

    // Makes the grid (or none) active: drops the CRC cache, the cell map, the validity field, the
    // scheduler (stopped first, which drops every grid job) and the search state; then, for a grid,
    // makes a new scheduler and search state and the cell map; empties the edge costs and raises
    // the grid-changed event.
    void SetActiveGrid(SReasoningGrid* grid);
    // Takes the grid off the installed list (the last one takes its place); absent grids are
    // ignored.
    void AddGrid(SReasoningGrid* grid) { m_aGrids.PushBack(grid); }
    void RemoveGrid(SReasoningGrid* grid);
    // The release of a grid's resource: when it is the active grid, stops the scheduler (a pass may
    // be reading it), drops the CRC cache and clears the active grid (the rest stays until the next
    // SetActiveGrid). The grid leaves the installed list either way.
    void OnGridReleased(SReasoningGrid* grid);

    // The CRC of the active grid (cached until it changes); without an active grid the last one
    // computed (0 before the first).
    uint32_t GetGridCRC();

    // The cell's waypoints in ascending index order, or null for a cell without any. When the
    // grid's cell ids span a range of no more than 16 times its waypoints (at least 65,536), the
    // map's entries are also reached through a table indexed by cell id, built with the map.
    const TArray<uint16_t>* FindCell(int32_t cell) const {
        if (!m_aCellTable.IsEmpty()) return uint32_t(cell) < m_aCellTable.Size() ? m_aCellTable[uint32_t(cell)] : nullptr;
        return m_CellMap.FindValue(cell);
    }
    const ZGridCellMap& GetCellMap() const { return m_CellMap; }
    // The largest row that holds a waypoint (-1 without any).
    int32_t GetLastRow() const { return m_nLastRow; }
    int32_t GetLastCellId() const { return m_nLastCellId; }

    ZGridEdgeCostMap& GetEdgeCosts() { return m_EdgeCosts; }
    ZGridJobScheduler* GetScheduler() const { return m_pScheduler; }
    SGridSearchState* GetSearchState() const { return m_pSearchState; }
    ZGridChangedEvent& GetGridChangedEvent() { return m_GridChangedEvent; }
    const TArray<SReasoningGrid*>& GetGrids() const { return m_aGrids; }

    ZGridByteField* GetValidityField() const { return m_pValidityField; }
    // Replaces the counted validity field (null releases it).
    void SetValidityField(ZGridByteField* field) { AssignGridField(m_pValidityField, field); }

    IGridJobDebugger* GetJobDebugger() const { return m_pJobDebugger; }
    // Replaces the counted debugger handed to each new scheduler (the current scheduler keeps its
    // own).
    void SetJobDebugger(IGridJobDebugger* debugger);

    // Allocates the job with NewObject from the arguments and adds it to the scheduler: a handle
    // with the job counted and the submission time. Without a scheduler (no active grid) no job is
    // made and the handle is empty.
    template <typename TJob, typename... Args>
    ZGridJobHandle SubmitJob(Args&&... args) {
        if (m_pScheduler == nullptr) return ZGridJobHandle();
        TJob* job = NewObject<TJob>(std::forward<Args>(args)...);
        m_pScheduler->AddJob(job);
        ZGridJobHandle handle(job, platform::GetPerformanceCounter());
        job->Release();
        return handle;
    }

private:
    void BuildCellMap(const SReasoningGrid& grid);
    void DropDerivedState();

    TArray<SReasoningGrid*> m_aGrids;
    ZGridCellMap m_CellMap;
    TArray<const TArray<uint16_t>*> m_aCellTable; // the map's entries by cell id, or empty
    ZGridEdgeCostMap m_EdgeCosts;
    ZGridJobScheduler* m_pScheduler = nullptr;
    IGridJobDebugger* m_pJobDebugger = nullptr; // counted
    ZGridChangedEvent m_GridChangedEvent;
    ZGridByteField* m_pValidityField = nullptr; // counted
    platform::RecursiveMutex m_Lock;
    std::atomic<bool> m_bCRCValid{false};
    std::atomic<uint32_t> m_nGridCRC{0};
    SGridSearchState* m_pSearchState = nullptr;
    int32_t m_nLastRow = -1;
    int32_t m_nLastCellId = -1;
};

// The main-thread collections over link costs, on the grid manager's own search state: from the
// start, in order of increasing path cost, the start, every waypoint reached with a cost below
// maxCost and the waypoints linked to them; up to 128 references, or every index into the set.
void GridCollectNodesByPathCost(const ZGridNodeRef& start, float maxCost, SGridNodeRefList128& out);
void GridCollectNodeSetByPathCost(const ZGridNodeRef& start, float maxCost, THashSet<int32_t>& out);
