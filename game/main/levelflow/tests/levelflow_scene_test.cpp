// What the scene flow asks of the level flow: the level state and the notes of each scene load,
// the wait for a save being written before a scene's end goes on, and the persistent entities
// deleted when a scene ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/main/levelflow/ZLevelManager.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "game/main/levelflow/ZSaveSystem.h"
#include "platform/os/Clock.h"
#include "platform/os/Event.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/SceneHooks.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

namespace {

TEST(LevelFlowForScenes, TheSceneFlowReadsTheLevelStateAndNotesEachLoadWhileALevelManagerLives) {
    {
        ZLevelManager levels;
        ZLevelManager other; // one level manager at a time: this one lends nothing
        EXPECT_EQ(ZLevelManager::GetInstance(), &levels);
        levels.SetLevelState(ZLevelManager::kLevelStateLoaded);
        EXPECT_EQ(GetSceneLevelState(), 10);
        EXPECT_EQ(ZEntitySceneContext::GetSpawnBudget(GetSceneLevelState()), platform::GetPerformanceFrequency() / 100);

        RunSceneStep(eSceneStep_BeginSceneLoad, true);
        EXPECT_TRUE(levels.IsRestartLoad());
        EXPECT_GT(levels.GetLoadStartTime(), 0);
        RunSceneStep(eSceneStep_BeginSceneLoad, false);
        EXPECT_FALSE(levels.IsRestartLoad());
        EXPECT_EQ(levels.GetSceneLoadCount(), 2);
    }
    EXPECT_EQ(ZLevelManager::GetInstance(), nullptr);
    EXPECT_EQ(GetSceneLevelState(), 0);
    EXPECT_EQ(GetSceneStepHook(eSceneStep_BeginSceneLoad), nullptr);
    EXPECT_EQ(GetSceneStepHook(eSceneStep_FinishSaving), nullptr);
}

// What the observer saw: the save system's state when the crowds were reached, and a signal for
// the worker once the scene flow waits for the save.
ZSaveSystem* g_pSaves = nullptr;
platform::Event* g_pWaiting = nullptr;
std::atomic<int32_t> g_nStateAtCrowds{-1};
std::atomic<int32_t> g_nStateAtSaving{-1};

void ObserveUnload(ESceneStep step, bool) {
    if (step == eSceneStep_FinishSaving) {
        g_nStateAtSaving = g_pSaves->GetState();
        g_pWaiting->Set();
    }
    if (step == eSceneStep_FinishCrowdUpdates) g_nStateAtCrowds = g_pSaves->GetState();
}

TEST(LevelFlowForScenes, AnUnloadWaitsForTheSaveBeingWrittenBeforeItTouchesTheCrowds) {
    ZLevelManager levels;
    ZSaveSystem saves;
    saves.QueueRequest("slot1"_zs);
    saves.Update();
    ASSERT_TRUE(saves.IsWriting());
    EXPECT_EQ(saves.GetWritingSlot(), "slot1"_zs);
    saves.QueueRequest("slot2"_zs);
    saves.QueueRequest("slot3"_zs);

    platform::Event waiting(platform::EventReset::Manual);
    g_pSaves = &saves;
    g_pWaiting = &waiting;
    // The worker ends its save only once the scene flow waits for it.
    std::thread worker([&saves, &waiting] {
        waiting.WaitFor(platform::kWaitForever);
        saves.ReportWriteDone();
    });
    const SceneStepObserver previous = SetSceneStepObserver(&ObserveUnload);
    auto* context = NewObject<ZEntitySceneContext>();
    context->PrepareUnload();
    SetSceneStepObserver(previous);
    worker.join();
    context->Release();

    EXPECT_EQ(g_nStateAtSaving.load(), ZSaveSystem::kStateFirstWriting);
    EXPECT_EQ(g_nStateAtCrowds.load(), ZSaveSystem::kStateIdle);
    EXPECT_FALSE(saves.IsWriting());
    EXPECT_EQ(saves.GetQueuedRequestCount(), 0u); // the written one left, the queued ones were dropped
}

TEST(LevelFlowForScenes, DroppingQueuedSavesKeepsOnlyTheOneBeingWritten) {
    ZSaveSystem saves;
    saves.QueueRequest("a"_zs);
    saves.QueueRequest("b"_zs);
    saves.DropQueuedRequests();
    EXPECT_EQ(saves.GetQueuedRequestCount(), 0u);
    saves.QueueRequest("a"_zs);
    saves.QueueRequest("b"_zs);
    saves.Update();
    saves.DropQueuedRequests();
    EXPECT_EQ(saves.GetQueuedRequestCount(), 1u);
    EXPECT_EQ(saves.GetWritingSlot(), "a"_zs);
    saves.Update(); // not done yet
    EXPECT_TRUE(saves.IsWriting());
    saves.ReportWriteDone();
    saves.Update();
    EXPECT_EQ(saves.GetState(), ZSaveSystem::kStateIdle);
}

TEST(LevelFlowForScenes, TheScenesEndDeletesThePersistentEntitiesAndForgetsWhatWasPending) {
    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    world.Install(kit);
    ZEntityRef first = world.Spawn(probe.m_Type);
    ZEntityRef second = world.Spawn(probe.m_Type);
    ASSERT_EQ(ZTestProbeEntity::s_nLive.load(), 2);
    ZPersistentEntityManager* persistent = ZPersistentEntityManager::GetInstance();
    persistent->Insert(first);
    persistent->InsertSecond(second);
    persistent->InsertSecond(first);
    persistent->m_bPending = true;
    persistent->m_aPendingRecords.EmplaceBack();

    ZLevelManager levels;
    RunSceneStep(eSceneStep_ResetPersistentEntities, false);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    EXPECT_EQ(persistent->GetCount(), 0u);
    EXPECT_FALSE(persistent->m_bPending);
    EXPECT_TRUE(persistent->m_aPendingRecords.IsEmpty());
}

} // namespace
