// The AI grid manager: the hero's waypoint and mapping volumes, the validity field with its job,
// disable areas and obstacle stamps, the occupancy field.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/ZAIGridVantorMappingVolume.h"
#include "game/ai/ZDisableGridArea.h"
#include "game/ai/ZGridValidityFieldJob.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"
#include "runtime/pathfinder/IPFObstacleManager.h"

using aitest::AIGridScene;

namespace {

float4 g_HeroPosition = float4::Zero();
float4 HeroAt() { return g_HeroPosition; }

class AIGridManager : public AIGridScene {
protected:
    void SetUp() override {
        // A 12 x 8 grid; the navmesh leaves out columns 8 to 11 of rows 0 to 3.
        Build(12, 8, [](int x, int y) { return !(x >= 8 && y < 4); });
        g_HeroPosition = float4::Zero();
        ai->SetHeroPositionProvider(HeroPositionProvider(&HeroAt));
    }

    // A box volume of the size at the position.
    std::unique_ptr<ZBoxVolumeEntity> Box(float x, float y, float z, float sx, float sy, float sz) {
        auto box = std::make_unique<ZBoxVolumeEntity>(SEntityConstructionArgs::ForType(TypeOf("ZBoxVolumeEntity")));
        box->m_vGlobalSize = SVector3{sx, sy, sz};
        box->Init();
        box->SetWorldPosition(SVector3{x, y, z});
        return box;
    }
    std::unique_ptr<ZDisableGridArea> Area(std::initializer_list<ZBoundedEntity*> volumes, bool fromStart) {
        auto area = std::make_unique<ZDisableGridArea>(SEntityConstructionArgs::ForType(TypeOf("ZDisableGridArea")));
        for (ZBoundedEntity* volume : volumes) area->m_aVolumes.PushBack(TEntityRef<ITriggerVolume>(volume->GetEntityRef()));
        area->m_bDisabledFromStart = fromStart;
        return area;
    }

    // An impassable obstacle box made active by the pathfinder's frames.
    ZPFObstacleHandle Obstacle(float x, float y, float hx, float hy) {
        SMatrix transform = SMatrix::Identity();
        transform.Trans = float4(x, y, 0.5f, 1.0f);
        ZPFObstacleHandle obstacle;
        pathfinder->GetObstacleManager()->CreateObstacle(obstacle, transform, float4(hx, hy, 1.0f, 0.0f), 15.0f,
                                                         0xFFFFFFFFu, 2);
        return obstacle;
    }
};

} // namespace

TEST_F(AIGridManager, TheFirstFrameStartsAValidityJobAndItsFieldMarksWaypointsOffTheNavmesh) {
    EXPECT_EQ(ai->GetValidityComputedTime(), -1048576);
    EXPECT_EQ(ai->GetValidityChangeTime(), 0);
    ASSERT_NE(ai->GetOccupancyField(), nullptr);
    EXPECT_EQ(ai->GetOccupancyField()->Size(), grid.m_nNodeCount);
    EXPECT_EQ(grids.GetValidityField(), nullptr);
    Frame();
    EXPECT_TRUE(ai->IsValidityJobInFlight());
    EXPECT_EQ(ai->GetValidityComputedTime(), 0);
    ASSERT_TRUE(SettleValidity());
    ASSERT_NE(grids.GetValidityField(), nullptr);
    // Waypoints more than 2 m from the navmesh are invalid; those nearer are valid.
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 12; ++column) {
            const float dx = std::fmax(0.0f, float(column) + 0.5f - 8.0f), dy = std::fmax(0.0f, 4.0f - float(row) - 0.5f);
            const bool far = row < 4 && column >= 8 && std::fmin(dx, dy) > 2.0f;
            EXPECT_EQ(Validity(WaypointAt(column, row)), far ? 1 : 0) << column << ", " << row;
        }
    }
    EXPECT_EQ(Validity(WaypointAt(11, 1)), 1);
    EXPECT_EQ(Validity(WaypointAt(10, 2)), 0);
}

