#pragma once
// The navmesh baker of the tools: walkable geometry (triangles, z up) through Recast into NAVP
// data, tile by tile, with the tiles' polygons welded into one graph. It can also build the same
// tiles as a Detour navmesh, the peer of the navigation kit's benchmark. Tools and benchmarks
// only: the engine reads NAVP through the navigation kit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nav/NavMeshFormat.h"

class dtNavMesh;

namespace navbake {

// Triangles over vertices, z up; each triangle counter-clockwise seen from above.
struct Geometry {
    std::vector<float> vertices; // x, y, z
    std::vector<int32_t> triangles;

    void AddQuad(float x0, float y0, float x1, float y1, float z);
    void AddBox(float x0, float y0, float z0, float x1, float y1, float z1);
};

struct Settings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.3f;
    float agentClimb = 0.9f;
    float maxSlopeDegrees = 45.0f;
    int tileCells = 48;
};

struct Result {
    platform::NavMeshDescription mesh;
    std::vector<uint8_t> navp;  // the mesh as NAVP data
    dtNavMesh* detour = nullptr; // when asked for; free with dtFreeNavMesh
    int tiles = 0;
};

// Bakes the geometry. False with a reason when Recast or the conversion fails.
bool Bake(const Geometry& geometry, const Settings& settings, bool withDetour, Result& out, std::string& error);

// The test scenes. Two 10 m × 10 m rooms (x 0-10 and 11-21, y 0-10) joined by a door 2 m wide in
// the 1 m wall between them (y 4 to 6).
Geometry TwoRooms();
// A square floor of the given side with 1 m pillars every `spacing` metres: about 50,000
// polygons at side 367, spacing 3.
Geometry PillarHall(float side, float spacing);

} // namespace navbake
