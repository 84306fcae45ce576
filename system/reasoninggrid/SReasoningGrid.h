#pragma once
// The AI reasoning grid resource ("AIRG"): waypoints on a regular cell grid with their links and
// precomputed visibility bits, kept in the layout the resource stores (BIN1 relocates it in
// place). The "System.Reasoninggrid" module registers these records with the type registry.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/math/float4.h"

// Grid placement and size.
struct alignas(16) SGProperties {
    float4 vMin = float4(0.0f, 0.0f, 0.0f, 0.0f); // lower corner; x and y are the origin of cell 0
    float4 vMax = float4(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t nGridWidth = 0;       // cells per row
    float fGridSpacing = 0.0f;    // edge of a square cell, in metres
    int32_t nVisibilityRange = 0; // radius, in cells, of each waypoint's visibility square
};

struct alignas(16) SGWaypoint {
    static constexpr uint16_t kNoNeighbor = 0xFFFF;

    uint16_t nNeighbor0, nNeighbor1, nNeighbor2, nNeighbor3, nNeighbor4, nNeighbor5, nNeighbor6, nNeighbor7;
    float4 vPos;
    uint32_t nVisionDataOffset; // byte offset of the waypoint's block in the visibility data
    int16_t nLayerIndex;

    // Equal links, layer, visibility offset and position (all four lanes, compared as floats).
    bool operator==(const SGWaypoint& other) const;
};

// The grid. A value type: constructed empty, copied member by member (arrays and bit arrays are
// duplicated with their bit counts), destroyed by freeing the buffers it owns.
struct alignas(16) SReasoningGrid {
    TArray<SGWaypoint> m_WaypointList;
    ZBitArray m_LowVisibilityBits;
    ZBitArray m_HighVisibilityBits;
    SGProperties m_Properties;
    uint32_t m_nNodeCount = 0;
    TArray<uint8_t> m_pVisibilityData; // the visibility blocks of all waypoints, one after another
    ZBitArray m_deadEndData;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct SReasoningGridLayout {
    static_assert(sizeof(SGProperties) == 48 && alignof(SGProperties) == 16);
    static_assert(offsetof(SGProperties, vMax) == 0x10 && offsetof(SGProperties, nGridWidth) == 0x20 &&
                  offsetof(SGProperties, fGridSpacing) == 0x24 && offsetof(SGProperties, nVisibilityRange) == 0x28);
    static_assert(sizeof(SGWaypoint) == 48 && alignof(SGWaypoint) == 16);
    static_assert(offsetof(SGWaypoint, nNeighbor7) == 0x0E && offsetof(SGWaypoint, vPos) == 0x10 &&
                  offsetof(SGWaypoint, nVisionDataOffset) == 0x20 && offsetof(SGWaypoint, nLayerIndex) == 0x24);
    static_assert(sizeof(SReasoningGrid) == 208 && alignof(SReasoningGrid) == 16);
    static_assert(offsetof(SReasoningGrid, m_LowVisibilityBits) == 0x18 &&
                  offsetof(SReasoningGrid, m_HighVisibilityBits) == 0x38 &&
                  offsetof(SReasoningGrid, m_Properties) == 0x60 && offsetof(SReasoningGrid, m_nNodeCount) == 0x90 &&
                  offsetof(SReasoningGrid, m_pVisibilityData) == 0x98 && offsetof(SReasoningGrid, m_deadEndData) == 0xB0);
};
#pragma GCC diagnostic pop

inline bool SGWaypoint::operator==(const SGWaypoint& other) const {
    return nNeighbor0 == other.nNeighbor0 && nNeighbor1 == other.nNeighbor1 && nNeighbor2 == other.nNeighbor2 &&
           nNeighbor3 == other.nNeighbor3 && nNeighbor4 == other.nNeighbor4 && nNeighbor5 == other.nNeighbor5 &&
           nNeighbor6 == other.nNeighbor6 && nNeighbor7 == other.nNeighbor7 && vPos.x == other.vPos.x &&
           vPos.y == other.vPos.y && vPos.z == other.vPos.z && vPos.w == other.vPos.w &&
           nVisionDataOffset == other.nVisionDataOffset && nLayerIndex == other.nLayerIndex;
}

// Registers SGProperties, SGWaypoint, TArray<SGWaypoint> and SReasoningGrid (with its construct,
// copy-construct, copy-assign and destruct operations). Registering again changes nothing.
void RegisterReasoningGridTypes();
