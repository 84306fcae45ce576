#pragma once
// The crowd map: the read-only record at the root of a "CRMD" resource, kept in the layout the
// resource stores (BIN1 relocates it in place). Its member records are described here too; the
// "System.Crowds" module registers all of them with the type registry.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"

// One point of the height grid.
struct ZCrowdGridPoint {
    int16_t m_nHeightOffset; // height in steps: metres = steps × scale + bias of the map
    uint8_t m_nOnNavGrid;    // non-zero when the point lies on the navigation mesh
    uint8_t m_nPadding;

    bool operator==(const ZCrowdGridPoint&) const = default;
};

// A run of 128 per-cell bytes; the per-cell byte arrays are stored as runs of these blocks.
struct alignas(128) SCrowdCells {
    uint8_t m_cells[128];

    bool operator==(const SCrowdCells&) const = default;
};

// A flow field: one direction index and one remaining cost per cell.
struct SCrowdFlowChannel {
    TArray<uint8_t> m_aFlowVectorIndex;
    TArray<uint16_t> m_aFlowCost;

    bool operator==(const SCrowdFlowChannel&) const = default;
};

struct alignas(16) SCrowdMapData {
    static constexpr uint32_t kVersion = 0x33445568u;

    uint32_t m_nVersion;
    SVector4 m_vCellConsts;          // (cells in X, cells in Y, cell size, 1 / cell size)
    uint32_t m_nGridSizeX;
    uint32_t m_nGridSizeY;
    uint32_t m_nCellSizeX;
    uint32_t m_nCellSizeY;
    TArray<ZCrowdGridPoint> m_GridMap;
    float m_fGridMapHeightOffsetsScale;
    float m_fGridMapHeightOffsetsBias;
    TArray<SCrowdCells> m_CellFlags;
    TArray<SCrowdCells> m_CellGroups;
    int32_t m_nGroupFlowStartChannel;
    TArray<SCrowdFlowChannel> m_aFlowChannels;
    float m_nGridCellSize;
    SMatrix m_mObjectToWorld;
    SVector3 m_vGlobalSize;
    float m_nGridGeneratorOffset;
};

struct SCrowdMapDataLayout {
    static_assert(sizeof(ZCrowdGridPoint) == 4 && alignof(ZCrowdGridPoint) == 2);
    static_assert(offsetof(ZCrowdGridPoint, m_nOnNavGrid) == 2);
    static_assert(sizeof(SCrowdCells) == 128 && alignof(SCrowdCells) == 128);
    static_assert(sizeof(SCrowdFlowChannel) == 48 && alignof(SCrowdFlowChannel) == 8);
    static_assert(offsetof(SCrowdFlowChannel, m_aFlowCost) == 24);
    static_assert(sizeof(SCrowdMapData) == 240 && alignof(SCrowdMapData) == 16);
    static_assert(offsetof(SCrowdMapData, m_vCellConsts) == 4);
    static_assert(offsetof(SCrowdMapData, m_nGridSizeX) == 20);
    static_assert(offsetof(SCrowdMapData, m_nCellSizeY) == 32);
    static_assert(offsetof(SCrowdMapData, m_GridMap) == 40);
    static_assert(offsetof(SCrowdMapData, m_fGridMapHeightOffsetsScale) == 64);
    static_assert(offsetof(SCrowdMapData, m_fGridMapHeightOffsetsBias) == 68);
    static_assert(offsetof(SCrowdMapData, m_CellFlags) == 72);
    static_assert(offsetof(SCrowdMapData, m_CellGroups) == 96);
    static_assert(offsetof(SCrowdMapData, m_nGroupFlowStartChannel) == 120);
    static_assert(offsetof(SCrowdMapData, m_aFlowChannels) == 128);
    static_assert(offsetof(SCrowdMapData, m_nGridCellSize) == 152);
    static_assert(offsetof(SCrowdMapData, m_mObjectToWorld) == 160);
    static_assert(offsetof(SCrowdMapData, m_vGlobalSize) == 224);
    static_assert(offsetof(SCrowdMapData, m_nGridGeneratorOffset) == 236);
};

// Registers ZCrowdGridPoint, SCrowdCells (with its 128-byte fixed array type
// "TFixedArray<uint8,128>"), SCrowdFlowChannel, SCrowdMapData and the TArray instances they hold
// (TArray<uint16>, TArray<ZCrowdGridPoint>, TArray<SCrowdCells>, TArray<SCrowdFlowChannel>).
// Registering again changes nothing.
void RegisterCrowdMapTypes();
