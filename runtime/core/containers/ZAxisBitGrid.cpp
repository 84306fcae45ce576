#include "runtime/core/containers/ZAxisBitGrid.h"

#include <xmmintrin.h>

#include <bit>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

struct ZAxisBitGridLayout {
    static_assert(offsetof(ZAxisBitGrid, m_pWords) == 0);
    static_assert(offsetof(ZAxisBitGrid, m_nCapacityWords) == 8);
    static_assert(offsetof(ZAxisBitGrid, m_nWordsInUse) == 12);
    static_assert(offsetof(ZAxisBitGrid, m_aCells) == 16);
    static_assert(offsetof(ZAxisBitGrid, m_aFirstRow) == 28);
    static_assert(offsetof(ZAxisBitGrid, m_nObjects) == 40);
    static_assert(offsetof(ZAxisBitGrid, m_nWordsPerRow) == 44);
    static_assert(offsetof(ZAxisBitGrid, m_aGridMin) == 48);
    static_assert(offsetof(ZAxisBitGrid, m_aGridMax) == 64);
    static_assert(offsetof(ZAxisBitGrid, m_aScale) == 80);
    static_assert(sizeof(ZAxisBitGrid) == 96);
};

namespace {

// Truncates toward zero and limits the result to [0, limit]; NaN gives 0.
inline uint32_t CellOf(float scaled, uint32_t limit) {
    if (!(scaled >= 0.0f)) return 0;
    if (scaled >= float(limit)) return limit;
    const uint32_t cell = uint32_t(scaled);
    return cell < limit ? cell : limit;
}

} // namespace

ZAxisBitGrid::ZAxisBitGrid(uint32_t cellsX, uint32_t cellsY, uint32_t cellsZ, uint32_t objects)
    : m_pWords(nullptr), m_nCapacityWords(0), m_nWordsInUse(0), m_aCells{cellsX, cellsY, cellsZ},
      m_aFirstRow{0, 0, 0}, m_nObjects(0), m_nWordsPerRow(0), m_aGridMin{}, m_aGridMax{}, m_aScale{} {
    for (uint32_t& cells : m_aCells) {
        if (cells == 0) {
            platform::DebugOutput("ZAxisBitGrid: a cell count of 0 is taken as 1\n");
            cells = 1;
        }
    }
    m_aFirstRow[1] = m_aCells[0];
    m_aFirstRow[2] = m_aCells[0] + m_aCells[1];
    SetObjectCount(objects);
    Reserve();
}

ZAxisBitGrid::~ZAxisBitGrid() {
    if (m_pWords != nullptr) MemFreeAny(m_pWords);
}

void ZAxisBitGrid::SetObjectCount(uint32_t objects) {
    m_nObjects = objects;
    m_nWordsPerRow = uint32_t((uint64_t(objects) + 31) / 32);
}

void ZAxisBitGrid::Reserve() {
    m_nWordsInUse = (m_aCells[0] + m_aCells[1] + m_aCells[2]) * m_nWordsPerRow;
    if (m_pWords == nullptr || m_nCapacityWords < m_nWordsInUse) {
        if (m_pWords != nullptr) MemFreeAny(m_pWords);
        m_pWords = static_cast<uint32_t*>(MemAlloc(size_t(m_nWordsInUse) * 4));
        m_nCapacityWords = m_nWordsInUse;
    }
}

void ZAxisBitGrid::FitBounds(const float* minimum, const float* maximum) {
    const __m128 lo = _mm_setr_ps(minimum[0], minimum[1], minimum[2], 0.0f);
    const __m128 hi = _mm_setr_ps(maximum[0], maximum[1], maximum[2], 0.0f);
    const __m128 extent = _mm_max_ps(_mm_sub_ps(hi, lo), _mm_set1_ps(0.01f));
    // Reciprocal estimate refined by two Newton-Raphson steps: r = r * (2 - x * r).
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 r = _mm_rcp_ps(extent);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(extent, r)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(extent, r)));
    const __m128 cells = _mm_setr_ps(float(m_aCells[0]), float(m_aCells[1]), float(m_aCells[2]), 0.0f);
    _mm_store_ps(m_aScale, _mm_mul_ps(cells, r));
    _mm_store_ps(m_aGridMin, lo);
    _mm_store_ps(m_aGridMax, _mm_max_ps(_mm_add_ps(lo, extent), hi));
}

