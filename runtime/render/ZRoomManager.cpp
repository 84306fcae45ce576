#include "runtime/render/ZRoomManager.h"

#include <atomic>

#include "runtime/render/ZRenderableEntity.h"

namespace {

std::atomic<ZRoomManager*> g_pRoomManager{nullptr};

} // namespace

ZRoomManager* GetRoomManager() { return g_pRoomManager.load(std::memory_order_acquire); }

ZRoomManager* SetRoomManager(ZRoomManager* manager) { return g_pRoomManager.exchange(manager, std::memory_order_acq_rel); }

uint32_t ZRoomManager::AddRoom(const SRoom& room) {
    m_aRooms.PushBack(room);
    const uint32_t count = m_aRooms.Size();
    // Room words for the new count; the new room's bits start clear.
    if (m_aFine.Size() < (count + 63) >> 6) m_aFine.Resize((count + 63) >> 6, 0);
    if (m_aCoarse.Size() < (count + 8191) >> 13) m_aCoarse.Resize((count + 8191) >> 13, 0);
    return count - 1;
}

void ZRoomManager::Clear() {
    m_aRooms.Clear();
    m_aFine.Clear();
    m_aCoarse.Clear();
}

void ZRoomManager::SetRoomVisible(uint32_t room, bool visible) {
    if (room >= m_aRooms.Size()) return;
    uint64_t& fine = m_aFine[room >> 6];
    const uint64_t bit = uint64_t(1) << (room & 63);
    fine = visible ? fine | bit : fine & ~bit;
    // The coarse bit of the room's group of 128 (two fine words): set while any of them is.
    const uint32_t group = room >> 7;
    bool any = false;
    for (uint32_t w = group * 2; w < group * 2 + 2 && w < m_aFine.Size(); ++w) any = any || m_aFine[w] != 0;
    uint64_t& coarse = m_aCoarse[room >> 13];
    const uint64_t coarseBit = uint64_t(1) << (group & 63);
    coarse = any ? coarse | coarseBit : coarse & ~coarseBit;
}

bool ZRoomManager::IsRoomVisible(int32_t room) const {
    const uint32_t i = uint32_t(room);
    if (room < 0 || i >= m_aRooms.Size()) return false;
    if ((m_aCoarse[i >> 13] & (uint64_t(1) << ((i >> 7) & 63))) == 0) return false;
    return (m_aFine[i >> 6] & (uint64_t(1) << (i & 63))) != 0;
}

void ZRoomManager::MoveToRoom(ZRenderableEntity& entity, int32_t room) {
    if (entity.m_nRoomIndex == room) return;
    entity.m_nRoomIndex = room;
    m_bRoomsChanged = true;
}

void ZRoomManager::FlushRoomChanges() {
    if (!m_bRoomsChanged) return;
    m_bRoomsChanged = false;
    m_RoomChanged.Invoke();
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
