#pragma once
// The physics kit's cooked mesh format: the bytes a collision-geometry resource carries for each
// triangle mesh and convex mesh. The kit reads it (Physics::createTriangleMesh and
// createConvexMesh over an input stream); tools/physics/ writes it.
//
// One record per mesh, little-endian, no padding:
//
//   offset  size     field
//   0       4        magic: "VTRM" for a triangle mesh, "VCVM" for a convex mesh
//   4       4        version: 1
//   8       4        record length in bytes, this header included
//   12      4        vertex count V
//   16      4        triangle count T
//   20      4        reserved, 0
//   24      12 V     vertices: x, y, z (float32 each)
//   24+12V  12 T     triangles: three uint32 vertex indices each
//
// The record length is exactly 24 + 12 V + 12 T. A convex mesh's triangles are its hull's faces,
// wound counter-clockwise seen from outside; its vertices are the hull's corners. A reader treats
// the record as outside input: it checks the magic, version, counts (against the limits below),
// the length (against the counts and against the bytes the stream still holds), every index, and
// that every coordinate is finite; a convex mesh must in addition be closed and convex.
#include <cstddef>
#include <cstdint>

namespace platform {
namespace cooked {

constexpr uint32_t kTriangleMeshMagic = 0x4D525456; // "VTRM" read as a little-endian word
constexpr uint32_t kConvexMeshMagic = 0x4D564356;   // "VCVM"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 24;

constexpr uint32_t kMaxTriangleMeshVertices = 1u << 22;
constexpr uint32_t kMaxTriangleMeshTriangles = 1u << 22;
constexpr uint32_t kMaxConvexVertices = 1024;
constexpr uint32_t kMaxConvexTriangles = 2 * kMaxConvexVertices;

struct SHeader {
    uint32_t m_nMagic;
    uint32_t m_nVersion;
    uint32_t m_nLength;
    uint32_t m_nVertexCount;
    uint32_t m_nTriangleCount;
    uint32_t m_nReserved;
};
static_assert(sizeof(SHeader) == kHeaderSize && offsetof(SHeader, m_nLength) == 8 &&
              offsetof(SHeader, m_nVertexCount) == 12 && offsetof(SHeader, m_nTriangleCount) == 16 &&
              offsetof(SHeader, m_nReserved) == 20);

// The record length for the counts (64-bit: the counts may come from damaged data).
constexpr uint64_t RecordLength(uint64_t vertices, uint64_t triangles) { return kHeaderSize + 12 * vertices + 12 * triangles; }

} // namespace cooked
} // namespace platform