void ZAxisBitGrid::BuildFromBoxes(const float* minimum, const float* maximum, const SAxisBitGridBox* boxes,
                                  uint32_t count) {
    // The rows hold exactly the given boxes, so no box can write past them.
    SetObjectCount(count);
    Reserve();
    FitBounds(minimum, maximum);
    if (m_nWordsInUse != 0) std::memset(m_pWords, 0, size_t(m_nWordsInUse) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const SAxisBitGridBox& box = boxes[i];
        bool outside = false;
        for (int a = 0; a < 3; ++a) {
            if (box.m_aMin[a] > m_aGridMax[a] || box.m_aMax[a] < m_aGridMin[a]) outside = true;
        }
        if (outside) continue;
        const uint32_t bit = 1u << (i % 32);
        for (int a = 0; a < 3; ++a) {
            const uint32_t limit = m_aCells[a] - 1;
            const uint32_t low = CellOf((box.m_aMin[a] - m_aGridMin[a]) * m_aScale[a], limit);
            const uint32_t high = CellOf((box.m_aMax[a] - m_aGridMin[a]) * m_aScale[a], limit);
            for (uint32_t cell = low; cell <= high; ++cell) {
                m_pWords[size_t(m_aFirstRow[a] + cell) * m_nWordsPerRow + i / 32] |= bit;
            }
        }
    }
}

void ZAxisBitGrid::BuildFromPoints(const float* minimum, const float* maximum, const float* points, uint32_t count) {
    SetObjectCount(count);
    if (count == 0) return;
    Reserve();
    FitBounds(minimum, maximum);
    std::memset(m_pWords, 0, size_t(m_nWordsInUse) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = points + size_t(i) * 3;
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            if (!(p[a] >= m_aGridMin[a] && p[a] <= m_aGridMax[a])) inside = false;
        }
        if (!inside) continue;
        const uint32_t bit = 1u << (i % 32);
        for (int a = 0; a < 3; ++a) {
            const uint32_t cell = CellOf((p[a] - m_aGridMin[a]) * m_aScale[a], m_aCells[a] - 1);
            m_pWords[size_t(m_aFirstRow[a] + cell) * m_nWordsPerRow + i / 32] |= bit;
        }
    }
}

uint32_t ZAxisBitGrid::QueryPoint(uint16_t* indices, uint32_t maxCount, const float* point) const {
    if (m_nObjects == 0 || m_pWords == nullptr) return 0;
    for (int a = 0; a < 3; ++a) {
        if (!(point[a] >= m_aGridMin[a] && point[a] <= m_aGridMax[a])) return 0;
    }
    const uint32_t* rows[3];
    for (int a = 0; a < 3; ++a) {
        rows[a] = GetRow(a, CellOf((point[a] - m_aGridMin[a]) * m_aScale[a], m_aCells[a] - 1));
    }
    uint32_t written = 0;
    for (uint32_t w = 0; w < m_nWordsPerRow && written < maxCount; ++w) {
        uint32_t mask = rows[0][w] & rows[1][w] & rows[2][w];
        while (mask != 0 && written < maxCount) {
            indices[written++] = uint16_t(w * 32 + uint32_t(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
    return written;
}

bool ZAxisBitGrid::CellRange(const float* low, const float* high, uint32_t* first, uint32_t* last) const {
    for (int a = 0; a < 3; ++a) {
        if (high[a] < m_aGridMin[a] || low[a] > m_aGridMax[a]) return false;
    }
    for (int a = 0; a < 3; ++a) {
        const float from = low[a] > m_aGridMin[a] ? low[a] : m_aGridMin[a];
        const float to = high[a] < m_aGridMax[a] ? high[a] : m_aGridMax[a];
        first[a] = CellOf((from - m_aGridMin[a]) * m_aScale[a], m_aCells[a] - 1);
        last[a] = CellOf((to - m_aGridMin[a]) * m_aScale[a], m_aCells[a] - 1);
    }
    return true;
}

// Hands each object that can touch the box to sink, ascending, while sink answers true.
template <typename TSink>
void ZAxisBitGrid::ListBox(const float* boxMin, const float* boxMax, TSink&& sink) const {
    if (m_nObjects == 0 || m_pWords == nullptr) return;
    uint32_t first[3], last[3];
    if (!CellRange(boxMin, boxMax, first, last)) return;
    for (uint32_t w = 0; w < m_nWordsPerRow; ++w) {
        uint32_t mask = ~0u;
        for (int a = 0; a < 3 && mask != 0; ++a) {
            uint32_t axis = 0;
            for (uint32_t cell = first[a]; cell <= last[a]; ++cell) axis |= GetRow(a, cell)[w];
            mask &= axis;
        }
        while (mask != 0) {
            if (!sink(w * 32 + uint32_t(std::countr_zero(mask)))) return;
            mask &= mask - 1;
        }
    }
}

uint32_t ZAxisBitGrid::QueryBox(uint16_t* indices, uint32_t maxCount, const float* boxMin,
                                const float* boxMax) const {
    if (maxCount == 0) return 0;
    uint32_t written = 0;
    ListBox(boxMin, boxMax, [&](uint32_t index) {
        indices[written++] = uint16_t(index);
        return written < maxCount;
    });
    return written;
}

uint32_t ZAxisBitGrid::QueryBoxToArray(const float* boxMin, const float* boxMax, TArray<int32_t>& indices) const {
    uint32_t appended = 0;
    ListBox(boxMin, boxMax, [&](uint32_t index) {
        indices.PushBack(int32_t(index));
        ++appended;
        return true;
    });
    return appended;
}
