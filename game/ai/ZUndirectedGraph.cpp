#include "game/ai/ZUndirectedGraph.h"

bool ZUndirectedGraph::Init(int32_t n) {
    if (n < 0) return false;
    const uint64_t bits = uint64_t(n) * uint64_t(n) + m_Adjacency.GetBitCount();
    if (bits > 0xFFFFFFFFull) return false;
    m_nVertexCount = n;
    m_Adjacency.Resize(uint32_t(bits));
    for (uint32_t b = 0; b < uint32_t(bits); ++b) m_Adjacency.SetBit(b, 0);
    for (int32_t i = 0; i < n; ++i) m_aNeighbours.PushBack(TArray<int32_t>());
    return true;
}

bool ZUndirectedGraph::HasEdge(int32_t a, int32_t b) const {
    if (a < 0 || b < 0 || a >= m_nVertexCount || b >= m_nVertexCount) return false;
    return m_Adjacency.GetBit(uint32_t(a) * uint32_t(m_nVertexCount) + uint32_t(b));
}

void ZUndirectedGraph::AddEdge(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= m_nVertexCount || b >= m_nVertexCount || HasEdge(a, b)) return;
    const uint32_t n = uint32_t(m_nVertexCount);
    m_Adjacency.SetBit(uint32_t(a) * n + uint32_t(b), 1);
    m_Adjacency.SetBit(uint32_t(b) * n + uint32_t(a), 1);
    m_aNeighbours[uint32_t(a)].PushBack(b);
    m_aNeighbours[uint32_t(b)].PushBack(a);
}

void ZGraphComponents::Compute() {
    const int32_t n = m_pGraph->GetVertexCount();
    for (int32_t j = 0; j < n; ++j) {
        if (m_Finished.Contains(j)) continue;
        m_aStarts.PushBack(int32_t(m_aMembers.Size()));
        m_aStack.Reset();
        m_aStack.PushBack(j);
        m_Discovered.Insert(j);
        int32_t size = 0;
        while (!m_aStack.IsEmpty()) {
            const int32_t x = m_aStack.Back();
            m_aStack.PopBack();
            m_Finished.Insert(x);
            m_aMembers.PushBack(x);
            for (const int32_t y : m_pGraph->GetNeighbours(x)) {
                if (m_Discovered.Contains(y)) continue;
                m_Discovered.Insert(y);
                m_aStack.PushBack(y);
            }
            ++size;
        }
        m_aSizes.PushBack(size);
    }
}
