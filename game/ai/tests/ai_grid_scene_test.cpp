// End to end, on a scene written by the scene-authoring kit: a 64 x 64 grid written by tools/aigrid
// (an "AIRG" resource) and a navmesh of 1 m squares under it (a "NAVP" resource) are named by the
// scene's grid choice and pathfinder configuration; the scene also holds a hero stand-in and a
// disable area over a box volume. Spawned through the entity manager, the grid becomes active. The
// hero walks across and the hero waypoint follows it each frame; the disable area, applied by its
// pin, blocks its waypoints in the validity field and frees them when withdrawn; a search from the
// hero's waypoint runs as a time-sliced grid job on the job-queue workers and equals a plain
// Dijkstra's. The frames run through the game loop's frame update registry.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/GameAITypes.h"
#include "game/ai/ZDisableGridArea.h"
#include "game/ai/ZQK5GridManager.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "game/main/gamemodule/HeroPositionProvider.h"
#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZNavpowerNavmeshInstaller.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/pathfinder/ZPathfinderConfiguration.h"
#include "runtime/reasoninggrid/ReasoningGridTypes.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"
#include "runtime/reasoninggrid/ZReasoningGridResourceInstaller.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/aigrid/AIGridBuilder.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace {

constexpr int32_t kSide = 64;

// A Dijkstra search from a waypoint over the grid's links and edge costs, 100 waypoints a call,
// into a field of path costs (-1 unreached).
class ZTestPathCostJob final : public ZGridJob {
public:
    ZTestPathCostJob(const ZGridNodeRef& start, const ZGridEdgeCostMap* links) : m_Start(start), m_pLinks(links) {}
    ~ZTestPathCostJob() override { AssignGridField(m_pField, static_cast<ZGridFloatField*>(nullptr)); }

    bool Execute(SGridSearchState& state, bool firstCall) override {
        ++m_nSlices;
        if (firstCall) {
            m_pField = NewObject<ZGridFloatField>(-1.0f);
            state.InitFromNode(m_Start);
        }
        for (int32_t i = 0; i < 100 && !state.IsHeapEmpty(); ++i) state.Expand(true, 1.0f, m_pLinks);
        if (!state.IsHeapEmpty()) return false;
        for (uint32_t i = 0; i < m_pField->Size(); ++i) m_pField->m_field[i] = state.GetCost(i);
        return true;
    }
    void* GetResult() override { return &m_pField; }

    ZGridNodeRef m_Start;
    const ZGridEdgeCostMap* m_pLinks;
    ZGridFloatField* m_pField = nullptr; // counted
    int32_t m_nSlices = 0;
};

ZSpatialEntity* g_pHero = nullptr;
TEntityRef<ZSpatialEntity> LocalHero() {
    return g_pHero != nullptr ? TEntityRef<ZSpatialEntity>(g_pHero->GetEntityRef()) : TEntityRef<ZSpatialEntity>();
}

SMatrix43 Translation(float x, float y, float z) { return SMatrix43{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}}; }

uint16_t WaypointAt(int32_t column, int32_t row) { return uint16_t(row * kSide + column); }

class AIGridAuthoredScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2);
        RegisterPathfinderModuleTypes();
        RegisterReasoningGridModuleTypes();
        RegisterGameAIModuleTypes();
        navmeshInstaller.Register(kNavpResourceType, &world.Resources().Manager());
        gridInstaller.Register(kReasoningGridResourceType, &world.Resources().Manager());
        pathfinder = new ZPathfinder();
        SetPathfinder(pathfinder);
        ai = new ZQK5GridManager();
    }
    void TearDown() override {
        if (!scene.IsEmpty()) {
            GetEntityBlueprintFactory(scene)->SetEntityStarted(scene, false, nullptr); // the scene's stop pass
            world.Delete(scene);
        }
        world.ReleaseHeldResources();
        EXPECT_TRUE(world.Resources().UpdateUntilIdle());
        delete ai;
        grids.SetActiveGrid(nullptr);
        delete pathfinder;
        SetPathfinder(nullptr);
        gridInstaller.Unregister();
        navmeshInstaller.Unregister();
        JqShutdown();
    }
    ZEntityRef Sub(int32_t index) const { return GetEntityBlueprintFactory(scene)->GetSubEntity(scene, index); }

    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    ZNavpowerNavmeshInstaller navmeshInstaller;
    ZReasoningGridResourceInstaller gridInstaller;
    ZGridManager grids;
    ZPathfinder* pathfinder = nullptr;
    ZQK5GridManager* ai = nullptr;
    ZEntityRef scene;
};

} // namespace

