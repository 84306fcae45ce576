#pragma once
// Answers which of a set of boxes (or points) can touch a point or a box with a few mask
// operations. Each axis is cut into cells; for every cell of every axis a row of bits holds one
// bit per object that reaches the cell along that axis. A query ANDs one row (or the OR of a range
// of rows) per axis, 32 objects per word.
//
// The masks form (cells X + cells Y + cells Z) rows of words-per-row 32-bit words: row r of axis
// a, bit i mod 32 of word i / 32, is set when object i reaches cell r along axis a. Object indices
// come out ascending; the 16-bit query outputs suit grids of up to 65536 objects.
//
// Vectors are passed as pointers to their x, y, z floats (a float4 or an SVector3 both fit).
// Not thread-safe: users serialise access.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"

// A box record: minimum and maximum, four floats each (w unused).
struct SAxisBitGridBox {
    float m_aMin[4];
    float m_aMax[4];
};
static_assert(sizeof(SAxisBitGridBox) == 32);

class ZAxisBitGrid {
public:
    // Cell counts below 1 are taken as 1.
    ZAxisBitGrid(uint32_t cellsX, uint32_t cellsY, uint32_t cellsZ, uint32_t objects);
    ~ZAxisBitGrid();
    ZAxisBitGrid(const ZAxisBitGrid&) = delete;
    ZAxisBitGrid& operator=(const ZAxisBitGrid&) = delete;

    // Makes room for the rows of the current object count (the words are not cleared).
    void Reserve();

    // Fits the grid to [minimum, maximum] and marks every box's cell range on each axis; boxes
    // outside the grid are skipped. The object count becomes count.
    void BuildFromBoxes(const float* minimum, const float* maximum, const SAxisBitGridBox* boxes, uint32_t count);

    // As BuildFromBoxes for points of three floats each (SVector3); a point outside the bounds
    // marks nothing. With no points only the object count (0) changes.
    void BuildFromPoints(const float* minimum, const float* maximum, const float* points, uint32_t count);
    template <typename TPoint>
    void BuildFromPoints(const float* minimum, const float* maximum, const TArray<TPoint>& points) {
        static_assert(sizeof(TPoint) == 12, "points are three floats");
        BuildFromPoints(minimum, maximum, reinterpret_cast<const float*>(points.Data()), points.Size());
    }

    // Objects that can touch the point / box: writes at most maxCount indices and returns how
    // many were written.
    uint32_t QueryPoint(uint16_t* indices, uint32_t maxCount, const float* point) const;
    uint32_t QueryBox(uint16_t* indices, uint32_t maxCount, const float* boxMin, const float* boxMax) const;
    // Appends every object that can touch the box to indices; returns how many were appended.
    uint32_t QueryBoxToArray(const float* boxMin, const float* boxMax, TArray<int32_t>& indices) const;

    uint32_t GetObjectCount() const { return m_nObjects; }
    uint32_t GetWordsPerRow() const { return m_nWordsPerRow; }
    uint32_t GetWordsInUse() const { return m_nWordsInUse; }
    uint32_t GetCellCount(int axis) const { return m_aCells[axis]; }
    const float* GetGridMin() const { return m_aGridMin; }
    const float* GetGridMax() const { return m_aGridMax; }
    const float* GetScale() const { return m_aScale; }
    // The mask row of cell `cell` along `axis`.
    const uint32_t* GetRow(int axis, uint32_t cell) const {
        return m_pWords + size_t(m_aFirstRow[axis] + cell) * m_nWordsPerRow;
    }

private:
    void FitBounds(const float* minimum, const float* maximum);
    void SetObjectCount(uint32_t objects);
    // The cell range of [low, high] along each axis, clipped to the grid; false when outside.
    bool CellRange(const float* low, const float* high, uint32_t* first, uint32_t* last) const;
    template <typename TSink>
    void ListBox(const float* boxMin, const float* boxMax, TSink&& sink) const;

    uint32_t* m_pWords;
    uint32_t m_nCapacityWords;
    uint32_t m_nWordsInUse;
    uint32_t m_aCells[3];
    uint32_t m_aFirstRow[3];
    uint32_t m_nObjects;
    uint32_t m_nWordsPerRow;
    alignas(16) float m_aGridMin[4];
    alignas(16) float m_aGridMax[4];
    alignas(16) float m_aScale[4];

    friend struct ZAxisBitGridLayout;
};
