#pragma once
// ZRoomManager: the rooms of the scene as visibility sees them: how many there are, which of them
// the renderer currently sees, and the room of each renderable entity.
//
// The visible rooms are a two-level bit set: a fine bit per room (bit i & 63 of fine word i >> 6)
// and a coarse bit per 128 rooms (bit (i >> 7) & 63 of coarse word i >> 13), set while any room of
// its group is visible. A room is visible when its index is below the room count and both its
// coarse and its fine bit are set.
//
// Moving renderable entities to other rooms is collected and announced once: the room-change event
// (listeners without arguments) is raised by FlushRoomChanges when any entity changed room since
// the last flush.
//
// Main thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZRenderableEntity;

class ZRoomManager final : public TProcessComponent<ZRoomManager> {
public:
    using RoomChangeEvent = ZEvent<void()>;

    ZRoomManager() = default;
    ~ZRoomManager() override = default;

    // Sets the number of rooms; every room starts hidden.
    void SetRoomCount(uint32_t count);
    uint32_t GetRoomCount() const { return m_nRoomCount; }

    // Shows or hides a room (an index outside the rooms does nothing).
    void SetRoomVisible(uint32_t room, bool visible);
    // Whether the room is visible: below the room count, coarse and fine bit set. Any int32 index
    // may be asked (negative ones are no room).
    bool IsRoomVisible(int32_t room) const;

    // Puts the entity in a room (kNoRoom for none); a change is announced by the next flush.
    void MoveToRoom(ZRenderableEntity& entity, int32_t room);
    // Raises the room-change event when an entity changed room since the last flush.
    void FlushRoomChanges();

    RoomChangeEvent& GetRoomChangeEvent() { return m_RoomChanged; }
    const TArray<uint64_t>& GetCoarseWords() const { return m_aCoarse; }
    const TArray<uint64_t>& GetFineWords() const { return m_aFine; }

private:
    uint32_t m_nRoomCount = 0;
    TArray<uint64_t> m_aCoarse;
    TArray<uint64_t> m_aFine;
    RoomChangeEvent m_RoomChanged;
    bool m_bRoomsChanged = false;
};