TEST_F(AIGridAuthoredScene, TheHeroWaypointFollowsADisableAreaBlocksAndASlicedSearchMatchesDijkstra) {
    // The level's resources: the grid (a waypoint at each 1 m cell's centre, linked to its eight
    // neighbours) and the navmesh under it.
    aigrid::SRegularGrid description;
    description.columns = kSide;
    description.rows = kSide;
    SReasoningGrid written;
    std::string error;
    ASSERT_TRUE(aigrid::BuildRegularGrid(description, written, error)) << error;
    const std::vector<uint8_t> gridBytes = aigrid::WriteGridImage(written);
    platform::NavMeshDescription mesh;
    mesh.graphs.push_back(platform::navtest::GridGraph(kSide, kSide, 1.0f));
    const std::vector<uint8_t> navmeshBytes = platform::WriteNavMeshData(mesh);
    TArray<uint8_t> bytes;
    bytes.AssignRange(gridBytes.data(), uint32_t(gridBytes.size()));
    const ZRuntimeResourceID gridId = kit.AddResource("assembly:/scenes/field.airg"_zs, kReasoningGridResourceType, bytes, {}).m_ID;
    bytes.AssignRange(navmeshBytes.data(), uint32_t(navmeshBytes.size()));
    const ZRuntimeResourceID navmeshId = kit.AddResource("assembly:/scenes/field.navp"_zs, kNavpResourceType, bytes, {}).m_ID;

    // The scene.
    const SAuthoredEntityType spatial = kit.AddNativeEntity("ai/spatial"_zs, TypeOf<ZSpatialEntity>());
    const SAuthoredEntityType pathfinding = kit.AddNativeEntity("ai/pathfinderconfiguration"_zs, TypeOf<ZPathfinderConfiguration>());
    const SAuthoredEntityType gridChoice = kit.AddNativeEntity("ai/gridchoice"_zs, TypeOf<ZReasoningGridConfigEntity>());
    const SAuthoredEntityType box = kit.AddNativeEntity("ai/box"_zs, TypeOf<ZBoxVolumeEntity>());
    const SAuthoredEntityType disable = kit.AddNativeEntity("ai/disablearea"_zs, TypeOf<ZDisableGridArea>());
    ZTemplateAuthoring layout;
    const int32_t root = layout.AddSubEntity(spatial, "Field"_zs);
    const int32_t configuration = layout.AddSubEntity(pathfinding, "Navmesh"_zs, root);
    layout.SetResourceId(configuration, "m_NavpowerResourceID", navmeshId);
    const int32_t choice = layout.AddSubEntity(gridChoice, "Grid"_zs, root);
    layout.SetResourceId(choice, "m_pGrid", gridId);
    const int32_t hero = layout.AddSubEntity(spatial, "Hero"_zs, root);
    const int32_t volume = layout.AddSubEntity(box, "Block"_zs, root);
    layout.SetValue(volume, "m_vGlobalSize", SVector3{6.0f, 4.0f, 2.0f});
    layout.SetValue(volume, "m_mTransform", Translation(30.0f, 40.0f, 0.0f));
    const int32_t area = layout.AddSubEntity(disable, "NoGo"_zs, root);
    layout.SetReferences(area, "m_aVolumes", {ZTemplateAuthoring::Own(volume)});
    const SAuthoredEntityType authored = kit.AddScene("assembly:/scenes/aigrid.entity"_zs, layout);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
    world.Install(kit);
    scene = world.Spawn(authored.m_Type);
    ASSERT_FALSE(scene.IsEmpty());
    GetEntityBlueprintFactory(scene)->SetEntityStarted(scene, true, nullptr); // the scene's start pass

    // Spawned and started: the navmesh is in the pathfinder and the grid is active.
    ASSERT_EQ(pathfinder->GetNavmeshCount(), 1);
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_nNodeCount, uint32_t(kSide * kSide));
    ASSERT_NE(ai->GetOccupancyField(), nullptr);

    // The main game module's hero position, from the hero stand-in.
    g_pHero = Sub(hero).QueryInterface<ZSpatialEntity>();
    ASSERT_NE(g_pHero, nullptr);
    const LocalHeroLookup previousLookup = SetLocalHeroLookup(&LocalHero);
    InstallHeroPositionProvider();

    // The hero walks across the field, a quarter metre a frame; its waypoint is the one of its cell.
    for (int32_t step = 0; step < 4 * (kSide - 1); ++step) {
        const float x = 0.5f + 0.25f * float(step);
        const float y = 20.5f + 0.05f * float(step);
        g_pHero->SetWorldPosition(SVector3{x, y, 0.0f});
        aitest::RunGameFrame();
        ASSERT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(int32_t(x), int32_t(y))) << x << ", " << y;
    }
    ASSERT_TRUE(aitest::SettleValidity(*ai));
    ASSERT_NE(grids.GetValidityField(), nullptr);
    for (uint32_t i = 0; i < grid->m_nNodeCount; ++i) ASSERT_EQ(grids.GetValidityField()->Get(i), 0) << i;

    // The disable area, applied by its pin, blocks exactly the waypoints of its 6 m x 4 m box.
    const ZEntityRef noGo = Sub(area);
    ASSERT_TRUE(noGo.SignalInputPin(ZDisableGridArea::kApplyPinID, nullptr));
    ASSERT_TRUE(aitest::SettleValidity(*ai));
    uint32_t blocked = 0;
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t column = 0; column < kSide; ++column) {
            const bool inside = column >= 27 && column < 33 && row >= 38 && row < 42;
            const uint8_t value = grids.GetValidityField()->Get(WaypointAt(column, row));
            ASSERT_EQ(value, inside ? 1 : 0) << column << ", " << row;
            blocked += value;
        }
    }
    EXPECT_EQ(blocked, 24u);
    EXPECT_TRUE(GridIsNodeBlocked(ZGridNodeRef::Of(*grid, WaypointAt(30, 40))));
    // Withdrawn, it frees them.
    ASSERT_TRUE(noGo.SignalInputPin(ZDisableGridArea::kWithdrawPinID, nullptr));
    ASSERT_TRUE(aitest::SettleValidity(*ai));
    for (uint32_t i = 0; i < grid->m_nNodeCount; ++i) ASSERT_EQ(grids.GetValidityField()->Get(i), 0) << i;

    // A search from the hero's waypoint, with extra costs on some links, as a grid job.
    ZGridEdgeCostMap& links = grids.GetEdgeCosts();
    for (int32_t row = 10; row < 50; ++row) {
        links.Insert(uint32_t(WaypointAt(40, row)) * 65536u + WaypointAt(41, row), 25.0f);
        links.Insert(uint32_t(WaypointAt(41, row)) * 65536u + WaypointAt(40, row), 25.0f);
    }
    const ZGridNodeRef start = ai->GetHeroWaypoint();
    ASSERT_FALSE(start.IsEmpty());
    ZGridJobHandle search = grids.SubmitJob<ZTestPathCostJob>(start, &links);
    ASSERT_FALSE(search.IsEmpty());
    for (int32_t frames = 0; frames < 2000 && !search.IsFinished(); ++frames) aitest::RunGameFrame();
    ASSERT_TRUE(search.IsFinished());
    auto* job = static_cast<ZTestPathCostJob*>(search.GetJob());
    EXPECT_GE(job->m_nSlices, int32_t(kSide * kSide / 100)); // 100 waypoints a slice
    const ZGridFloatField* costs = *static_cast<ZGridFloatField**>(search.GetResult());
    ASSERT_NE(costs, nullptr);
    const std::vector<float> expected = gridtest::ReferenceCosts(*grid, start.m_nIndex, &links);
    ASSERT_EQ(costs->Size(), expected.size());
    for (uint32_t i = 0; i < costs->Size(); ++i) ASSERT_NEAR(costs->m_field[i], expected[i], 1e-3f) << i;
    search.Reset();

    SetLocalHeroLookup(previousLookup);
    g_pHero = nullptr;

    // The scene's stop pass ends the grid's activity and takes the navmesh out.
    GetEntityBlueprintFactory(scene)->SetEntityStarted(scene, false, nullptr);
    EXPECT_EQ(GetActiveReasoningGrid(), nullptr);
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 0);
    world.Delete(scene);
}
