#pragma once
// The reasoning grid writer of the tools: regular grids of waypoints (one at each cell's centre,
// linked to their neighbour cells' waypoints) with their visibility blocks, and their AIRG resource
// bodies (BIN1 images of SReasoningGrid). Tests, benchmarks and fuzz seeds use it; the engine reads
// AIRG through the grid installer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "system/reasoninggrid/SReasoningGrid.h"

namespace aigrid {

struct SRegularGrid {
    float originX = 0.0f; // vMin: the lower corner of cell (0, 0)
    float originY = 0.0f;
    float spacing = 1.0f;
    int32_t columns = 64; // cells per row (the grid width)
    int32_t rows = 64;
    int32_t visibilityRange = 4;
    bool diagonalLinks = true;
    // Which cells hold a waypoint (null: all).
    std::function<bool(int32_t column, int32_t row)> keep;
    // The height of the waypoint at (x, y) (null: 0).
    std::function<float(float x, float y)> height;
    // The visibility layer of a cell's waypoint (null: 0). Waypoints list every other layer that
    // occurs within their visibility range.
    std::function<int16_t(int32_t column, int32_t row)> layer;
    // Whether a waypoint sees a cell (in the plane, 0 or 1) (null: every cell in range).
    std::function<bool(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow, int32_t plane)> sees;
};

// Builds the grid into out, a value that owns its arrays: the waypoints of the kept cells in row
// order. False with the reason when the description is unusable (no cells, spacing not above 0,
// range negative, more than 65,535 waypoints).
bool BuildRegularGrid(const SRegularGrid& description, SReasoningGrid& out, std::string& error);

// The grid as an AIRG resource body; empty when the writer fails. Registers the grid records with
// the type registry first.
std::vector<uint8_t> WriteGridImage(const SReasoningGrid& grid);

} // namespace aigrid
