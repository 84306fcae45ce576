#include "runtime/reasoninggrid/ZGridManager.h"

namespace {

std::atomic<SReasoningGrid*> g_pActiveGrid{nullptr};

} // namespace

SReasoningGrid* GetActiveReasoningGrid() { return g_pActiveGrid.load(std::memory_order_acquire); }

ZGridManager::~ZGridManager() {
    DropDerivedState();
    if (m_pJobDebugger != nullptr) m_pJobDebugger->Release();
    m_pJobDebugger = nullptr;
    // The process's active grid belongs to this manager's installed grids.
    if (GetInstance() == this) g_pActiveGrid.store(nullptr, std::memory_order_release);
}

void ZGridManager::DropDerivedState() {
    m_aCellTable.Clear();
    m_CellMap.Clear();
    m_nLastRow = -1;
    m_nLastCellId = -1;
    SetValidityField(nullptr);
    if (m_pScheduler != nullptr) {
        m_pScheduler->Stop();
        DeleteObject(m_pScheduler);
        m_pScheduler = nullptr;
    }
    DeleteObject(m_pSearchState);
    m_pSearchState = nullptr;
}

void ZGridManager::SetActiveGrid(SReasoningGrid* grid) {
    m_bCRCValid.store(false, std::memory_order_release);
    DropDerivedState();
    g_pActiveGrid.store(grid, std::memory_order_release);
    if (grid != nullptr) {
        m_pScheduler = NewObject<ZGridJobScheduler>(NewObject<ZGridJobSchedulerImplMultithreaded>(grid));
        m_pScheduler->SetDebugger(m_pJobDebugger);
        m_pSearchState = NewObject<SGridSearchState>(grid);
        m_pSearchState->SetTrackVisited(true);
        BuildCellMap(*grid);
    }
    if (!m_EdgeCosts.IsEmpty()) m_EdgeCosts.Clear();
    m_GridChangedEvent.Invoke();
}

void ZGridManager::BuildCellMap(const SReasoningGrid& grid) {
    const uint32_t count = grid.m_WaypointList.Size();
    const SGProperties& properties = grid.m_Properties;
    for (uint32_t i = 0; i < count; ++i) {
        const float4& p = grid.m_WaypointList[i].vPos;
        int32_t column = 0, row = 0;
        if (!GridColumnRow(properties, p.x, p.y, column, row)) continue;
        const int32_t cell = GridCellId(properties, column, row);
        if (cell < 0) continue;
        m_CellMap[cell].PushBack(uint16_t(i));
        if (cell > m_nLastCellId) m_nLastCellId = cell;
    }
    m_nLastRow = m_nLastCellId >= 0 ? m_nLastCellId / properties.nGridWidth : -1;
    // The table of the map's entries by cell id, for grids whose ids are dense enough. The map is
    // complete: its entries stay where they are until it is emptied.
    const uint64_t span = uint64_t(m_nLastCellId + 1);
    const uint64_t limit = 16 * uint64_t(count > 4096 ? count : 4096);
    if (m_nLastCellId >= 0 && span <= limit) {
        m_aCellTable.Resize(uint32_t(span));
        for (const auto& entry : m_CellMap) m_aCellTable[uint32_t(entry.m_key)] = &entry.m_value;
    }
}

void ZGridManager::RemoveGrid(SReasoningGrid* grid) {
    for (uint32_t i = 0; i < m_aGrids.Size(); ++i) {
        if (m_aGrids[i] != grid) continue;
        m_aGrids[i] = m_aGrids.Back();
        m_aGrids.PopBack();
        return;
    }
}

void ZGridManager::OnGridReleased(SReasoningGrid* grid) {
    if (grid != nullptr && GetActiveReasoningGrid() == grid) {
        m_bCRCValid.store(false, std::memory_order_release);
        // A pass of grid jobs may be reading the grid: it ends before the grid goes.
        if (m_pScheduler != nullptr) m_pScheduler->Stop();
        g_pActiveGrid.store(nullptr, std::memory_order_release);
    }
    RemoveGrid(grid);
}

uint32_t ZGridManager::GetGridCRC() {
    if (m_bCRCValid.load(std::memory_order_acquire)) return m_nGridCRC.load(std::memory_order_relaxed);
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    if (grid == nullptr) return m_nGridCRC.load(std::memory_order_relaxed);
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    if (!m_bCRCValid.load(std::memory_order_acquire)) {
        m_nGridCRC.store(ComputeGridCRC(*grid), std::memory_order_relaxed);
        m_bCRCValid.store(true, std::memory_order_release);
    }
    return m_nGridCRC.load(std::memory_order_relaxed);
}

void ZGridManager::SetJobDebugger(IGridJobDebugger* debugger) {
    if (debugger != nullptr) debugger->AddRef();
    if (m_pJobDebugger != nullptr) m_pJobDebugger->Release();
    m_pJobDebugger = debugger;
}

// ---- main-thread collections ----------------------------------------------------------------------

namespace {

// Runs the manager's own search from the start, handing each waypoint taken off the heap to the
// visitor (which answers false to stop).
template <typename F>
void CollectByPathCost(const ZGridNodeRef& start, float maxCost, F&& visit) {
    ZGridManager* manager = ZGridManager::GetInstance();
    if (start.IsEmpty() || manager == nullptr || GetActiveReasoningGrid() == nullptr) return;
    SGridSearchState* state = manager->GetSearchState();
    if (state == nullptr) return;
    state->InitFromNodeFast(start);
    while (!state->IsHeapEmpty()) {
        if (!visit(state->GetCurrentNode())) return;
        state->Expand(state->GetCurrentCost() < maxCost, 1.0f, nullptr);
    }
}

} // namespace

void GridCollectNodesByPathCost(const ZGridNodeRef& start, float maxCost, SGridNodeRefList128& out) {
    CollectByPathCost(start, maxCost, [&](const ZGridNodeRef& node) {
        if (out.IsFull()) return false;
        out.m_aNodes[out.m_nCount++] = node;
        return true;
    });
}

void GridCollectNodeSetByPathCost(const ZGridNodeRef& start, float maxCost, THashSet<int32_t>& out) {
    CollectByPathCost(start, maxCost, [&](const ZGridNodeRef& node) {
        out.Insert(int32_t(node.m_nIndex));
        return true;
    });
}
