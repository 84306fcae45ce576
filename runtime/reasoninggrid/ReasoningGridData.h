#pragma once
// The reasoning grid as grid operations read it: waypoint references, the cells that positions
// fall into, the links of a waypoint, its visibility block and the grid's link checksum.
//
// Cells: a position lies in column truncate((x - vMin.x) * (1 / spacing)) and row
// truncate((y - vMin.y) * (1 / spacing)), truncation towards zero (so less than one cell left of
// vMin is still column 0); its cell id is column + row * width. A negative column or row has no
// cell (-1). Nothing tests the upper edges: a column at or beyond the width runs into the next
// row's ids. Positions so far out that their column or row does not fit 30 bits, and ids beyond
// 32 bits, have no cell either.
#include <cstdint>
#include <cstring>

#include "runtime/core/math/float4.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "system/reasoninggrid/SReasoningGrid.h"

inline constexpr uint32_t kReasoningGridResourceType = MakeResourceType("AIRG");
static_assert(kReasoningGridResourceType == 0x41495247);

inline constexpr uint16_t kNoWaypoint = 0xFFFF;
// Waypoint indices are 16 bits and 0xFFFF means none.
inline constexpr uint32_t kMaxGridWaypoints = 65535;

// A reference to one waypoint: its record (null for none), its index (0xFFFF for none) and a
// 16-bit word that is always -1.
struct ZGridNodeRef {
    SGWaypoint* m_pNode = nullptr;
    uint16_t m_nIndex = kNoWaypoint;
    int16_t m_nReserved = -1;

    bool IsEmpty() const { return m_pNode == nullptr; }
    bool operator==(const ZGridNodeRef& other) const { return m_pNode == other.m_pNode; }
    bool operator!=(const ZGridNodeRef& other) const { return m_pNode != other.m_pNode; }

    // The waypoint of the grid at index (the caller checked the index).
    static ZGridNodeRef Of(const SReasoningGrid& grid, uint16_t index) {
        return ZGridNodeRef{const_cast<SGWaypoint*>(&grid.m_WaypointList[index]), index, -1};
    }
};
static_assert(sizeof(ZGridNodeRef) == 16);

// The eight links of a waypoint, in slot order (0xFFFF: no link; links may leave gaps).
inline void GetWaypointLinks(const SGWaypoint& waypoint, uint16_t (&links)[8]) {
    static_assert(offsetof(SGWaypoint, nNeighbor0) == 0 && sizeof(links) == 16);
    std::memcpy(links, &waypoint, sizeof links);
}

// The offsets (dx, dy) of the eight neighbour cells, in the order every position query visits
// them.
inline constexpr int32_t kGridNeighbourOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                        {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// The active grid (set only by ZGridManager::SetActiveGrid, cleared when its resource goes), or
// null. Any thread may read it; it changes only while no grid job runs.
SReasoningGrid* GetActiveReasoningGrid();

// The column and row of a position (either may be negative). False when the position is too far
// out (or not a number) for a cell.
bool GridColumnRow(const SGProperties& properties, float x, float y, int32_t& column, int32_t& row);
// The id of the cell at (column, row), or -1 when either is negative or the id is too large.
int32_t GridCellId(const SGProperties& properties, int32_t column, int32_t row);

// The cell id of the position (k outside 0 to 7) or of its k-th neighbour cell; -1 for none.
int32_t GridCellIndex(const SReasoningGrid& grid, const float4& position, int32_t k);
// The same on the active grid (-1 without one).
int32_t GridCellIndex(const float4& position, int32_t k);

// The checksum of the grid's links: r = 0; for each waypoint in index order its 16 link bytes go
// through the reflected CRC-32 table (r = T[(r ^ byte) & 0xFF] ^ (r >> 8)), then r = ~r. A grid
// without waypoints gives 0.
uint32_t ComputeGridCRC(const SReasoningGrid& grid);

// A waypoint's visibility block (checked when the grid was installed): the other layers it
// carries bits for and the bits themselves, two planes of D x D bits per slot (slot 0 is the
// waypoint's own layer), D = 2 x range + 1.
struct SGridVisibilityBlock {
    const uint8_t* m_pLayers = nullptr; // u int16 layer indices, byte-packed
    uint16_t m_nLayerCount = 0;         // u
    const uint8_t* m_pBits = nullptr;

    // The slot of a layer: 0 for the waypoint's own layer, k + 1 for the k-th listed one, -1 when
    // the block does not list it.
    int32_t SlotOf(int16_t layer, int16_t ownLayer) const;
    bool GetBit(uint64_t index) const { return ((m_pBits[index >> 3] >> (index & 7)) & 1) != 0; }
};
SGridVisibilityBlock GetVisibilityBlock(const SReasoningGrid& grid, const SGWaypoint& waypoint);

// The number of bytes a visibility block with u other layers takes at range R (0 when R is
// negative or above 65535).
uint64_t GridVisibilityBlockSize(uint32_t layerCount, int32_t range);