TEST_F(AIGridManager, NavmeshSetChangesAskForANewFieldAndOtherKindsDoNot) {
    ASSERT_TRUE(SettleValidity());
    const int64_t computed = ai->GetValidityComputedTime();
    ai->OnNavmeshChanged(1);
    ai->OnNavmeshChanged(2);
    Frame();
    EXPECT_FALSE(ai->IsValidityJobInFlight());
    EXPECT_EQ(ai->GetValidityComputedTime(), computed);
    ai->OnNavmeshChanged(0);
    Frame();
    EXPECT_TRUE(ai->IsValidityJobInFlight());
    // Even while the game time stands still, a change is never lost.
    const int64_t frozen = clock.m_nGameTime;
    ASSERT_TRUE(SettleValidity());
    clock.m_nGameTime = frozen;
    ai->OnNavmeshChanged(0);
    EXPECT_GT(ai->GetValidityChangeTime(), ai->GetValidityComputedTime());
}

TEST_F(AIGridManager, TheHeroWaypointFollowsTheHeroAndStaysWhenNoneIsFound) {
    g_HeroPosition = float4(3.4f, 2.6f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(3, 2));
    EXPECT_FALSE(ai->IsHeroInMappingVolume());
    // Far off the navmesh: the hero keeps its waypoint.
    g_HeroPosition = float4(50.0f, 50.0f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(3, 2));
    // A grid change drops it.
    grids.SetActiveGrid(&grid);
    EXPECT_TRUE(ai->GetHeroWaypoint().IsEmpty());
}

TEST_F(AIGridManager, MappingVolumesMapTheHeroToTheirMappingPosition) {
    const ZEntityType* volumeType = TypeOf("ZAIGridVantorMappingVolume");
    const ZEntityType* spatialType = TypeOf("ZSpatialEntity");
    ZSpatialEntity mapA{SEntityConstructionArgs::ForType(spatialType)};
    ZSpatialEntity mapB{SEntityConstructionArgs::ForType(spatialType)};
    mapA.SetWorldPosition(SVector3{9.5f, 6.5f, 0.0f});
    mapB.SetWorldPosition(SVector3{1.5f, 6.5f, 0.0f});
    ZAIGridVantorMappingVolume empty{SEntityConstructionArgs::ForType(volumeType)};
    ZAIGridVantorMappingVolume first{SEntityConstructionArgs::ForType(volumeType)};
    ZAIGridVantorMappingVolume second{SEntityConstructionArgs::ForType(volumeType)};
    for (ZAIGridVantorMappingVolume* v : {&empty, &first, &second}) {
        v->m_vGlobalSize = SVector3{4, 4, 4};
        v->SetWorldPosition(SVector3{2, 2, 0});
    }
    first.m_rMappingPosition = mapA.GetEntityRef();
    second.m_rMappingPosition = mapB.GetEntityRef();
    EXPECT_EQ(ai->GetMappingVolumeCount(), 0u);
    empty.Start();
    first.Start();
    second.Start();
    EXPECT_EQ(ai->GetMappingVolumeCount(), 3u);
    // The volume without a mapping position is passed over; of the two others the earlier wins.
    g_HeroPosition = float4(2.5f, 1.5f, 0.0f, 1.0f);
    Frame();
    EXPECT_TRUE(ai->IsHeroInMappingVolume());
    EXPECT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(9, 6));
    first.Stop();
    Frame();
    EXPECT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(1, 6));
    // Outside every volume the hero is itself.
    g_HeroPosition = float4(7.5f, 1.5f, 0.0f, 1.0f);
    Frame();
    EXPECT_FALSE(ai->IsHeroInMappingVolume());
    EXPECT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(7, 1));
    // The volume's bounds hold its box; it does not count in its parent's.
    float4 min = float4::Splat(1e38f), max = float4::Splat(-1e38f);
    second.GetChildrenBounds(min, max, 0, 0);
    EXPECT_FLOAT_EQ(max.x, 2.0f);
    EXPECT_FALSE(second.HasSpatialFlags(ZSpatialEntity::FLAG_IN_PARENT_BOUNDS));
    empty.Stop();
    second.Stop();
    EXPECT_EQ(ai->GetMappingVolumeCount(), 0u);
}

