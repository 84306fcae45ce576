#pragma once
// ZRoomManager: the rooms of the loaded scene, as visibility and the AI see them. Rooms are
// indexed from 0 in the order the scene adds them; each is an oriented box with a flag byte,
// whose bit 1 (kRoomIgnoredInSets) marks rooms that room-set comparisons ignore.
//
// Besides the room list and the containment test the manager answers the AI's room-set
// questions: which rooms contain a position, and whether a position lies in exactly a given set
// of rooms. Room sets are TArray<uint16_t> of room indices in ascending order; 0xFFFF is no room.
//
// The list changes only while a scene loads or unloads (AddRoom, Clear, on the main thread);
// queries read it without a lock from any thread.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/Overlap.h"
#include "runtime/core/math/float4.h"

struct SRoom {
    SOrientedBox m_Volume;
    uint8_t m_nFlags = 0;
};

inline constexpr uint8_t kRoomIgnoredInSets = 0x2;
inline constexpr uint16_t kNoRoom = 0xFFFF;

class ZRoomManager {
public:
    ZRoomManager() = default;
    ZRoomManager(const ZRoomManager&) = delete;
    ZRoomManager& operator=(const ZRoomManager&) = delete;

    // Appends a room; returns its index.
    uint32_t AddRoom(const SRoom& room);
    void Clear() { m_aRooms.Clear(); }

    uint32_t GetRoomCount() const { return m_aRooms.Size(); }
    // The record of room index, or null beyond the list.
    const SRoom* GetRoom(uint32_t index) const { return index < m_aRooms.Size() ? &m_aRooms[index] : nullptr; }
    // True when the room's volume contains the point (faces count as inside); false for an index
    // beyond the list.
    bool RoomContainsPoint(uint32_t room, const float4& point) const;

    // Empties the set, then appends in ascending order every room that contains the position.
    void CollectRoomsAt(const float4& position, TArray<uint16_t>& rooms) const;
    // Ignoring rooms flagged kRoomIgnoredInSets, whether the rooms containing the position are
    // exactly the rooms of the set; an empty set answers true.
    bool IsInRoomSet(const float4& position, const TArray<uint16_t>& rooms) const;

private:
    TArray<SRoom> m_aRooms;
};

// The scene's room manager, or null while there is none.
ZRoomManager* GetRoomManager();
// Installs it (null removes it); returns the previous one.
ZRoomManager* SetRoomManager(ZRoomManager* manager);
