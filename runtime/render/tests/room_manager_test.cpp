// The room list and the room-set questions the AI asks.
#include <gtest/gtest.h>

#include "runtime/render/ZRoomManager.h"

namespace {

// An axis-aligned room from its lower and upper corners.
SRoom Room(float x0, float y0, float x1, float y1, uint8_t flags = 0) {
    SRoom room;
    room.m_Volume.XAxis = float4(1, 0, 0, 0);
    room.m_Volume.YAxis = float4(0, 1, 0, 0);
    room.m_Volume.ZAxis = float4(0, 0, 1, 0);
    room.m_Volume.Centre = float4((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f, 1.0f);
    room.m_Volume.HalfX = (x1 - x0) * 0.5f;
    room.m_Volume.HalfY = (y1 - y0) * 0.5f;
    room.m_Volume.HalfZ = 5.0f;
    room.m_nFlags = flags;
    return room;
}

TArray<uint16_t> Set(std::initializer_list<uint16_t> rooms) {
    TArray<uint16_t> set;
    for (const uint16_t r : rooms) set.PushBack(r);
    return set;
}

class RoomManager : public ::testing::Test {
protected:
    void SetUp() override {
        manager.AddRoom(Room(0, 0, 10, 10));                      // 0
        manager.AddRoom(Room(5, 0, 15, 10));                      // 1, overlaps 0 at x 5-10
        manager.AddRoom(Room(0, 0, 20, 20, kRoomIgnoredInSets));  // 2, around everything, ignored
        manager.AddRoom(Room(30, 30, 40, 40));                    // 3
    }
    ZRoomManager manager;
};

} // namespace

TEST_F(RoomManager, ListsRoomsAndTestsContainment) {
    EXPECT_EQ(manager.GetRoomCount(), 4u);
    ASSERT_NE(manager.GetRoom(2), nullptr);
    EXPECT_EQ(manager.GetRoom(2)->m_nFlags, kRoomIgnoredInSets);
    EXPECT_EQ(manager.GetRoom(4), nullptr);
    EXPECT_TRUE(manager.RoomContainsPoint(0, float4(10, 10, 0, 1))); // faces are inside
    EXPECT_FALSE(manager.RoomContainsPoint(0, float4(10.01f, 5, 0, 1)));
    EXPECT_FALSE(manager.RoomContainsPoint(9, float4(1, 1, 0, 1)));
}

TEST_F(RoomManager, CollectsTheContainingRoomsInAscendingOrder) {
    TArray<uint16_t> rooms = Set({7, 7});
    manager.CollectRoomsAt(float4(7, 5, 0, 1), rooms);
    ASSERT_EQ(rooms.Size(), 3u);
    EXPECT_EQ(rooms[0], 0);
    EXPECT_EQ(rooms[1], 1);
    EXPECT_EQ(rooms[2], 2);
    manager.CollectRoomsAt(float4(100, 100, 0, 1), rooms);
    EXPECT_TRUE(rooms.IsEmpty());
}

TEST_F(RoomManager, RoomSetsCompareWhileIgnoringFlaggedRooms) {
    struct Case {
        float x, y;
        std::initializer_list<uint16_t> set;
        bool expected;
    };
    const Case cases[] = {
        {7, 5, {}, true},        // an empty set holds any position
        {7, 5, {0, 1}, true},    // room 2 contains it too but is ignored
        {7, 5, {0, 1, 2}, true}, // and may be listed
        {2, 5, {0}, true},
        {2, 5, {0, 1}, false},   // room 1 does not contain it
        {7, 5, {0}, false},      // room 1 contains it and is not in the set
        {17, 17, {2}, true},     // an ignored room in the set need not contain it either way
        {35, 35, {0}, false},
        {35, 35, {3}, true},
        {2, 5, {0, 0xFFFF}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.IsInRoomSet(float4(c.x, c.y, 0, 1), Set(c.set)), c.expected) << c.x << ", " << c.y;
    }
}

TEST(RoomManagerSlot, InstallsAndRemovesTheSceneManager) {
    ZRoomManager manager;
    ZRoomManager* previous = SetRoomManager(&manager);
    EXPECT_EQ(GetRoomManager(), &manager);
    EXPECT_EQ(SetRoomManager(previous), &manager);
}
