// End to end, on a scene written by the scene-authoring kit: a 32 x 32 grid written by tools/aigrid
// and a navmesh under it, three NPC stand-ins, a threat stand-in and three cover planes in a row
// between them. Spawned and started, the grid is active and the frames run through the game loop's
// frame update registry (the AI grid manager lets the grid job scheduler run its pass on two
// job-queue workers each frame).
//  - A behaviour fiber of the first NPC waits 0.5 s of game time, then runs a node query (a
//    distance field from the threat in an ideal band, and one from the NPC preferring near
//    waypoints) through the scheduler, and moves its NPC to the chosen waypoint.
//  - A second behaviour fiber, suspended in its wait loop, is cancelled and runs to its end, and a
//    third is destroyed while suspended: the objects on both stacks are destroyed.
//  - A tactical-position job spreads the three NPCs over the cover planes against the threat, and
//    they move there.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "game/ai/ZFiber.h"
#include "game/ai/ZGridDistanceFieldJobs.h"
#include "game/ai/ZGridFieldGenerator.h"
#include "game/ai/ZGridNodeQuery.h"
#include "game/ai/ZGridTacticalPositionJob.h"
#include "game/ai/tests/AIAuthoredSceneSupport.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "game/markup/ZCoverPlane.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"

namespace {

constexpr int32_t kSide = 32;
constexpr float kThreatX = 16.5f, kThreatY = 1.5f;

using DistanceFieldGenerator = ZGridFieldGenerator<ZGridCalculateDistanceFieldJob, SCalculateGridDistanceFieldInput>;

ZGameTime Now() { return ZGameTime{ZGameTimeManager::GetInstance()->m_nGameTime}; }

float4 HeroFarAway() { return float4(30.5f, 30.5f, 0.0f, 1.0f); }

// The first fiber's body: wait, choose by a node query, move there.
struct SChooseAndMove {
    ZSpatialEntity* m_pNPC = nullptr;
    ZGridNodeRef m_ThreatWaypoint;
    ZGameTime m_Started;
    ZGameTime m_QueryAt;
    ZGridNodeRef m_Chosen;
    int32_t m_nQueryUpdates = 0;
    bool m_bDone = false;

    static void Run(void* argument) {
        auto* self = static_cast<SChooseAndMove*>(argument);
        self->m_Started = Now();
        ZFiber::Wait(Now(), 0.5f);
        if (ZFiber::IsCancelling()) return;
        self->m_QueryAt = Now();
        const ZGridNodeRef own = GridFindNearestWaypoint(self->m_pNPC->GetWorldPosition());
        SCalculateGridDistanceFieldInput fromThreat;
        fromThreat.m_Start = self->m_ThreatWaypoint;
        SCalculateGridDistanceFieldInput fromSelf;
        fromSelf.m_Start = own;
        SGridNodeQueryTerm* band = SGridNodeQueryTerm::Create(NewObject<DistanceFieldGenerator>(fromThreat),
                                                              NewObject<ZGridNodeUtilityIdealRange>(12.0f, 14.0f, 5.0f, 30.0f, false), 1.0f);
        SGridNodeQueryTerm* near = SGridNodeQueryTerm::Create(NewObject<DistanceFieldGenerator>(fromSelf),
                                                              NewObject<ZGridNodeUtilityNormalisedValue>(0.0f, 40.0f, false, true), 0.2f);
        ZGridNodeQueryRef query(NewObject<ZGridNodeQuery>(own, 20.0f, band));
        query->AddTerm(band);
        query->AddTerm(near);
        while (!query->IsFinished() && !ZFiber::IsCancelling()) {
            query->Update();
            ++self->m_nQueryUpdates;
            ZFiber::Wait(Now(), 0.0f); // the next frame
        }
        self->m_Chosen = query->GetResultNode();
        if (!self->m_Chosen.IsEmpty()) {
            const float4 p = self->m_Chosen.m_pNode->vPos;
            self->m_pNPC->SetWorldPosition(SVector3{p.x, p.y, p.z});
        }
        self->m_bDone = true;
    }
};

// An object on a fiber's stack that counts its destruction.
struct SStackObject {
    int32_t* m_pDestroyed;
    ~SStackObject() { ++*m_pDestroyed; }
};

// The other fibers' body: keeps an object on its stack and waits a second at a time until
// cancelled.
struct SLoiter {
    int32_t m_nDestroyed = 0;
    int32_t m_nRounds = 0;
    bool m_bLeft = false;

