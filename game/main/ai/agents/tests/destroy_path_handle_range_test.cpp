#include <gtest/gtest.h>

#include "game/main/ai/agents/DestroyPathHandleRange.h"
#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/pathfinder/PathfinderLocations.h"

TEST(DestroyPathHandleRange, ReleasesEveryHandleAndKeepsThePositions) {
    ASSERT_TRUE(platform::NavSystem::Start(platform::NavStartParameters{}));
    platform::NavSystem* kit = platform::NavSystem::Get();
    kit->CreateDefaultWorldSpace();
    const std::vector<uint8_t> data = platform::navtest::TwoRoomsData();
    const float identity[4] = {1, 0, 0, 0};
    ASSERT_NE(kit->AddNavMesh(data.data(), data.size(), {0, 0, 0}, identity), nullptr);
    const int64_t before = kit->GetLiveHeapBlocks();
    SPFLocation range[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PathfinderProjectLocation(SVector3{1.5f + float(i), 1.5f, 0}, range[i], 2.0f));
    EXPECT_EQ(kit->GetLiveHeapBlocks(), before + 3); // a holder per polygon
    DestroyPathHandleRange(range, range + 3);
    for (const SPFLocation& l : range) {
        EXPECT_TRUE(l.m_Handle.IsEmpty());
        EXPECT_TRUE(l.m_bOnMesh);
    }
    EXPECT_FLOAT_EQ(range[2].x, 3.5f);
    EXPECT_EQ(kit->GetLiveHeapBlocks(), before);
    platform::NavSystem::Destroy();
}
