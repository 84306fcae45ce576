#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/SerializerSupport.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

bool Refuse(ZString& error, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(ZString& error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    error = serializer::FormatText(format, args);
    va_end(args);
    return false;
}

bool BitsFit(const ZBitArray& bits) { return uint64_t(bits.GetBitCount()) <= uint64_t(bits.GetBytes().Size()) * 8; }

} // namespace

bool CheckReasoningGrid(const SReasoningGrid& grid, ZString& error) {
    const uint32_t count = grid.m_WaypointList.Size();
    if (grid.m_nNodeCount > kMaxGridWaypoints)
        return Refuse(error, "the grid has %u waypoints; at most %u can be addressed", grid.m_nNodeCount, kMaxGridWaypoints);
    if (grid.m_nNodeCount != count)
        return Refuse(error, "the node count %u differs from the %u waypoints listed", grid.m_nNodeCount, count);
    const SGProperties& properties = grid.m_Properties;
    if (!(properties.fGridSpacing > 0.0f) || !std::isfinite(properties.fGridSpacing))
        return Refuse(error, "the grid spacing %g is not a positive size", double(properties.fGridSpacing));
    if (properties.nGridWidth <= 0) return Refuse(error, "the grid width %d is not positive", properties.nGridWidth);
    if (properties.nVisibilityRange < 0 || properties.nVisibilityRange > 65535)
        return Refuse(error, "the visibility range %d is outside 0 to 65535", properties.nVisibilityRange);
    if (!BitsFit(grid.m_LowVisibilityBits) || !BitsFit(grid.m_HighVisibilityBits) || !BitsFit(grid.m_deadEndData))
        return Refuse(error, "a bit array counts more bits than its bytes hold");
    const uint64_t visibilitySize = grid.m_pVisibilityData.Size();
    const uint8_t* visibility = grid.m_pVisibilityData.Data();
    for (uint32_t i = 0; i < count; ++i) {
        const SGWaypoint& waypoint = grid.m_WaypointList[i];
        uint16_t links[8];
        GetWaypointLinks(waypoint, links);
        for (const uint16_t link : links) {
            if (link != kNoWaypoint && link >= count)
                return Refuse(error, "waypoint %u links to waypoint %u of %u", i, unsigned(link), count);
        }
        const uint64_t offset = waypoint.nVisionDataOffset;
        if (offset + 2 > visibilitySize)
            return Refuse(error, "the visibility block of waypoint %u starts outside the %llu bytes of visibility data",
                          i, (unsigned long long)visibilitySize);
        uint16_t layers;
        std::memcpy(&layers, visibility + offset, 2);
        if (offset + GridVisibilityBlockSize(layers, properties.nVisibilityRange) > visibilitySize)
            return Refuse(error, "the visibility block of waypoint %u (%u layers) runs past the visibility data", i,
                          unsigned(layers));
    }
    return true;
}

SReasoningGrid* LoadReasoningGridImage(const uint8_t* bytes, uint64_t size, ZString& error) {
    if (bytes == nullptr || size == 0) {
        error = "no data"_zs;
        return nullptr;
    }
    ZMemoryInputStream stream(bytes, bytes + size);
    ZBinaryDeserializer deserializer;
    ZTypeIDCustomDeserializer types;
    if (!deserializer.SetStream(&stream)) {
        error = deserializer.GetErrorText();
        return nullptr;
    }
    deserializer.AddCustomDeserializer(&types);
    const uint32_t dataSize = deserializer.GetDataSize();
    if (dataSize < sizeof(SReasoningGrid)) {
        Refuse(error, "the %u-byte data block cannot hold a grid", dataSize);
        return nullptr;
    }
    const uint32_t alignment = deserializer.GetAlignment() > 16 ? deserializer.GetAlignment() : 16;
    void* block = MemAllocAligned(dataSize, alignment);
    if (block == nullptr) {
        Refuse(error, "no memory for the %u-byte grid", dataSize);
        return nullptr;
    }
    if (!deserializer.ReadFromStream(block, TypeOf<SReasoningGrid>())) {
        error = deserializer.GetErrorText();
        MemFreeAny(block);
        return nullptr;
    }
    auto* grid = static_cast<SReasoningGrid*>(block);
    if (!CheckReasoningGrid(*grid, error)) {
        MemFreeAny(block);
        return nullptr;
    }
    return grid;
}

bool ZReasoningGridResourceInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    if (table == nullptr || !table->IsValidIndex(index)) return true;
    const ZResourceReader* reader = pending.m_pReader;
    const uint8_t* data = reader != nullptr ? reader->GetData() : nullptr;
    const uint32_t length = reader != nullptr ? reader->GetDataSize() : 0;
    SReasoningGrid* grid = nullptr;
    if (data != nullptr && length != 0) {
        ZString error;
        grid = LoadReasoningGridImage(data, length, error);
        if (grid == nullptr) {
            platform::DebugOutputF("Reasoning grid %s refused: %s\n", table->GetEntry(index).m_ID.ToString().CStr(),
                                   error.CStr());
        }
    }
    table->SetInstalledObject(index, grid);
    table->SetState(index, grid != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    if (grid != nullptr) {
        if (ZGridManager* manager = ZGridManager::GetInstance(); manager != nullptr) manager->AddGrid(grid);
    }
    return true;
}

void ZReasoningGridResourceInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    auto* grid = static_cast<SReasoningGrid*>(object);
    if (grid == nullptr) return;
    if (ZGridManager* manager = ZGridManager::GetInstance(); manager != nullptr) manager->OnGridReleased(grid);
    MemFreeAny(grid);
}
