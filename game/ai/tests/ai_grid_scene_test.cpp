// End to end: a 64 x 64 grid written by tools/aigrid installs as an "AIRG" resource and becomes
// active through a grid choice entity, over a navmesh of 1 m squares installed as a "NAVP"
// resource and added by a pathfinder configuration entity. A hero stand-in walks across and the
// hero waypoint follows it each frame; a disable area blocks its waypoints in the validity field
// and frees them when it is removed; a search from the hero's waypoint runs as a time-sliced grid
// job on the job-queue workers and equals a plain Dijkstra's. The frames run through the game
// loop's frame update registry. The scene's entities are built here from their reflected types
// and placed by hand (no scene-authoring kit is in the tree yet).
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/ai/GameAITypes.h"
#include "game/ai/ZDisableGridArea.h"
#include "game/ai/ZQK5GridManager.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "game/main/gamemodule/HeroPositionProvider.h"
#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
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

class AIGridSceneTest : public aitest::AIGridFrames {
protected:
    void SetUp() override {
        ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2);
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterPathfinderModuleTypes();
        RegisterReasoningGridModuleTypes();
        RegisterGameAIModuleTypes();
        navmeshInstaller.Register(kNavpResourceType);
        gridInstaller.Register(kReasoningGridResourceType);
        pathfinder = new ZPathfinder();
        SetPathfinder(pathfinder);
    }
    void TearDown() override {
        TearDownScene();
        gridInstaller.Unregister();
        navmeshInstaller.Unregister();
        DestroyEntitySlotTable();
        JqShutdown();
    }
    ZResourcePtr Install(const char* path, uint32_t type, const std::vector<uint8_t>& bytes) {
        const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZString::FromCString(path));
        resources.Source().AddResource(id, type, bytes.data(), uint32_t(bytes.size()));
        ZResourcePtr pointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        EXPECT_TRUE(resources.UpdateUntilIdle());
        return pointer;
    }
    static uint16_t WaypointAt(int32_t column, int32_t row) { return uint16_t(row * kSide + column); }

    ZTestResourceSystem resources;
    ZNavpowerNavmeshInstaller navmeshInstaller;
    ZReasoningGridResourceInstaller gridInstaller;
};

} // namespace

TEST_F(AIGridSceneTest, TheHeroWaypointFollowsADisableAreaBlocksAndASlicedSearchMatchesDijkstra) {
    // The level's resources: the grid (a waypoint at each 1 m cell's centre, linked to its eight
    // neighbours) and the navmesh under it.
    aigrid::SRegularGrid description;
    description.columns = kSide;
    description.rows = kSide;
    SReasoningGrid written;
    std::string error;
    ASSERT_TRUE(aigrid::BuildRegularGrid(description, written, error)) << error;
    const TResourcePtr<SReasoningGrid> gridResource =
        Install("assembly:/scenes/field.airg", kReasoningGridResourceType, aigrid::WriteGridImage(written));
    ASSERT_EQ(gridResource.GetState(), RESOURCE_STATE_VALID);
    platform::NavMeshDescription mesh;
    mesh.graphs.push_back(platform::navtest::GridGraph(kSide, kSide, 1.0f));
    const TResourcePtr<ZNavpowerNavmeshHolder> navmeshResource =
        Install("assembly:/scenes/field.navp", kNavpResourceType, platform::WriteNavMeshData(mesh));
    ASSERT_EQ(navmeshResource.GetState(), RESOURCE_STATE_VALID);

    // The scene: the pathfinder configuration and the grid choice, the AI grid manager with the
    // main game module's hero position, and the hero stand-in.
    ZPathfinderConfiguration configuration{SEntityConstructionArgs::ForType(TypeOf(&GetPathfinderConfigurationTypeInfo()))};
    const ZVariantRef navmeshArgument(navmeshResource);
    ASSERT_TRUE(configuration.GetEntityRef().SetProperty(kNavpowerResourceIDPropertyID, &navmeshArgument, false));
    configuration.Init();
    ASSERT_EQ(pathfinder->GetNavmeshCount(), 1);
    ZReasoningGridConfigEntity choice{SEntityConstructionArgs::ForType(TypeOf(&GetReasoningGridConfigTypeInfo()))};
    const ZVariantRef gridArgument(gridResource);
    ASSERT_TRUE(choice.GetEntityRef().SetProperty(kReasoningGridPropertyID, &gridArgument, false));
    ai = new ZQK5GridManager();
    choice.Start();
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    ASSERT_EQ(grid, gridResource.GetRawPointer());
    ASSERT_EQ(grid->m_nNodeCount, uint32_t(kSide * kSide));
    ZSpatialEntity hero{SEntityConstructionArgs::ForType(TypeOf("ZSpatialEntity"))};
    g_pHero = &hero;
    const LocalHeroLookup previousLookup = SetLocalHeroLookup(&LocalHero);
    InstallHeroPositionProvider();

    // The hero walks across the field, a quarter metre a frame; its waypoint is the one of its cell.
    for (int32_t step = 0; step < 4 * (kSide - 1); ++step) {
        const float x = 0.5f + 0.25f * float(step);
        const float y = 20.5f + 0.05f * float(step);
        hero.SetWorldPosition(SVector3{x, y, 0.0f});
        Frame();
        ASSERT_EQ(ai->GetHeroWaypoint().m_nIndex, WaypointAt(int32_t(x), int32_t(y))) << x << ", " << y;
    }
    ASSERT_TRUE(SettleValidity());
    ASSERT_NE(grids.GetValidityField(), nullptr);
    for (uint32_t i = 0; i < grid->m_nNodeCount; ++i) ASSERT_EQ(grids.GetValidityField()->Get(i), 0) << i;

    // A disable area over a 6 m x 4 m block blocks exactly its waypoints.
    ZBoxVolumeEntity volume{SEntityConstructionArgs::ForType(TypeOf("ZBoxVolumeEntity"))};
    volume.m_vGlobalSize = SVector3{6.0f, 4.0f, 2.0f};
    volume.Init();
    volume.SetWorldPosition(SVector3{30.0f, 40.0f, 0.0f});
    ZDisableGridArea area{SEntityConstructionArgs::ForType(TypeOf(&GetDisableGridAreaTypeInfo()))};
    area.m_aVolumes.PushBack(TEntityRef<ITriggerVolume>(volume.GetEntityRef()));
    area.m_bDisabledFromStart = true;
    area.Start();
    ASSERT_TRUE(SettleValidity());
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
    // Removed from the scene, the area frees them.
    area.Stop();
    ASSERT_TRUE(SettleValidity());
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
    int32_t frames = 0;
    while (!search.IsFinished() && frames < 2000) {
        Frame();
        ++frames;
    }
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
    choice.Stop();
    configuration.Stop();
}
