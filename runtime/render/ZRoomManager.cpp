#include "runtime/render/ZRoomManager.h"

#include "runtime/render/ZRenderableEntity.h"

void ZRoomManager::SetRoomCount(uint32_t count) {
    m_nRoomCount = count;
    m_aFine.Clear();
    m_aCoarse.Clear();
    m_aFine.Resize((count + 63) >> 6, 0);
    m_aCoarse.Resize((count + 8191) >> 13, 0);
}

void ZRoomManager::SetRoomVisible(uint32_t room, bool visible) {
    if (room >= m_nRoomCount) return;
    uint64_t& fine = m_aFine[room >> 6];
    const uint64_t bit = uint64_t(1) << (room & 63);
    fine = visible ? fine | bit : fine & ~bit;
    // The coarse bit of the room's group of 128: set while any room of the group is visible.
    const uint32_t group = room >> 7;
    const uint32_t firstWord = group * 2;
    bool any = false;
    for (uint32_t w = firstWord; w < firstWord + 2 && w < m_aFine.Size(); ++w) any = any || m_aFine[w] != 0;
    uint64_t& coarse = m_aCoarse[room >> 13];
    const uint64_t coarseBit = uint64_t(1) << (group & 63);
    coarse = any ? coarse | coarseBit : coarse & ~coarseBit;
}

bool ZRoomManager::IsRoomVisible(int32_t room) const {
    const uint32_t i = uint32_t(room);
    if (room < 0 || i >= m_nRoomCount) return false;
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
