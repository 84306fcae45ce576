// The pathfinder's part in the end of a scene: the frame job finished before the unload, the
// obstacle requests run out with obstacles switched off, and the navmeshes removed by a full
// unload; the module lending these steps to the scene context.
#include "runtime/entity/SceneHooks.h"
#include "runtime/pathfinder/PathfinderSceneHooks.h"
#include "runtime/pathfinder/ZPFObstacleManagerDeprecated.h"
#include "runtime/pathfinder/ZRuntimePathfinderModule.h"
#include "runtime/pathfinder/tests/PathfinderTestFixture.h"

namespace {

class PathfinderScene : public PathfinderTest {
protected:
    ZPFObstacleManagerDeprecated* Obstacles() {
        return static_cast<ZPFObstacleManagerDeprecated*>(pathfinder->GetObstacleManager());
    }
    ZPFObstacleHandle Create(float x, float y) {
        SMatrix m = SMatrix::Identity();
        m.Trans = float4(x, y, 0, 1);
        ZPFObstacleHandle h;
        pathfinder->GetObstacleManager()->CreateObstacle(h, m, float4(1, 1, 1, 0), 15.0f, 0xFFFFFFFF, 2);
        return h;
    }
};

TEST_F(PathfinderScene, TheUnloadWaitsForTheFrameJobInFlight) {
    AddRooms();
    SGameUpdateEvent update;
    update.m_nGameTimeDelta = 1 << 15;
    pathfinder->OnFrameUpdateStart(update);
    ASSERT_TRUE(pathfinder->HasFrameJob());
    RunSceneStep(eSceneStep_FinishPathfinderWork, false); // no hook installed: nothing happens
    EXPECT_TRUE(pathfinder->HasFrameJob());
    FinishPathfinderSceneWork(false);
    EXPECT_FALSE(pathfinder->HasFrameJob());
}

TEST_F(PathfinderScene, TheScenesClearRunsOutTheObstacleRequestsAndAFullUnloadRemovesTheNavmeshes) {
    AddRooms();
    ZPFObstacleHandle placed = Create(5, 5);
    Frame();
    ASSERT_EQ(pathfinder->GetObstacleManager()->GetObstacleCount(), 1);
    // The scene's entities go: their obstacles are removed, and a new one was asked for.
    RemovePathfinderObstacle(placed);
    ZPFObstacleHandle late = Create(15, 5);
    ASSERT_TRUE(Obstacles()->HasPendingObstacles());

    ClearPathfinderForScene(true);
    EXPECT_EQ(Obstacles()->GetRequestCount(), 0u);
    EXPECT_FALSE(Obstacles()->HasPendingObstacles());
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 1u); // the removal and the addition both went through
    EXPECT_TRUE(pathfinder->AreObstaclesEnabled());
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 1); // a restart keeps its navmeshes
    RemovePathfinderObstacle(late);

    ClearPathfinderForScene(false);
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 0u);
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
    EXPECT_FALSE(pathfinder->HasNavmesh());
    EXPECT_EQ(Obstacles()->GetRequestCount(), 0u);
}

TEST(PathfinderModuleScene, TheModuleLendsItsStepsWhileItRuns) {
    ZRuntimePathfinderModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_EQ(GetSceneStepHook(eSceneStep_FinishPathfinderWork), &FinishPathfinderSceneWork);
    EXPECT_EQ(GetSceneStepHook(eSceneStep_ClearPathfinder), &ClearPathfinderForScene);
    module.Shutdown();
    EXPECT_EQ(GetSceneStepHook(eSceneStep_FinishPathfinderWork), nullptr);
    EXPECT_EQ(GetSceneStepHook(eSceneStep_ClearPathfinder), nullptr);
}

} // namespace
