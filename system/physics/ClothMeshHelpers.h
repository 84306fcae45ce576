#pragma once
// Numeric helpers the cloth system calls when it builds a cloth simulation mesh and when it turns
// the simulated cloth into skinning data for rendering: vertex reordering with weight clean-up,
// connected pieces of a cloth mesh, bilinear quad bindings and per-vertex skinning frames. (The
// solver's default parameters are in SClothSolverParams.h.)
//
// Bad input (mismatched array sizes, indices that name no vertex, counts beyond what 16-bit
// indices can name) is refused with false and a line on the debug output, before anything changes;
// it never reads or writes outside the arrays.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"

// The neighbourhood of one cloth vertex: eight vertex indices, 0xFFFF for no neighbour. Sheets and
// custom meshes keep their four grid neighbours in the slots 0, 2, 4 and 6.
struct SClothParticleLinks {
    static constexpr uint16_t kNone = 0xFFFF;
    uint16_t m_aLinks[8];
};
static_assert(sizeof(SClothParticleLinks) == 16);

// How the vertices of a reordered cloth mesh are grouped (ReorderClothVertices): anchored vertices
// first, then the simulated ones, of which the last group also collides.
struct SClothParticleRanges {
    uint32_t m_nFirst;          // not written by the reordering
    uint32_t m_nAnchoredCount;  // group 0
    uint32_t m_nSimulatedStart; // = anchored count
    uint32_t m_nSimulatedCount; // groups 1 and 2
    uint32_t m_nCollisionStart; // first vertex of group 2
    uint32_t m_nCollisionCount; // group 2
    uint32_t m_nParticlesInUse; // all vertices
};
static_assert(sizeof(SClothParticleRanges) == 28 && offsetof(SClothParticleRanges, m_nParticlesInUse) == 24);

// A render vertex bound to a point in a quad of the cloth (20 bytes, read by rendering).
struct SClothRenderBinding {
    uint16_t m_aIndices[4]; // the quad's corners i0 .. i3
    uint16_t m_aWeights[4]; // bilinear weights in units of 1/65535
    uint16_t m_aBound[2];   // both 65535 for a binding, both 0 for none
};
static_assert(sizeof(SClothRenderBinding) == 20 && offsetof(SClothRenderBinding, m_aWeights) == 8 &&
              offsetof(SClothRenderBinding, m_aBound) == 16);

// The skinning frame of one simulated vertex (24 bytes, read by rendering): its translation and the
// first two columns of its rotation, each component c stored as floor(clamp(c * 32767 + 32767.5,
// 0, 65534)); the third column is the cross product of the first two.
struct SClothSkinningFrame {
    float m_aTranslation[3];
    uint16_t m_aColumn0[3];
    uint16_t m_aColumn1[3];
};
static_assert(sizeof(SClothSkinningFrame) == 24 && offsetof(SClothSkinningFrame, m_aColumn0) == 12 &&
              offsetof(SClothSkinningFrame, m_aColumn1) == 18);

// Reorders the vertices of a cloth mesh in place, all arrays together:
//  - weight clean-up per vertex over its k = bindings / vertices entries: an entry whose binding
//    byte is 0 and whose weight is positive is removed (weight 0); when anything was removed and
//    the other weights sum to more than 1/4096, the vertex's weights are divided by that sum;
//  - grouping by the 32-bit flag word: group 0 when bits 16 to 23 are clear, else group 1 when the
//    word is below 0x1000000, else group 2; vertices keep their input order within a group;
//  - positions, flags, the second and third arrays (when not empty), the binding bytes and the
//    weights are rewritten in the order group 0, 1, 2, and every index names the vertex's new
//    position;
//  - ranges receives the counts (all but m_nFirst).
// Refused (false, nothing changed): flags not one per vertex; a non-empty second or third array
// not one per vertex; binding bytes not a whole number per vertex, or weights not one per binding
// byte; more than 65536 vertices; an index that names no vertex.
bool ReorderClothVertices(SClothParticleRanges& ranges, TArray<float4>& positions, TArray<float4>& normals,
                          TArray<float4>& extra, TArray<uint32_t>& flags, TArray<uint8_t>& bindings,
                          TArray<float>& weights, TArray<uint16_t>& indices);

// Labels the connected pieces of a cloth mesh: labels gets one entry per vertex, the number of its
// piece (pieces numbered in the order of their first vertex), and pieceCount the number of pieces.
// Two vertices share a piece when one reaches the other through the neighbour lists (all eight
// slots; 0xFFFF and indices at or beyond the vertex count are no neighbour). Refused (false,
// labels and count unchanged): more than 65535 vertices, or no neighbour lists for a non-zero
// count.
bool LabelClothPieces(TArray<uint16_t>& labels, uint32_t& pieceCount, const SClothParticleLinks* neighbours,
                      uint32_t vertexCount);

// Binds a render vertex to the point (u, v) of the quad i0 (0, 0), i1 (1, 0), i2 (1, 1), i3 (0, 1):
// the indices, the bilinear weights (1-u)(1-v), u(1-v), uv, (1-u)v each truncated from w * 65535
// (w first kept within [0, 1]; not a number counts as 0), and 65535 twice. i0 = 0xFFFF makes the
// empty binding (indices 0xFFFF, all else 0). An index above 0xFFFF makes the empty binding and
// answers false.
bool MakeQuadBinding(SClothRenderBinding& record, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, float u,
                     float v);

// Computes the skinning frame of each of vertexCount vertices from its current and rest positions
// and the grid neighbours in slots 0, 2, 4 and 6 (a missing neighbour, or one at or beyond the
// vertex count, counts as the vertex itself): in each pose the axes B, C = N x B and N are built
// from the neighbour edges, the rotation R maps the rest axes onto the current ones, and the frame
// holds c - R d and R's first two columns. False (nothing written) when an array is missing for a
// non-zero count.
bool ComputeSkinningFrames(SClothSkinningFrame* frames, uint32_t vertexCount, const float4* current,
                           const float4* rest, const SClothParticleLinks* neighbours);
