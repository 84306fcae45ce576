#pragma once
// Small navmeshes for tests, built in code: grids of square polygons with cells left out.
#include <functional>
#include <vector>

#include "platform/nav/NavMeshFormat.h"

namespace platform::navtest {

// A grid of cellsX × cellsY squares of the given size from (x0, y0), counter-clockwise, at the
// height height(x, y) of each vertex; cells for which keep(cx, cy) is false are left out.
inline NavGraphDescription GridGraph(int cellsX, int cellsY, float size, float x0 = 0.0f, float y0 = 0.0f,
                                     const std::function<bool(int, int)>& keep = nullptr,
                                     const std::function<float(float, float)>& height = nullptr) {
    NavGraphDescription g;
    for (int y = 0; y <= cellsY; ++y) {
        for (int x = 0; x <= cellsX; ++x) {
            const float px = x0 + float(x) * size, py = y0 + float(y) * size;
            g.vertices.push_back({px, py, height ? height(px, py) : 0.0f});
        }
    }
    auto v = [&](int x, int y) { return uint32_t(y * (cellsX + 1) + x); };
    for (int y = 0; y < cellsY; ++y) {
        for (int x = 0; x < cellsX; ++x) {
            if (keep && !keep(x, y)) continue;
            NavPolygonDescription p;
            p.corners = {v(x, y), v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)};
            g.polygons.push_back(p);
        }
    }
    g.ComputeNeighbours();
    return g;
}

// Two 10 m × 10 m rooms of 1 m cells side by side (x 0 to 10 and 11 to 21), joined through a
// door in the wall column x 10 to 11 at y 4 to 6.
inline NavMeshDescription TwoRooms() {
    NavMeshDescription mesh;
    mesh.graphs.push_back(GridGraph(21, 10, 1.0f, 0.0f, 0.0f, [](int x, int y) { return x != 10 || y == 4 || y == 5; }));
    return mesh;
}

inline std::vector<uint8_t> TwoRoomsData() { return WriteNavMeshData(TwoRooms()); }

} // namespace platform::navtest
