// Room visibility: the two-level visible-room set, rooms of renderable entities and the
// room-change event.
#include <gtest/gtest.h>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/render/ZRenderableEntity.h"
#include "runtime/render/ZRoomManager.h"

namespace {

void AddRooms(ZRoomManager& rooms, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) rooms.AddRoom(SRoom{});
}

} // namespace

TEST(RoomVisibility, ARoomIsVisibleWithItsCoarseAndFineBitsAndStartsHidden) {
    ZRoomManager rooms;
    AddRooms(rooms, 20000);
    EXPECT_EQ(rooms.GetFineWords().Size(), 313u);
    EXPECT_EQ(rooms.GetCoarseWords().Size(), 3u);
    rooms.SetRoomVisible(9000, true);
    EXPECT_TRUE(rooms.IsRoomVisible(9000));
    // Room 9000: fine bit 9000 & 63 = 40 of word 140; coarse bit (9000 >> 7) & 63 = 6 of word 1.
    EXPECT_EQ(rooms.GetFineWords()[140], uint64_t(1) << 40);
    EXPECT_EQ(rooms.GetCoarseWords()[1], uint64_t(1) << 6);
    EXPECT_FALSE(rooms.IsRoomVisible(9001));
    EXPECT_FALSE(rooms.IsRoomVisible(-1));
    EXPECT_FALSE(rooms.IsRoomVisible(20000));
    rooms.SetRoomVisible(8999, true); // same group of 128
    rooms.SetRoomVisible(9000, false);
    EXPECT_EQ(rooms.GetCoarseWords()[1], uint64_t(1) << 6) << "the group still has a visible room";
    rooms.SetRoomVisible(8999, false);
    EXPECT_EQ(rooms.GetCoarseWords()[1], 0u);
    rooms.SetRoomVisible(20000, true); // outside: nothing
    rooms.AddRoom(SRoom{});
    EXPECT_FALSE(rooms.IsRoomVisible(20000)) << "a new room is hidden";
    rooms.Clear();
    EXPECT_FALSE(rooms.IsRoomVisible(8999));
}

TEST(RoomVisibility, RenderablesAreFoundByTheirInterfaceAndMovesAreAnnouncedOnce) {
    ASSERT_TRUE(CreateEntitySlotTable());
    RegisterRenderableEntityTypes();
    EXPECT_NE(GetTypeRegistry()->FindType("ZRenderableEntity"), nullptr);
    EXPECT_NE(GetTypeRegistry()->FindType("TArray<TEntityRef<ZRenderableEntity>>"), nullptr);
    {
        SNativeEntityType type;
        ASSERT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZRenderableEntity>()), nullptr, type));
        ZRenderableEntity a(SEntityConstructionArgs::ForType(type.m_pType));
        const TEntityRef<ZRenderableEntity> ref(a.GetEntityRef());
        ASSERT_EQ(ref.GetRawPointer(), &a);
        EXPECT_EQ(a.GetRoomIndex(), ZRenderableEntity::kNoRoom);

        ZRoomManager rooms;
        AddRooms(rooms, 4);
        int raised = 0;
        struct SCounter {
            int* m_pCount;
            void On() { ++*m_pCount; }
        } counter{&raised};
        rooms.GetRoomChangeEvent().AddListener(ZDelegate<void()>(&counter, &SCounter::On));
        rooms.MoveToRoom(a, 2);
        rooms.MoveToRoom(a, 3);
        rooms.FlushRoomChanges();
        rooms.FlushRoomChanges();
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(a.GetRoomIndex(), 3);
        rooms.MoveToRoom(a, 3);
        rooms.FlushRoomChanges();
        EXPECT_EQ(raised, 1) << "no change, no event";
    }
    DestroyEntitySlotTable();
}
