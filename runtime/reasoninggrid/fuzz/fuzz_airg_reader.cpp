// libFuzzer target: the AIRG reader and, for grids it accepts, activating the grid and asking the
// queries that read every part the check covers (cells, links, visibility blocks, the CRC, the
// searches).
#include <cstddef>
#include <cstdint>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZGridManager* s_pManager = [] {
        RegisterReasoningGridTypes();
        return new ZGridManager();
    }();
    ZString error;
    SReasoningGrid* grid = LoadReasoningGridImage(data, size, error);
    if (grid == nullptr) return 0;
    s_pManager->SetActiveGrid(grid);
    s_pManager->GetGridCRC();
    const uint32_t count = grid->m_WaypointList.Size();
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        const SGWaypoint& w = grid->m_WaypointList[i];
        GridFindNearestWaypoint(w.vPos);
        GridHasLineOfSight(*grid, i, (i * 7 + 3) % count, uint8_t(i & 1));
        GridNeighbourIterator links(ZGridNodeRef::Of(*grid, uint16_t(i)));
        while (links.Next()) GridIsNeighbour(links.m_Current, ZGridNodeRef::Of(*grid, uint16_t(i)));
        SGridNodeRefList64 around;
        GridCollectWaypointsInRadius(w.vPos, 3.0f, around);
        SGridNodeRefList64 inBox;
        GridCollectWaypointsInBox(w.vPos - float4(2, 2, 2, 0), w.vPos + float4(2, 2, 2, 0), inBox);
    }
    if (count != 0) {
        SGridNodeRefList128 byCost;
        GridCollectNodesByPathCost(ZGridNodeRef::Of(*grid, 0), 50.0f, byCost);
    }
    s_pManager->SetActiveGrid(nullptr);
    MemFreeAny(grid);
    return 0;
}