TEST_F(AIGridManager, DisableAreasBlockTheWaypointsInTheirVolumesWhileApplied) {
    ASSERT_TRUE(SettleValidity());
    auto box = Box(3, 3, 0, 2.2f, 1.2f, 2.0f);       // waypoints (2..4, 3)... x 1.9 to 4.1
    auto sphere = std::make_unique<ZSphereVolumeEntity>(SEntityConstructionArgs::ForType(TypeOf("ZSphereVolumeEntity")));
    sphere->m_fRadius = 0.8f;
    sphere->SetWorldPosition(SVector3{8.5f, 6.5f, 0.0f});
    auto area = Area({box.get(), sphere.get()}, false);
    area->Start();
    EXPECT_TRUE(area->IsActive());
    EXPECT_FALSE(area->IsApplied()); // not from the start
    const int64_t change = ai->GetValidityChangeTime();
    area->Withdraw(); // never applied: no change
    EXPECT_EQ(ai->GetValidityChangeTime(), change);
    ASSERT_TRUE(area->SignalInputPin(ZDisableGridArea::kApplyPinID));
    EXPECT_TRUE(area->IsApplied());
    EXPECT_EQ(ai->GetDisableAreaCount(), 1u);
    ASSERT_TRUE(SettleValidity());
    EXPECT_EQ(Validity(WaypointAt(2, 3)), 1);
    EXPECT_EQ(Validity(WaypointAt(3, 3)), 1);
    EXPECT_EQ(Validity(WaypointAt(4, 3)), 0); // x 4.5: outside
    EXPECT_EQ(Validity(WaypointAt(1, 3)), 0);
    EXPECT_EQ(Validity(WaypointAt(8, 6)), 1); // inside the sphere although on the navmesh
    EXPECT_EQ(Validity(WaypointAt(9, 6)), 0);
    ASSERT_TRUE(area->SignalInputPin(ZDisableGridArea::kWithdrawPinID));
    EXPECT_EQ(ai->GetDisableAreaCount(), 0u);
    ASSERT_TRUE(SettleValidity());
    EXPECT_EQ(Validity(WaypointAt(2, 3)), 0);
    EXPECT_EQ(Validity(WaypointAt(8, 6)), 0);
    // Pins act only while the area runs; stopping withdraws it.
    area->Stop();
    ASSERT_TRUE(area->SignalInputPin(ZDisableGridArea::kApplyPinID));
    EXPECT_FALSE(area->IsApplied());
}

TEST_F(AIGridManager, ASeventeenthAreaIsAppliedButNotListed) {
    auto box = Box(3, 3, 0, 1, 1, 1);
    std::vector<std::unique_ptr<ZDisableGridArea>> areas;
    for (int i = 0; i < 17; ++i) {
        areas.push_back(Area({box.get()}, true));
        areas.back()->Start();
    }
    EXPECT_TRUE(areas[16]->IsApplied());
    EXPECT_EQ(ai->GetDisableAreaCount(), 16u);
    areas[16]->Stop(); // changes no entry
    EXPECT_EQ(ai->GetDisableAreaCount(), 16u);
    areas[3]->Stop();
    ASSERT_EQ(ai->GetDisableAreaCount(), 15u);
    EXPECT_EQ(ai->GetDisableArea(3).m_pArea, areas[4].get()); // later entries move down
    EXPECT_EQ(ai->GetDisableArea(15).m_pArea, nullptr);
    // An area destroyed while applied takes its entry with it.
    areas[0].reset();
    EXPECT_EQ(ai->GetDisableAreaCount(), 14u);
}

