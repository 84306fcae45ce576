#pragma once
// NAVP: the navigation kit's own navmesh format, and its checked reader and its writer.
//
// All numbers are little-endian; every offset counts bytes from the start of the data and is a
// multiple of 4. A navmesh holds 1 to 32 graphs; a graph is a set of convex polygons over a
// shared vertex array, with one neighbour per polygon edge and optional off-mesh links.
//
//   Header, 32 bytes
//     0  char[4]  "NAVP"
//     4  uint32   version, 1
//     8  uint32   total size of the data in bytes (the header included)
//    12  uint32   graph count, 1 to 32
//    16  uint32   reserved, 0 (four words)
//   Graph table, graph count records of 48 bytes from offset 32
//     0  uint32   vertex count (3 to 2^24)
//     4  uint32   polygon count (1 to 262143: component ids are 18 bits)
//     8  uint32   corner count: the sum of the polygons' vertex counts
//    12  uint32   link count
//    16  uint32   offset of the vertices: vertex count × (float32 x, y, z), z up
//    20  uint32   offset of the polygons: polygon count × 16-byte records (below)
//    24  uint32   offset of the corners: corner count × uint32 vertex index
//    28  uint32   offset of the neighbours: corner count × int32, the polygon across the edge
//                 from corner i to corner i + 1 (wrapping), -1 on a boundary edge
//    32  uint32   offset of the links: link count × 36-byte records (below); 0 without links
//    36  uint32   reserved, 0 (three words)
//   Polygon record, 16 bytes
//     0  uint32   first corner; polygons list their corners in order, back to back
//     4  uint8    vertex count, 3 to 127
//     5  uint8    normal vertex: with vertices 0 and 1 it spans the polygon's plane, 2 to count-1
//     6  uint8    area cost class, 1 to 15 (1: normal cost)
//     7  uint8    reserved, 0
//     8  uint32   area flags
//    12  uint32   reserved, 0
//   Link record, 36 bytes
//     0  uint32   from polygon
//     4  uint32   to polygon
//     8  float32  start x, y, z (on the from polygon)
//    20  float32  end x, y, z (on the to polygon)
//    32  uint32   flags: bit 0 the link can be taken both ways; other bits 0
//
// The reader treats the data as outside input: it checks the sizes and offsets against the
// data, the vertex counts, every index, that every coordinate is finite, that each polygon is
// convex and counter-clockwise seen from above (+z), and that neighbour links are mutual (the
// neighbour across edge a->b has the edge b->a and names this polygon across it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NavVec3 {
    float x, y, z;
};

inline constexpr uint32_t kNavpMagic = 0x5056414E; // "NAVP" read as a little-endian word
inline constexpr uint32_t kNavpVersion = 1;
inline constexpr uint32_t kNavpHeaderSize = 32;
inline constexpr uint32_t kNavpGraphRecordSize = 48;
inline constexpr uint32_t kNavpPolygonRecordSize = 16;
inline constexpr uint32_t kNavpLinkRecordSize = 36;
inline constexpr uint32_t kNavpMaxGraphs = 32;
inline constexpr uint32_t kNavpMaxPolygons = 262143;
inline constexpr uint32_t kNavpMaxVertices = 1u << 24;
inline constexpr uint32_t kNavpMaxPolygonVertices = 127;
inline constexpr uint32_t kNavLinkBothWays = 1;

// A navmesh as plain arrays: what the writer takes and the reader gives back.
struct NavPolygonDescription {
    std::vector<uint32_t> corners;    // vertex indices, counter-clockwise seen from above
    std::vector<int32_t> neighbours;  // one per edge; -1 boundary (ComputeNeighbours fills them)
    uint32_t areaFlags = 1;
    uint8_t costClass = 1;
    uint8_t normalVertex = 2;
};

struct NavLinkDescription {
    uint32_t from = 0, to = 0;
    NavVec3 start{}, end{};
    uint32_t flags = 0;
};

struct NavGraphDescription {
    std::vector<NavVec3> vertices;
    std::vector<NavPolygonDescription> polygons;
    std::vector<NavLinkDescription> links;

    // Sets every polygon's neighbours from shared edges (the edge a->b of one polygon and b->a
    // of another); edges used by no other polygon, or by more than one, become boundaries.
    void ComputeNeighbours();
};

struct NavMeshDescription {
    std::vector<NavGraphDescription> graphs;
};

// Checks NAVP data and, when out is given, fills it. False with a reason in error (when given)
// for anything the format above does not allow; out is then unspecified.
bool ReadNavMeshData(const void* data, size_t size, NavMeshDescription* out, std::string* error);

// NAVP bytes of a navmesh (the neighbours as given). The description is not checked here; read
// the result back to check it.
std::vector<uint8_t> WriteNavMeshData(const NavMeshDescription& mesh);

} // namespace platform
