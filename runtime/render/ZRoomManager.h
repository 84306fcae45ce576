#pragma once
// ZRoomManager: the rooms of the loaded scene, as visibility and the AI see them. Rooms are
// indexed from 0 in the order the scene adds them; each is an oriented box with a flag byte,
// whose bit 1 (kRoomIgnoredInSets) marks rooms that room-set comparisons ignore.
//
// Besides the room list and the containment test the manager answers the AI's room-set
// questions: which rooms contain a position, and whether a position lies in exactly a given set
// of rooms. Room sets are TArray<uint16_t> of room indices in ascending order; 0xFFFF is no room.
//
// For visibility it keeps which rooms the renderer currently sees, as a two-level bit set: a fine
// bit per room (bit i & 63 of fine word i >> 6) and a coarse bit per 128 rooms (bit (i >> 7) & 63
// of coarse word i >> 13), set while any room of its group is visible. A room is visible when its
// index is below the room count and both bits are set; a new room starts hidden. Renderable
// entities carry the index of their room; moving them to other rooms is announced once, by the
// room-change event (listeners without arguments) that FlushRoomChanges raises when any entity
// changed room since the last flush.
//
// The list changes only while a scene loads or unloads (AddRoom, Clear, on the main thread);
// queries read it without a lock from any thread. Visibility and room changes: main thread.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/Overlap.h"
#include "runtime/core/math/float4.h"

struct SRoom {
    SOrientedBox m_Volume;
    uint8_t m_nFlags = 0;
};

inline constexpr uint8_t kRoomIgnoredInSets = 0x2;
inline constexpr uint16_t kNoRoom = 0xFFFF;

class ZRenderableEntity;

class ZRoomManager {
public:
    ZRoomManager() = default;
    ZRoomManager(const ZRoomManager&) = delete;
    ZRoomManager& operator=(const ZRoomManager&) = delete;

    using RoomChangeEvent = ZEvent<void()>;

    // Appends a room (hidden); returns its index.
    uint32_t AddRoom(const SRoom& room);
    // Removes every room (and their visibility).
    void Clear();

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

    // ---- visibility -----------------------------------------------------------------------------

    // Shows or hides a room (an index beyond the list does nothing).
    void SetRoomVisible(uint32_t room, bool visible);
    // Whether the room is visible; any int32 index may be asked (negative ones are no room).
    bool IsRoomVisible(int32_t room) const;
    const TArray<uint64_t>& GetCoarseWords() const { return m_aCoarse; }
    const TArray<uint64_t>& GetFineWords() const { return m_aFine; }

    // Puts the entity in a room (ZRenderableEntity::kNoRoom for none); a change is announced by
    // the next flush.
    void MoveToRoom(ZRenderableEntity& entity, int32_t room);
    // Raises the room-change event when an entity changed room since the last flush.
    void FlushRoomChanges();
    RoomChangeEvent& GetRoomChangeEvent() { return m_RoomChanged; }

private:
    TArray<SRoom> m_aRooms;
    TArray<uint64_t> m_aCoarse;
    TArray<uint64_t> m_aFine;
    RoomChangeEvent m_RoomChanged;
    bool m_bRoomsChanged = false;
};

// The scene's room manager, or null while there is none.
ZRoomManager* GetRoomManager();
// Installs it (null removes it); returns the previous one.
ZRoomManager* SetRoomManager(ZRoomManager* manager);
