// End to end: a two-room scene baked by the navmesh baker, installed as a NAVP resource, added by
// a pathfinder configuration entity; a path across is found and smoothed off the walls; an
// obstacle in the door invalidates it by the next frame and a new request fails. The frames run
// through the game loop manager's frame update registry. The scene's entities are built directly
// here (no scene resources yet).
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZPathModifierPushCorners.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/navmesh/NavmeshBaker.h"

#include <recastnavigation/DetourNavMesh.h>

namespace {

float DistanceToSegment2D(const SPFLocation& p, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::fmax(0.0f, std::fmin(1.0f, ((p.x - ax) * dx + (p.y - ay) * dy) / (dx * dx + dy * dy)));
    return std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy));
}

class NavmeshScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterPathfinderModuleTypes();
        installer.Register(kNavpResourceType);
        pathfinder = new ZPathfinder(); // registers its frame updates with the loop's registry
        SetPathfinder(pathfinder);
        record = ZEntityType::New();
    }
    void TearDown() override {
        ZEntityType::Delete(record);
        delete pathfinder;
        installer.Unregister();
        DestroyEntitySlotTable();
    }
    void Frame() {
        SGameUpdateEvent update;
        update.m_nGameTimeDelta = 1 << 15;
        update.m_nGameTime = (frames += update.m_nGameTimeDelta);
        loop.GetFrameUpdateRegistry()->RunUpdates(update, ePlayMode_Playing);
    }

    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZGameModeManager modes;
    ZGameLoopManager loop;
    ZTestResourceSystem resources;
    ZNavpowerNavmeshInstaller installer;
    ZPathfinder* pathfinder = nullptr;
    ZEntityType* record = nullptr;
    int64_t frames = 0;
};

} // namespace

TEST_F(NavmeshScene, APathThroughTheDoorIsSmoothedAndAnObstacleInTheDoorEndsIt) {
    // Bake and install the scene's navmesh.
    navbake::Result baked;
    std::string error;
    ASSERT_TRUE(navbake::Bake(navbake::TwoRooms(), navbake::Settings{}, false, baked, error)) << error;
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/scenes/tworooms.navp"_zs);
    resources.Source().AddResource(id, kNavpResourceType, baked.navp.data(), uint32_t(baked.navp.size()));
    TResourcePtr<ZNavpowerNavmeshHolder> navmesh = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
    ASSERT_TRUE(resources.UpdateUntilIdle());
    ASSERT_EQ(navmesh.GetState(), RESOURCE_STATE_VALID);

    // The configuration entity adds it.
    ZPathfinderConfiguration configuration{SEntityConstructionArgs::ForType(record)};
    configuration.m_NavpowerResourceID = navmesh;
    configuration.Init();
    ASSERT_EQ(pathfinder->GetNavmeshCount(), 1);

    // A path across, requested, finished by the next frame and smoothed.
    SPFLocation start, goal;
    ASSERT_TRUE(PathfinderProjectLocation(SVector3{2.0f, 8.0f, 0.0f}, start, 2.0f));
    ASSERT_TRUE(PathfinderProjectLocation(SVector3{19.0f, 8.0f, 0.0f}, goal, 2.0f));
    ZPathModifierPushCorners smoothing;
    ZPFPathRequest* request = PathfinderRequestPath(pathfinder, start, goal, 0xFFFFFFFF, true, &smoothing);
    ASSERT_FALSE(request->IsDone());
    Frame();
    ASSERT_TRUE(request->IsDone());
    ZPFPath* path = request->GetResult();
    ASSERT_NE(path, nullptr);
    path->AddRef();
    request->Release();
    ASSERT_GE(path->m_aPoints.Size(), 3u);
    EXPECT_NEAR(path->m_aPoints[0].x, 2.0f, 1e-3f);
    EXPECT_NEAR(path->m_aPoints.Back().x, 19.0f, 1e-3f);
    // Through the door, with every inner point pushed off the door's wall ends: the baked mesh
    // keeps 0.3 m from the walls; the smoothed corners keep more than that.
    bool inDoor = false;
    for (uint32_t i = 1; i + 1 < path->m_aPoints.Size(); ++i) {
        const SPFLocation& p = path->m_aPoints[i];
        EXPECT_TRUE(p.m_bOnMesh);
        EXPECT_GT(DistanceToSegment2D(p, 10.0f, 6.0f, 11.0f, 6.0f), 0.45f) << i;
        EXPECT_GT(DistanceToSegment2D(p, 10.0f, 4.0f, 11.0f, 4.0f), 0.45f) << i;
        inDoor = inDoor || (p.x >= 9.5f && p.x <= 11.5f && p.y > 4.0f && p.y < 6.0f);
    }
    EXPECT_TRUE(inDoor);
    // Its corridor is tracked.
    ZPFPath* found = PathfinderFindPath(pathfinder, start, goal, 0.0f, true);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->m_aCorridor.IsEmpty());

    // An obstacle in the door (as an obstacle entity makes it: its bounds' half extents, its
    // world matrix, penalty 15, all blockage flags).
    ZPFObstacleHandle obstacle;
    SMatrix door = SMatrix::Identity();
    door.Trans = float4(10.5f, 5.0f, 1.0f, 1.0f);
    pathfinder->GetObstacleManager()->CreateObstacle(obstacle, door, float4(0.6f, 1.2f, 1.0f, 0.0f), 15.0f, 0xFFFFFFFF, 2);
    Frame(); // added; the kit applies it
    EXPECT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 1);
    EXPECT_FALSE(found->m_bInvalidated);
    Frame(); // the tracked paths are checked
    EXPECT_TRUE(found->m_bInvalidated);
    ZPFPathRequest* again = PathfinderRequestPath(pathfinder, start, goal, 0xFFFFFFFF, true, nullptr);
    Frame();
    ASSERT_TRUE(again->IsDone());
    EXPECT_EQ(again->GetResult(), nullptr);
    again->Release();

    found->Release();
    path->Release();
    smoothing.Reset();
    RemovePathfinderObstacle(obstacle);
    Frame();
    configuration.Stop();
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
}

TEST(NavmeshBaker, BakesTheScenesIntoValidNavp) {
    navbake::Result rooms;
    std::string error;
    ASSERT_TRUE(navbake::Bake(navbake::TwoRooms(), navbake::Settings{}, true, rooms, error)) << error;
    EXPECT_TRUE(platform::ReadNavMeshData(rooms.navp.data(), rooms.navp.size(), nullptr, &error)) << error;
    ASSERT_NE(rooms.detour, nullptr);
    dtFreeNavMesh(rooms.detour);
    // One component: the door joins the rooms.
    ASSERT_TRUE(platform::NavSystem::Start(platform::NavStartParameters{}));
    platform::NavSystem* kit = platform::NavSystem::Get();
    kit->CreateDefaultWorldSpace();
    const float identity[4] = {1, 0, 0, 0};
    platform::NavMeshSpace* space = kit->AddNavMesh(rooms.navp.data(), rooms.navp.size(), {0, 0, 0}, identity);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->graphs[0]->componentCount, 1u);
    platform::NavSystem::Destroy();
}
