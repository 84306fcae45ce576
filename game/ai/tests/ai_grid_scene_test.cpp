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

#include "game/ai/ZDisableGridArea.h"
#include "game/ai/ZQK5GridManager.h"
#include "game/ai/tests/AIAuthoredSceneSupport.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "game/main/gamemodule/HeroPositionProvider.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"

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

uint16_t WaypointAt(int32_t column, int32_t row) { return uint16_t(row * kSide + column); }

class AIGridAuthoredScene : public aitest::AuthoredAIScene {};

} // namespace

TEST_F(AIGridAuthoredScene, TheHeroWaypointFollowsADisableAreaBlocksAndASlicedSearchMatchesDijkstra) {
    // The level: the grid (a waypoint at each 1 m cell's centre, linked to its eight neighbours)
    // and the navmesh under it, named by the scene's pathfinder configuration and grid choice.
    ZTemplateAuthoring layout;
    const int32_t root = StartLayout(layout, "Field"_zs, kSide, "assembly:/scenes/field");
    const SAuthoredEntityType box = kit.AddNativeEntity("ai/box"_zs, TypeOf<ZBoxVolumeEntity>());
    const SAuthoredEntityType disable = kit.AddNativeEntity("ai/disablearea"_zs, TypeOf<ZDisableGridArea>());
    const int32_t hero = layout.AddSubEntity(spatialType, "Hero"_zs, root);
    const int32_t volume = layout.AddSubEntity(box, "Block"_zs, root);
    layout.SetValue(volume, "m_vGlobalSize", SVector3{6.0f, 4.0f, 2.0f});
    layout.SetValue(volume, "m_mTransform", aitest::Translation(30.0f, 40.0f, 0.0f));
    const int32_t area = layout.AddSubEntity(disable, "NoGo"_zs, root);
    layout.SetReferences(area, "m_aVolumes", {ZTemplateAuthoring::Own(volume)});
    ASSERT_TRUE(SpawnAndStart("assembly:/scenes/aigrid.entity"_zs, layout));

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
