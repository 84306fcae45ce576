#pragma once
// An undirected graph over vertices 0 to n - 1 (sentry zones group their areas with it) and its
// connected components.
#include <cstdint>

#include "runtime/core/containers/THashSet.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZBitArray.h"

class ZUndirectedGraph {
public:
    // On an empty graph: n vertices without edges. False, changing nothing, for a negative n or one
    // whose n x n adjacency bits do not fit 32 bits.
    bool Init(int32_t n);
    // Joins a and b (once; (a, a) sets one bit and lists a twice as its own neighbour). Vertices
    // outside the graph are ignored.
    void AddEdge(int32_t a, int32_t b);

    bool HasEdge(int32_t a, int32_t b) const;
    int32_t GetVertexCount() const { return m_nVertexCount; }
    const TArray<int32_t>& GetNeighbours(int32_t v) const { return m_aNeighbours[uint32_t(v)]; }

private:
    int32_t m_nVertexCount = 0;
    ZBitArray m_Adjacency; // bit a x n + b
    TArray<TArray<int32_t>> m_aNeighbours;
};

// The connected components of a graph: a depth-first walk from each vertex not yet reached, in
// vertex order.
class ZGraphComponents {
public:
    explicit ZGraphComponents(const ZUndirectedGraph& graph) : m_pGraph(&graph) {}

    void Compute();

    const TArray<int32_t>& GetSizes() const { return m_aSizes; }
    const TArray<int32_t>& GetMembers() const { return m_aMembers; }
    const TArray<int32_t>& GetStarts() const { return m_aStarts; }

private:
    const ZUndirectedGraph* m_pGraph;
    THashSet<int32_t> m_Finished;
    THashSet<int32_t> m_Discovered;
    TArray<int32_t> m_aStack;
    TArray<int32_t> m_aSizes;
    TArray<int32_t> m_aMembers; // component after component
    TArray<int32_t> m_aStarts;  // where each component begins in the members
};