    static void Run(void* argument) {
        auto* self = static_cast<SLoiter*>(argument);
        SStackObject held{&self->m_nDestroyed};
        std::vector<int32_t> owned(64, 1);
        while (!ZFiber::IsCancelling()) {
            ++self->m_nRounds;
            ZFiber::Wait(Now(), 1.0f);
        }
        self->m_bLeft = owned.size() == 64;
    }
};

class AIBehaviourScene : public aitest::AuthoredAIScene {
protected:
    void SetUp() override {
        aitest::AuthoredAIScene::SetUp();
        ai->SetHeroPositionProvider(HeroPositionProvider(&HeroFarAway));
    }
    ZSpatialEntity* Spatial(int32_t index) const { return Sub(index).QueryInterface<ZSpatialEntity>(); }
};

} // namespace

TEST_F(AIBehaviourScene, FibersQueryAndMoveNPCsAndATacticalJobSpreadsThemOverCover) {
    // The scene: three NPCs to the north, three cover planes in a row across the middle (their
    // normals face north), the threat to the south.
    ZTemplateAuthoring layout;
    const int32_t root = StartLayout(layout, "Courtyard"_zs, kSide, "assembly:/scenes/cover");
    const SAuthoredEntityType coverPlane = kit.AddNativeEntity("markup/coverplane"_zs, TypeOf<ZCoverPlane>());
    const ZString guardNames[3] = {"Guard0"_zs, "Guard1"_zs, "Guard2"_zs};
    const ZString coverNames[3] = {"Cover0"_zs, "Cover1"_zs, "Cover2"_zs};
    const float npcX[3] = {5.5f, 16.5f, 27.5f};
    int32_t npcs[3];
    for (int32_t i = 0; i < 3; ++i) {
        npcs[i] = layout.AddSubEntity(spatialType, guardNames[i], root);
        layout.SetValue(npcs[i], "m_mTransform", aitest::Translation(npcX[i], 28.5f, 0.0f));
    }
    const int32_t threat = layout.AddSubEntity(spatialType, "Threat"_zs, root);
    layout.SetValue(threat, "m_mTransform", aitest::Translation(kThreatX, kThreatY, 0.0f));
    const float planeX[3] = {8.0f, 16.0f, 24.0f};
    int32_t planes[3];
    for (int32_t i = 0; i < 3; ++i) {
        planes[i] = layout.AddSubEntity(coverPlane, coverNames[i], root);
        layout.SetValue(planes[i], "m_mTransform", aitest::Translation(planeX[i], 12.0f, 0.0f));
        layout.SetValue(planes[i], "m_fCoverLength", 4.0f);
        layout.SetValue(planes[i], "m_bNPCShootOverCover", true);
    }
    ASSERT_TRUE(SpawnAndStart("assembly:/scenes/aibehaviour.entity"_zs, layout));
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(aitest::SettleValidity(*ai));

    ZSpatialEntity* npc[3] = {Spatial(npcs[0]), Spatial(npcs[1]), Spatial(npcs[2])};
    const float4 threatPosition = Spatial(threat)->GetWorldPosition();
    const ZGridNodeRef threatWaypoint = GridFindNearestWaypoint(threatPosition);
    ASSERT_FALSE(threatWaypoint.IsEmpty());

    // ---- behaviour fibers ----
    SChooseAndMove chooser;
    chooser.m_pNPC = npc[0];
    chooser.m_ThreatWaypoint = threatWaypoint;
    SLoiter cancelled, destroyed;
    ZFiber choosing(&SChooseAndMove::Run, &chooser);
    ZFiber loitering(&SLoiter::Run, &cancelled);
    auto* abandoned = new ZFiber(&SLoiter::Run, &destroyed);
    const float4 before = npc[0]->GetWorldPosition();
    for (int32_t frame = 0; frame < 600 && !chooser.m_bDone; ++frame) {
        aitest::RunGameFrame();
        choosing.Resume(Now());
        loitering.Resume(Now());
        abandoned->Resume(Now());
        if (!chooser.m_bDone && Now().m_nTicks - chooser.m_Started.m_nTicks < ZGameTime::kTicksPerSecond / 2) {
            ASSERT_EQ(chooser.m_QueryAt.m_nTicks, 0) << "the query started before half a second had passed";
        }
    }
    ASSERT_TRUE(chooser.m_bDone);
    EXPECT_EQ(choosing.GetState(), ZFiber::STATE_FINISHED);
    EXPECT_EQ(chooser.m_QueryAt.m_nTicks - chooser.m_Started.m_nTicks, ZGameTime::kTicksPerSecond / 2);
    EXPECT_GE(chooser.m_nQueryUpdates, 2); // two terms, then the job
    ASSERT_FALSE(chooser.m_Chosen.IsEmpty());
    // The chosen waypoint lies in the ideal band from the threat, within the search radius, and
    // the NPC stands on it.
    const std::vector<float> fromThreat = gridtest::ReferenceCosts(*grid, threatWaypoint.m_nIndex, nullptr);
    EXPECT_GE(fromThreat[chooser.m_Chosen.m_nIndex], 12.0f - 1e-3f);
    EXPECT_LE(fromThreat[chooser.m_Chosen.m_nIndex], 14.0f + 1e-3f);
    const float4 after = npc[0]->GetWorldPosition();
    EXPECT_FLOAT_EQ(after.x, chooser.m_Chosen.m_pNode->vPos.x);
    EXPECT_FLOAT_EQ(after.y, chooser.m_Chosen.m_pNode->vPos.y);
    EXPECT_NE(after.y, before.y);

    // The loitering fibers are suspended in their waits: one is cancelled, the other destroyed.
    EXPECT_EQ(loitering.GetState(), ZFiber::STATE_RUNNING);
    EXPECT_GE(cancelled.m_nRounds, 1);
    loitering.Cancel(Now());
    EXPECT_EQ(loitering.GetState(), ZFiber::STATE_FINISHED);
    EXPECT_TRUE(cancelled.m_bLeft);
    EXPECT_EQ(cancelled.m_nDestroyed, 1);
    EXPECT_EQ(destroyed.m_nDestroyed, 0);
    delete abandoned;
    EXPECT_EQ(destroyed.m_nDestroyed, 1);
    EXPECT_TRUE(destroyed.m_bLeft);

    // ---- the tactical positions ----
    // The combat service's cover table: each plane is listed at the waypoints within a metre of
    // its cover point against the threat.
    std::vector<SGridNodeCoverList> covers(grid->m_nNodeCount);
    ZCoverPlane* cover[3];
    for (int32_t i = 0; i < 3; ++i) {
        cover[i] = Sub(planes[i]).QueryInterface<ZCoverPlane>();
        ASSERT_NE(cover[i], nullptr);
        ASSERT_TRUE(cover[i]->ProvidesCoverFrom(threatPosition)) << i;
        const float4 point = cover[i]->GetCoverPoint(threatPosition);
        for (uint32_t w = 0; w < grid->m_nNodeCount; ++w) {
            const float4 d = grid->m_WaypointList[w].vPos - point;
            if (d.x * d.x + d.y * d.y > 1.0f) continue;
            SGridNodeCoverList& list = covers[w];
            list.m_aCovers[list.m_nCount++] = Sub(planes[i]);
        }
    }
    SFindBestTacticalPositionInput request;
    request.m_Start = GridFindNearestWaypoint(npc[1]->GetWorldPosition());
    request.m_vThreat = threatPosition;
    request.m_fMaxDistance = 40.0f;
    request.m_fOccupancyRadius = 3.0f;
    request.m_fFreeBonus = 1.0f;
    request.m_pCoverLists = covers.data();
    request.m_nCoverListCount = uint32_t(covers.size());
    request.m_aCoverScores[0] = 10.0f;
    for (int32_t i = 0; i < 3; ++i) {
        request.m_aRequesters[i].m_Current = GridFindNearestWaypoint(npc[i]->GetWorldPosition());
        ASSERT_FALSE(request.m_aRequesters[i].m_Current.IsEmpty());
    }
    request.m_nRequesterCount = 3;
    const ZGridJobHandle tactical = StartGridBestTacticalPositionJob(request);
    ASSERT_FALSE(tactical.IsEmpty());
    for (int32_t frame = 0; frame < 2000 && !tactical.IsFinished(); ++frame) aitest::RunGameFrame();
    ASSERT_TRUE(tactical.IsFinished());
    const auto& assignments = *static_cast<TArray<SGridTacticalAssignment>*>(tactical.GetResult());
    ASSERT_EQ(assignments.Size(), 3u);
    bool planeUsed[3] = {false, false, false};
    for (uint32_t i = 0; i < 3; ++i) {
        const ZGridNodeRef& spot = assignments[i].m_Waypoint;
        ASSERT_FALSE(spot.IsEmpty()) << i;
        // Behind a plane that shields it from the threat, each NPC at a plane of its own.
        ASSERT_EQ(covers[spot.m_nIndex].m_nCount, 1u) << i;
        const ZCoverPlane* plane = covers[spot.m_nIndex].m_aCovers[0].GetRawPointer();
        ASSERT_TRUE(plane->ProvidesCoverFrom(threatPosition));
        for (int32_t p = 0; p < 3; ++p) {
            if (plane != cover[p]) continue;
            EXPECT_FALSE(planeUsed[p]) << "two NPCs at one plane";
            planeUsed[p] = true;
        }
        npc[i]->SetWorldPosition(SVector3{spot.m_pNode->vPos.x, spot.m_pNode->vPos.y, spot.m_pNode->vPos.z});
    }
    // Spread: no two NPCs within the occupancy radius of each other.
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t k = i + 1; k < 3; ++k) {
            const float4 d = npc[i]->GetWorldPosition() - npc[k]->GetWorldPosition();
            EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y), 3.0f) << i << ", " << k;
        }
    }
}