TEST_F(AIGridManager, AChangeDuringAValidityJobStartsTheNextJobOnlyAfterItIsInstalled) {
    Frame();
    ASSERT_TRUE(ai->IsValidityJobInFlight());
    auto box = Box(3, 3, 0, 1, 1, 1);
    auto area = Area({box.get()}, true);
    area->Start(); // applies while the first job runs
    const int64_t change = ai->GetValidityChangeTime();
    EXPECT_GT(change, ai->GetValidityComputedTime());
    // The first job runs to its end and is installed; only the frame after that starts a job for
    // the change.
    for (int i = 0; i < 500 && ai->IsValidityJobInFlight(); ++i) {
        EXPECT_LT(ai->GetValidityComputedTime(), change);
        Frame();
    }
    ASSERT_FALSE(ai->IsValidityJobInFlight());
    ASSERT_NE(grids.GetValidityField(), nullptr);
    EXPECT_EQ(Validity(WaypointAt(3, 3)), 0); // the first job did not know the area
    EXPECT_LT(ai->GetValidityComputedTime(), change);
    Frame();
    EXPECT_TRUE(ai->IsValidityJobInFlight());
    EXPECT_EQ(ai->GetValidityComputedTime(), change);
    ASSERT_TRUE(SettleValidity());
    EXPECT_EQ(Validity(WaypointAt(3, 3)), 1);
}

TEST_F(AIGridManager, ObstacleStampsSurviveValidityJobsAndAreTakenBackOnRemoval) {
    ASSERT_TRUE(SettleValidity());
    // An impassable obstacle over waypoints (5, 4) and (6, 4).
    ZPFObstacleHandle obstacle = Obstacle(6.0f, 4.5f, 0.9f, 0.4f);
    Frame(); // added in the pathfinder's frame; the add event stamps it
    ASSERT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 1);
    EXPECT_EQ(ai->GetStampedObstacleCount(), 1u);
    EXPECT_EQ(Validity(WaypointAt(5, 4)), 1);
    EXPECT_EQ(Validity(WaypointAt(6, 4)), 1);
    EXPECT_EQ(Validity(WaypointAt(7, 4)), 0);

    // A new validity job: its field replaces the installed one only when done, and the obstacle
    // is stamped into it once.
    ZGridByteField* before = grids.GetValidityField();
    ai->OnNavmeshChanged(0);
    Frame();
    ASSERT_TRUE(ai->IsValidityJobInFlight());
    EXPECT_EQ(grids.GetValidityField(), before);
    EXPECT_EQ(Validity(WaypointAt(5, 4)), 1); // untouched while the job runs
    ASSERT_TRUE(SettleValidity());
    EXPECT_NE(grids.GetValidityField(), before);
    EXPECT_EQ(Validity(WaypointAt(5, 4)), 1);
    EXPECT_EQ(Validity(WaypointAt(6, 4)), 1);

    // Removal: the obstacle is no longer valid when its event comes, and still loses its stamp.
    RemovePathfinderObstacle(obstacle);
    Frame();
    EXPECT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 0);
    EXPECT_EQ(ai->GetStampedObstacleCount(), 0u);
    EXPECT_EQ(Validity(WaypointAt(5, 4)), 0);
    EXPECT_EQ(Validity(WaypointAt(6, 4)), 0);
}

TEST_F(AIGridManager, ValidityJobsTestCopiesOfTheVolumes) {
    auto box = Box(3, 3, 0, 1, 1, 1);
    auto area = Area({box.get()}, true);
    area->Start();
    SGridValidityFieldInput request;
    request.TakeAreas(*ai);
    ASSERT_EQ(request.m_nAreaCount, 1u);
    ASSERT_EQ(request.m_aVolumes.Size(), 1u);
    // Moving the volume afterwards does not change the copy.
    box->SetWorldPosition(SVector3{30, 30, 0});
    EXPECT_TRUE(request.m_aVolumes[0].Contains(float4(3.4f, 3.4f, 0.0f, 1.0f)));
    EXPECT_FALSE(request.m_aVolumes[0].Contains(float4(3.6f, 3.0f, 0.0f, 1.0f)));
    // A missing volume entity is skipped.
    area->m_aVolumes.Resize(area->m_aVolumes.Size() + 1);
    request.TakeAreas(*ai);
    EXPECT_EQ(request.m_aVolumes.Size(), 1u);
}
