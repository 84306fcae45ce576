#include "runtime/render/ZRoomManager.h"

#include <atomic>

namespace {

std::atomic<ZRoomManager*> g_pRoomManager{nullptr};

} // namespace

ZRoomManager* GetRoomManager() { return g_pRoomManager.load(std::memory_order_acquire); }

ZRoomManager* SetRoomManager(ZRoomManager* manager) { return g_pRoomManager.exchange(manager, std::memory_order_acq_rel); }

uint32_t ZRoomManager::AddRoom(const SRoom& room) {
    m_aRooms.PushBack(room);
    return m_aRooms.Size() - 1;
}

bool ZRoomManager::RoomContainsPoint(uint32_t room, const float4& point) const {
    return room < m_aRooms.Size() && m_aRooms[room].m_Volume.ContainsPoint(point);
}

void ZRoomManager::CollectRoomsAt(const float4& position, TArray<uint16_t>& rooms) const {
    rooms.Reset();
    const uint32_t count = m_aRooms.Size() < kNoRoom ? m_aRooms.Size() : kNoRoom;
    for (uint32_t i = 0; i < count; ++i) {
        if (m_aRooms[i].m_Volume.ContainsPoint(position)) rooms.PushBack(uint16_t(i));
    }
}

bool ZRoomManager::IsInRoomSet(const float4& position, const TArray<uint16_t>& rooms) const {
    if (rooms.IsEmpty()) return true;
    // Every room of the set contains the position, unless the room is ignored.
    for (const uint16_t r : rooms) {
        if (r != kNoRoom && RoomContainsPoint(r, position)) continue;
        const SRoom* room = GetRoom(r);
        if (room == nullptr || (room->m_nFlags & kRoomIgnoredInSets) == 0) return false;
    }
    // No room outside the set contains it, unless that room is ignored. The set is ascending, so
    // it is walked in step with the room indices.
    const uint32_t count = m_aRooms.Size() < kNoRoom ? m_aRooms.Size() : kNoRoom;
    uint32_t j = 0;
    for (uint32_t i = 0; i < count; ++i) {
        while (j < rooms.Size() && rooms[j] < i) ++j;
        if (j < rooms.Size() && rooms[j] == i) continue;
        const SRoom& room = m_aRooms[i];
        if ((room.m_nFlags & kRoomIgnoredInSets) == 0 && room.m_Volume.ContainsPoint(position)) return false;
    }
    return true;
}
