#include "runtime/reasoninggrid/ReasoningGridQueries.h"

#include <cfloat>
#include <cmath>

#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/render/ZRoomManager.h"

namespace {

// The active grid and its manager, or false when either is missing.
struct SGridContext {
    SReasoningGrid* m_pGrid = nullptr;
    ZGridManager* m_pManager = nullptr;

    bool Load() {
        m_pGrid = GetActiveReasoningGrid();
        m_pManager = ZGridManager::GetInstance();
        return m_pGrid != nullptr && m_pManager != nullptr;
    }
    ZGridNodeRef Node(uint16_t index) const { return ZGridNodeRef::Of(*m_pGrid, index); }
};

// Calls visit(cell's waypoint list) for the position's own cell and then its eight neighbour
// cells, skipping cells with a negative column or row and cells without waypoints.
template <typename F>
void ForEachCellAround(const SGridContext& context, const float4& position, F&& visit) {
    const SGProperties& properties = context.m_pGrid->m_Properties;
    int32_t column = 0, row = 0;
    if (!GridColumnRow(properties, position.x, position.y, column, row)) return;
    for (int32_t k = -1; k < 8; ++k) {
        const int32_t c = k < 0 ? column : column + kGridNeighbourOffsets[k][0];
        const int32_t r = k < 0 ? row : row + kGridNeighbourOffsets[k][1];
        const int32_t id = GridCellId(properties, c, r);
        if (id < 0) continue;
        if (const TArray<uint16_t>* cell = context.m_pManager->FindCell(id); cell != nullptr) visit(*cell);
    }
}

float DistanceSquared(const float4& a, const float4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest waypoint over the nine cells of the cell winners that choose(cell) picks.
template <typename F>
ZGridNodeRef NearestOfCellChoices(const SGridContext& context, const float4& position, F&& choose) {
    float best = FLT_MAX;
    int32_t found = -1;
    ForEachCellAround(context, position, [&](const TArray<uint16_t>& cell) {
        const int32_t chosen = choose(cell);
        if (chosen < 0) return;
        const float d = DistanceSquared(position, context.m_pGrid->m_WaypointList[uint32_t(chosen)].vPos);
        if (d < best) {
            best = d;
            found = chosen;
        }
    });
    return found >= 0 ? context.Node(uint16_t(found)) : ZGridNodeRef();
}

// The filtered choice within a cell: among the waypoints that pass (at their position or 1 m
// above), the one with the smallest p.z - height above -0.3 (the highest one at most 0.3 m above
// the position); -1 for none.
template <typename F>
int32_t ChooseInCell(const SGridContext& context, const float4& position, const TArray<uint16_t>& cell, F&& passes) {
    float bestDz = FLT_MAX;
    int32_t chosen = -1;
    for (const uint16_t index : cell) {
        const float4& p = context.m_pGrid->m_WaypointList[index].vPos;
        const float dz = position.z - p.z;
        if (!(dz > -0.3f) || !(dz < bestDz)) continue;
        if (!passes(p) && !passes(p + float4(0.0f, 0.0f, 1.0f, 0.0f))) continue;
        bestDz = dz;
        chosen = index;
    }
    return chosen;
}

// Whether the rooms containing the point are exactly the set (no ignore flags here): every
// containing room is in the set, and as many rooms contain it as the set lists.
bool RoomsAtEqual(const ZRoomManager& rooms, const float4& point, const TArray<uint16_t>& set) {
    uint32_t containing = 0;
    const uint32_t count = rooms.GetRoomCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (!rooms.RoomContainsPoint(i, point)) continue;
        if (!set.Contains(uint16_t(i))) return false;
        ++containing;
    }
    return containing == set.Size();
}

// The cell rows and columns of the box collections: truncate((v - vMin) / spacing).
bool BoxCellRange(const SGProperties& properties, float lo, float hi, float origin, int64_t& first, int64_t& last) {
    const float a = (lo - origin) / properties.fGridSpacing;
    const float b = (hi - origin) / properties.fGridSpacing;
    constexpr float kLimit = 1073741824.0f;
    if (!(a > -kLimit && a < kLimit && b > -kLimit && b < kLimit)) return false;
    first = int64_t(a);
    last = int64_t(b);
    return true;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Walks the cells of the rows and columns from lo to hi (their truncated cell coordinates; id =
// column + row x width, without clamping to the grid, so columns past either edge run into the
// neighbouring rows' ids) and calls visit(cell) for each cell with waypoints until it answers false. Ids outside the cell map's
// range hold no waypoints, so rows and columns are limited to those whose ids may have some. A box
// more than twice as wide as the grid has its columns clamped to the grid, so that no box walks
// for ever.
template <typename F>
void ForEachBoxCell(const SGridContext& context, const float4& lo, const float4& hi, F&& visit) {
    const SGProperties& properties = context.m_pGrid->m_Properties;
    int64_t r0, r1, c0, c1;
    if (!BoxCellRange(properties, lo.y, hi.y, properties.vMin.y, r0, r1) ||
        !BoxCellRange(properties, lo.x, hi.x, properties.vMin.x, c0, c1))
        return;
    const int64_t width = properties.nGridWidth;
    const int64_t lastId = context.m_pManager->GetLastCellId();
    if (lastId < 0 || r1 < r0 || c1 < c0) return;
    if (c1 - c0 + 1 > 2 * width) {
        c0 = c0 < 0 ? 0 : c0;
        c1 = c1 >= width ? width - 1 : c1;
        if (c1 < c0) return;
    }
    // Rows r with c1 + r x width >= 0 and c0 + r x width <= lastId.
    const int64_t rowFirst = -FloorDiv(c1, width);
    const int64_t rowLast = FloorDiv(lastId - c0, width);
    if (r0 < rowFirst) r0 = rowFirst;
    if (r1 > rowLast) r1 = rowLast;
    for (int64_t r = r0; r <= r1; ++r) {
        int64_t from = c0 + r * width, to = c1 + r * width;
        if (from < 0) from = 0;
        if (to > lastId) to = lastId;
        for (int64_t id = from; id <= to; ++id) {
            if (const TArray<uint16_t>* cell = context.m_pManager->FindCell(int32_t(id)); cell != nullptr) {
                if (!visit(*cell)) return;
            }
        }
    }
}

} // namespace

ZGridNodeRef GridFindNearestWaypoint(const float4& position) {
    SGridContext context;
    if (!context.Load()) return ZGridNodeRef();
    float best = FLT_MAX;
    int32_t found = -1;
    const SGWaypoint* waypoints = context.m_pGrid->m_WaypointList.Data();
    ForEachCellAround(context, position, [&](const TArray<uint16_t>& cell) {
        for (const uint16_t index : cell) {
            const float d = DistanceSquared(position, waypoints[index].vPos);
            if (d < best) {
                best = d;
                found = index;
            }
        }
    });
    return found >= 0 ? context.Node(uint16_t(found)) : ZGridNodeRef();
}

ZGridNodeRef GridFindNearestReachableWaypoint(SPFLocation& from) {
    SGridContext context;
    if (!context.Load()) return ZGridNodeRef();
    const float4 p(from.x, from.y, from.z, 1.0f);
    float best = FLT_MAX;
    int32_t found = -1;
    ForEachCellAround(context, p, [&](const TArray<uint16_t>& cell) {
        for (const uint16_t index : cell) {
            const float4& w = context.m_pGrid->m_WaypointList[index].vPos;
            const float d = DistanceSquared(p, w);
            if (!(d < best)) continue;
            SPFLocation reached;
            const bool walked = PathfinderQueryPath(reached, from, SVector3{w.x, w.y, w.z}, nullptr, 0xFFFF);
            PathfinderHandle::Release(reached.m_Handle);
            if (walked && std::fabs(reached.z - w.z) < 0.3f) {
                best = d;
                found = index;
            }
        }
    });
    return found >= 0 ? context.Node(uint16_t(found)) : ZGridNodeRef();
}

ZGridNodeRef GridFindNearestWaypointFiltered(const float4& position, ZGridPositionFilter filter) {
    SGridContext context;
    if (!context.Load()) return ZGridNodeRef();
    return NearestOfCellChoices(context, position, [&](const TArray<uint16_t>& cell) {
        return ChooseInCell(context, position, cell, filter);
    });
}

ZGridNodeRef GridFindNearestWaypointInRooms(const float4& position, const TArray<uint16_t>& rooms) {
    SGridContext context;
    if (!context.Load()) return ZGridNodeRef();
    const ZRoomManager* manager = GetRoomManager();
    return NearestOfCellChoices(context, position, [&](const TArray<uint16_t>& cell) {
        return ChooseInCell(context, position, cell, [&](const float4& p) {
            // Without a room manager no position lies in any room.
            return manager != nullptr ? RoomsAtEqual(*manager, p, rooms) : rooms.IsEmpty();
        });
    });
}

ZGridNodeRef GridFindNearestFreeNeighbour(const ZGridNodeRef& node, const float4& position) {
    SGridContext context;
    if (!context.Load() || node.IsEmpty()) return ZGridNodeRef();
    uint16_t links[8];
    GetWaypointLinks(*node.m_pNode, links);
    const uint32_t count = context.m_pGrid->m_WaypointList.Size();
    float best = FLT_MAX;
    int32_t found = -1;
    for (const uint16_t link : links) {
        if (link == kNoWaypoint || link >= count) continue;
        const ZGridNodeRef neighbour = context.Node(link);
        if (GridIsNodeBlocked(neighbour)) continue;
        const float d = DistanceSquared(position, neighbour.m_pNode->vPos);
        if (d < best) {
            best = d;
            found = link;
        }
    }
    return found >= 0 ? context.Node(uint16_t(found)) : ZGridNodeRef();
}

bool GridHasLineOfSight(const SReasoningGrid& grid, uint32_t viewer, uint32_t target, uint8_t plane) {
    const uint32_t count = grid.m_WaypointList.Size();
    if (viewer >= count || target >= count || plane > 1) return false;
    const SGWaypoint& a = grid.m_WaypointList[viewer];
    const SGWaypoint& b = grid.m_WaypointList[target];
    const SGProperties& properties = grid.m_Properties;
    int32_t ac = 0, ar = 0, bc = 0, br = 0;
    if (!GridColumnRow(properties, a.vPos.x, a.vPos.y, ac, ar) || !GridColumnRow(properties, b.vPos.x, b.vPos.y, bc, br))
        return false;
    // Kept as signed 16-bit values.
    const int32_t dx = int32_t(int16_t(bc)) - int32_t(int16_t(ac));
    const int32_t dy = int32_t(int16_t(br)) - int32_t(int16_t(ar));
    const int32_t range = properties.nVisibilityRange;
    if (dx > range || -dx > range || dy > range || -dy > range) return false;
    const SGridVisibilityBlock block = GetVisibilityBlock(grid, a);
    const int32_t slot = block.SlotOf(b.nLayerIndex, a.nLayerIndex);
    if (slot < 0) return false;
    const uint64_t d = 2 * uint64_t(range) + 1;
    const uint64_t index = ((uint64_t(plane) + 2 * uint64_t(slot)) * d + uint64_t(dy + range)) * d + uint64_t(dx + range);
    return block.GetBit(index);
}

void GridCollectWaypointsInRadius(const float4& position, float radius, SGridNodeRefList64& out) {
    SGridContext context;
    if (!context.Load()) return;
    const SGProperties& properties = context.m_pGrid->m_Properties;
    int32_t column = 0, row = 0;
    if (!GridColumnRow(properties, position.x, position.y, column, row)) return;
    const float cells = (properties.fGridSpacing + radius) / properties.fGridSpacing;
    if (!(cells < 1073741824.0f)) return;
    const int64_t reach = cells > 0.0f ? int64_t(cells) : 0;
    // Cells with a negative column or row, or a column not below the width, are skipped; rows past
    // the last one that holds waypoints have none.
    const int64_t width = properties.nGridWidth;
    int64_t r0 = int64_t(row) - reach, r1 = int64_t(row) + reach;
    int64_t c0 = int64_t(column) - reach, c1 = int64_t(column) + reach;
    if (r0 < 0) r0 = 0;
    if (c0 < 0) c0 = 0;
    if (r1 > context.m_pManager->GetLastRow()) r1 = context.m_pManager->GetLastRow();
    if (c1 >= width) c1 = width - 1;
    const float radiusSquared = radius * radius;
    const SGWaypoint* waypoints = context.m_pGrid->m_WaypointList.Data();
    for (int64_t r = r0; r <= r1; ++r) {
        for (int64_t c = c0; c <= c1; ++c) {
            const TArray<uint16_t>* cell = context.m_pManager->FindCell(int32_t(c + r * width));
            if (cell == nullptr) continue;
            for (const uint16_t index : *cell) {
                const float4& w = waypoints[index].vPos;
                const float dz = position.z - w.z;
                if (!(dz > -0.5f && dz < 3.0f)) continue;
                const float hx = position.x - w.x, hy = position.y - w.y;
                if (!(hx * hx + hy * hy < radiusSquared)) continue;
                if (out.IsFull()) return;
                out.m_aNodes[out.m_nCount++] = context.Node(index);
            }
        }
    }
}

void GridCollectWaypointsInBox(const float4& a, const float4& b, SGridNodeRefList64& out) {
    SGridContext context;
    if (!context.Load() || out.IsFull()) return;
    const float4 lo = _mm_min_ps(a, b), hi = _mm_max_ps(a, b);
    const SGWaypoint* waypoints = context.m_pGrid->m_WaypointList.Data();
    ForEachBoxCell(context, lo, hi, [&](const TArray<uint16_t>& cell) {
        for (const uint16_t index : cell) {
            const float z = waypoints[index].vPos.z;
            if (!(z >= lo.z && z <= hi.z)) continue;
            out.m_aNodes[out.m_nCount++] = context.Node(index);
            if (out.IsFull()) return false;
        }
        return true;
    });
}

void GridCollectWaypointsInBoxFiltered(const float4& min, const float4& max, ZGridPositionFilter filter,
                                       TArray<ZGridNodeRef>& out) {
    SGridContext context;
    if (!context.Load()) return;
    const SGWaypoint* waypoints = context.m_pGrid->m_WaypointList.Data();
    ForEachBoxCell(context, min, max, [&](const TArray<uint16_t>& cell) {
        for (const uint16_t index : cell) {
            const float4& p = waypoints[index].vPos;
            if (!(min.z <= p.z && p.z <= max.z)) continue;
            const ZGridNodeRef node = context.Node(index);
            if (out.Contains(node) || !filter(p)) continue;
            out.PushBack(node);
        }
        return true;
    });
}

bool GridIsNodeBlocked(const ZGridNodeRef& node) {
    const ZGridManager* manager = ZGridManager::GetInstance();
    const ZGridByteField* field = manager != nullptr ? manager->GetValidityField() : nullptr;
    if (field == nullptr) return false;
    if (node.IsEmpty()) return field->m_nInitialValue != 0;
    return node.m_nIndex < field->Size() && field->Get(node.m_nIndex) != 0;
}

bool GridIsNeighbour(const ZGridNodeRef& a, const ZGridNodeRef& b) {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    if (a.IsEmpty() || grid == nullptr) return false;
    uint16_t links[8];
    GetWaypointLinks(*a.m_pNode, links);
    for (const uint16_t link : links) {
        if (link != kNoWaypoint && link < grid->m_WaypointList.Size() && &grid->m_WaypointList[link] == b.m_pNode)
            return true;
    }
    return false;
}

bool GridNeighbourIterator::Next() {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    if (m_pWaypoint == nullptr || grid == nullptr) return false;
    uint16_t links[8];
    GetWaypointLinks(*m_pWaypoint, links);
    while (m_nPosition < 8 && (links[m_nPosition] == kNoWaypoint || links[m_nPosition] >= grid->m_WaypointList.Size()))
        ++m_nPosition;
    if (m_nPosition >= 8) return false;
    m_Current = ZGridNodeRef::Of(*grid, links[m_nPosition]);
    ++m_nPosition;
    return true;
}

void GridApplyObstacleBox(const SMatrix& transform, const float4& e, bool add, TArray<uint16_t>* stamped) {
    ZGridManager* manager = ZGridManager::GetInstance();
    ZGridByteField* field = manager != nullptr ? manager->GetValidityField() : nullptr;
    if (field == nullptr) return;
    const float4 absX = _mm_andnot_ps(_mm_set1_ps(-0.0f), transform.XAxis * e.x);
    const float4 absY = _mm_andnot_ps(_mm_set1_ps(-0.0f), transform.YAxis * e.y);
    const float4 absZ = _mm_andnot_ps(_mm_set1_ps(-0.0f), transform.ZAxis * e.z);
    const float4 h = absX + absY + absZ;
    const float4 centre = transform.Trans;
    SGridNodeRefList64 found;
    GridCollectWaypointsInBox(centre - h, centre + h, found);
    for (uint32_t i = 0; i < found.m_nCount; ++i) {
        const ZGridNodeRef& node = found.m_aNodes[i];
        const float4 d = node.m_pNode->vPos - centre;
        if (!(std::fabs(vmath::Lane0(vmath::Dot3(d, transform.XAxis))) <= e.x)) continue;
        if (!(std::fabs(vmath::Lane0(vmath::Dot3(d, transform.YAxis))) <= e.y)) continue;
        if (!(std::fabs(vmath::Lane0(vmath::Dot3(d, transform.ZAxis))) <= e.z)) continue;
        if (node.m_nIndex >= field->Size()) continue;
        field->Add(node.m_nIndex, add ? 1 : -1);
        if (stamped != nullptr) stamped->PushBack(node.m_nIndex);
    }
}
