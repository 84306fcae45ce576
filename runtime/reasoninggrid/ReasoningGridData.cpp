#include "runtime/reasoninggrid/ReasoningGridData.h"

#include "runtime/core/config/Crc32.h"

namespace {

// Columns and rows beyond 2^30 cells are no cells: offsets and ids stay far from overflow.
constexpr float kCellLimit = 1073741824.0f;

} // namespace

bool GridColumnRow(const SGProperties& properties, float x, float y, int32_t& column, int32_t& row) {
    const float reciprocal = 1.0f / properties.fGridSpacing;
    const float cx = (x - properties.vMin.x) * reciprocal;
    const float cy = (y - properties.vMin.y) * reciprocal;
    if (!(cx > -kCellLimit && cx < kCellLimit && cy > -kCellLimit && cy < kCellLimit)) return false;
    column = int32_t(cx);
    row = int32_t(cy);
    return true;
}

int32_t GridCellId(const SGProperties& properties, int32_t column, int32_t row) {
    if (column < 0 || row < 0) return -1;
    const int64_t id = int64_t(column) + int64_t(row) * int64_t(properties.nGridWidth);
    return id <= int64_t(INT32_MAX) ? int32_t(id) : -1;
}

int32_t GridCellIndex(const SReasoningGrid& grid, const float4& position, int32_t k) {
    int32_t column = 0, row = 0;
    if (!GridColumnRow(grid.m_Properties, position.x, position.y, column, row)) return -1;
    if (k >= 0 && k < 8) {
        column += kGridNeighbourOffsets[k][0];
        row += kGridNeighbourOffsets[k][1];
    }
    return GridCellId(grid.m_Properties, column, row);
}

int32_t GridCellIndex(const float4& position, int32_t k) {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    return grid != nullptr ? GridCellIndex(*grid, position, k) : -1;
}

uint32_t ComputeGridCRC(const SReasoningGrid& grid) {
    const auto& table = crc32_detail::kCrc32Table;
    uint32_t r = 0;
    const uint32_t count = grid.m_WaypointList.Size();
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t links[8];
        GetWaypointLinks(grid.m_WaypointList[i], links);
        for (const uint16_t link : links) {
            r = table[(r ^ link) & 0xFFu] ^ (r >> 8);
            r = table[(r ^ (link >> 8)) & 0xFFu] ^ (r >> 8);
        }
        r = ~r;
    }
    return r;
}

int32_t SGridVisibilityBlock::SlotOf(int16_t layer, int16_t ownLayer) const {
    if (layer == ownLayer) return 0;
    for (uint32_t k = 0; k < m_nLayerCount; ++k) {
        int16_t listed;
        std::memcpy(&listed, m_pLayers + 2 * k, 2);
        if (listed == layer) return int32_t(k) + 1;
    }
    return -1;
}

SGridVisibilityBlock GetVisibilityBlock(const SReasoningGrid& grid, const SGWaypoint& waypoint) {
    const uint8_t* block = grid.m_pVisibilityData.Data() + waypoint.nVisionDataOffset;
    SGridVisibilityBlock view;
    std::memcpy(&view.m_nLayerCount, block, 2);
    view.m_pLayers = block + 2;
    view.m_pBits = block + 2 + 2 * uint32_t(view.m_nLayerCount);
    return view;
}

uint64_t GridVisibilityBlockSize(uint32_t layerCount, int32_t range) {
    if (range < 0 || range > 65535) return 0;
    const uint64_t d = 2 * uint64_t(range) + 1;
    const uint64_t bits = (uint64_t(layerCount) + 1) * 2 * d * d;
    return 2 + 2 * uint64_t(layerCount) + (bits + 7) / 8;
}
