// End to end: a two-room scene baked by the navmesh baker, installed as a NAVP resource, added by
// a pathfinder configuration entity; a path across is found and smoothed off the walls; an
// obstacle entity in the door invalidates it by the next frame and a new request fails. The frames
// run through the game loop manager's frame update registry. The scene's entities are built here
// from their reflected types, as the native blueprint factory builds them, and placed by hand (the
// scene resources that would do it come later).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "runtime/core/config/Crc32.h"

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZPathModifierPushCorners.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/pathfinder/ZPFObstacleEntity.h"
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
        ASSERT_TRUE(BuildNativeEntityType(&GetPathfinderConfigurationTypeInfo(), nullptr, configurationType));
        ASSERT_TRUE(BuildNativeEntityType(&GetPathfinderObstacleTypeInfo(), nullptr, obstacleType));
    }
    void TearDown() override {
        configurationType.Reset();
        obstacleType.Reset();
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
    SNativeEntityType configurationType, obstacleType;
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
    ZPathfinderConfiguration configuration{SEntityConstructionArgs::ForType(configurationType.m_pType)};
    const ZVariantRef resourceArgument(navmesh);
    ASSERT_TRUE(configuration.GetEntityRef().SetProperty(kNavpowerResourceIDPropertyID, &resourceArgument, false));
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

    // An obstacle entity in the door: a 1.2 m × 2.4 m × 2 m box standing on the floor.
    ZPFObstacleEntity obstacle{SEntityConstructionArgs::ForType(obstacleType.m_pType)};
    const SVector3 size{1.2f, 2.4f, 2.0f};
    const float penalty = 15.0f;
    const uint32_t flags = 0xFFFFFFFF;
    const bool enabled = true;
    const ZEntityRef ref = obstacle.GetEntityRef();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, ZVariantRef>>{
             {"m_vGlobalSize", ZVariantRef(size)},
             {"m_fPenaltyMultiplier", ZVariantRef(penalty)},
             {"m_nObstacleBlockageFlags", ZVariantRef(flags)},
             {"m_bEnabled", ZVariantRef(enabled)}}) {
        ASSERT_TRUE(ref.SetProperty(Crc32Of(name), &value, false)) << name;
    }
    obstacle.Init();
    obstacle.SetWorldPosition(SVector3{10.5f, 5.0f, 1.0f});
    obstacle.Start();
    ASSERT_TRUE(obstacle.GetObstacle().IsValid());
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
    ASSERT_TRUE(obstacle.SignalInputPin(Crc32Of("Disable")));
    Frame();
    EXPECT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 0);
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
