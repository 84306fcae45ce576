// The entity module's start and shutdown, and the VR manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntityManagerDoubles.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/StartSceneLoader.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZSharedValueDataManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/entity/ZRuntimeEntityModule.h"
#include "runtime/entity/ZVRManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

using entity_test::ZScopedPageAllocator;

TEST(EntityModule, StartMakesTheSceneContextAndTheSharedValuesAndInstallsTheStartSceneLoader) {
    ZScopedTestApplication application;
    ZScopedPageAllocator pages;
    ZTestResourceSystem resources;
    ZRuntimeEntityModule module;
    ASSERT_TRUE(module.Initialize());
    ZEntityManager* entities = ZEntityManager::GetInstance();
    ASSERT_NE(module.GetSceneContext(), nullptr);
    EXPECT_EQ(entities->m_pSceneContext, module.GetSceneContext());
    EXPECT_EQ(GetStartSceneLoader(), &LoadStartScene);
    ASSERT_NE(ZSharedValueDataManager::GetInstance(), nullptr);
    EXPECT_EQ(module.GetComponent("SharedValueDataManager"_zs, nullptr), ZSharedValueDataManager::GetInstance());
    EXPECT_EQ(ZGameLoopManager::GetInstance()->GetFrameUpdateRegistry()->GetRegistrationCount(81, eUpdateMode_Always), 1u);
    EXPECT_NE(GetTypeRegistry()->FindType("ZSceneEntity"_zs), nullptr);

    module.Shutdown();
    EXPECT_EQ(GetStartSceneLoader(), nullptr);
    EXPECT_EQ(module.GetSceneContext(), nullptr);
    EXPECT_EQ(ZSharedValueDataManager::GetInstance(), nullptr);
    // Without a scene context the loader loads nothing.
    TArray<ZString> bricks;
    EXPECT_FALSE(LoadStartScene("assembly:/scenes/any.entity"_zs, bricks));
}

TEST(EntityModule, StartMakesTheManagersTheInstallersAndTheSlotTableAndShutdownUndoesIt) {
    ZScopedTestApplication application;
    ZScopedPageAllocator pages;
    ZTestResourceSystem resources;
    ZRuntimeEntityModule module;
    ASSERT_TRUE(module.Initialize());

    // One instance of each manager, reachable as the module's components.
    ASSERT_NE(ZGameLoopManager::GetInstance(), nullptr);
    EXPECT_EQ(module.GetComponent("GameLoopManager"_zs, nullptr), ZGameLoopManager::GetInstance());
    EXPECT_EQ(module.GetComponent("EntityManager"_zs, nullptr), ZEntityManager::GetInstance());
    EXPECT_EQ(module.GetComponent("VRManager"_zs, nullptr), ZVRManager::GetInstance());
    EXPECT_NE(ZGameTimeManager::GetInstance(), nullptr);
    EXPECT_NE(ZActivationManager::GetInstance(), nullptr);
    EXPECT_NE(ZNamedGameEventManager::GetInstance(), nullptr);
    EXPECT_NE(ZGameModeManager::GetInstance(), nullptr);
    EXPECT_NE(ZBoolConditionManager::GetInstance(), nullptr);

    // The game mode manager's updates and the bool condition manager's listeners are in place.
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    EXPECT_EQ(loop->GetFrameUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_Always), 1u);
    EXPECT_EQ(loop->GetFixedStepUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_WhilePlaying), 1u);
    EXPECT_EQ(loop->GetListenerCount("Stop"_zs), 1u);

    // The installers of the native entity resources are registered with the resource manager.
    EXPECT_NE(resources.Manager().GetInstaller(MakeResourceType("CBLU")), nullptr);
    EXPECT_NE(resources.Manager().GetInstaller(MakeResourceType("CPPT")), nullptr);

    // The slot table exists with its first page: the first slot handed out is 0x3FFF.
    ASSERT_NE(GetEntitySlotTable(), nullptr);
    EXPECT_EQ(GetEntitySlotTable()->GetPageCount(), 1u);
    {
        ZEntityType record;
        entity_test::ZPlainEntity entity(&record);
        const SEntitySlot* slot = AcquireEntitySlot(entity.GetEntityRef());
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->m_nIndex, 0x3FFFu);
    }

    // The module's reflected types.
    EXPECT_NE(GetTypeRegistry()->FindType("ESubtitleSpeakerIndicatorType"_zs), nullptr);
    EXPECT_STREQ(ZRuntimeEntityModule::GetSubtitleSpeakerIndicatorName(10), "SPEAKER_INDICATOR_HIDDEN");
    EXPECT_EQ(ZRuntimeEntityModule::GetSubtitleSpeakerIndicatorName(11), nullptr);

    // The managers go in reverse order of creation: the ones made after the game loop manager
    // (game modes, bool conditions) take their registrations off it while it still exists.
    module.Shutdown();
    EXPECT_EQ(ZGameLoopManager::GetInstance(), nullptr);
    EXPECT_EQ(ZEntityManager::GetInstance(), nullptr);
    EXPECT_EQ(ZGameTimeManager::GetInstance(), nullptr);
    EXPECT_EQ(GetEntitySlotTable(), nullptr);
    EXPECT_EQ(resources.Manager().GetInstaller(MakeResourceType("CBLU")), nullptr);

    // And again: a module starts and stops more than once in a process.
    ASSERT_TRUE(module.Initialize());
    EXPECT_NE(ZEntityManager::GetInstance(), nullptr);
    module.Shutdown();
}

class VRManagerTest : public ::testing::Test {
protected:
    struct SModeLog {
        std::vector<int32_t> m_aModes;
        std::vector<uint32_t> m_aMasks;
        void OnMode(int32_t mode) { m_aModes.push_back(mode); }
        void OnMask(uint32_t mask) { m_aMasks.push_back(mask); }
    };
    void SetUp() override { g_nActivePlatformMask = 256; }
    void Attach(ZVRManager& vr, ZEntityManager& entities) {
        vr.m_evModeChanged.AddListener(ZDelegate<void(int32_t)>(&m_Log, &SModeLog::OnMode));
        entities.m_evPlatformMaskChanged.AddListener(ZDelegate<void(uint32_t)>(&m_Log, &SModeLog::OnMask));
    }

    ZScopedTestApplication m_Application;
    ZScopedPageAllocator m_Pages;
    ZTestResourceSystem m_Resources;
    SModeLog m_Log;
};

TEST_F(VRManagerTest, UseVRFollowsItsOptionsAndABenchmarkTurnsItOff) {
    {
        ZVRManager vr;
        EXPECT_TRUE(vr.m_bUseVR); // both options absent
    }
    m_Application.SetOption("UseVR"_zs, "0"_zs);
    {
        ZVRManager vr;
        EXPECT_FALSE(vr.m_bUseVR);
    }
    m_Application.SetOption("UseVR"_zs, "1"_zs);
    m_Application.SetOption("START_BENCHMARK"_zs, "1"_zs);
    ZEntityManager entities;
    ZVRManager vr;
    Attach(vr, entities);
    EXPECT_FALSE(vr.m_bUseVR);
    vr.SetVRMode(ZVRManager::VR_MODE_ON);
    EXPECT_EQ(vr.m_nVRMode, ZVRManager::VR_MODE_OFF);
    EXPECT_EQ(m_Log.m_aModes, (std::vector<int32_t>{0})); // the mode was 2 before
    EXPECT_FALSE(vr.IsVRActive());
    EXPECT_FALSE(vr.IsVREnabled());
    EXPECT_EQ(g_nActivePlatformMask, 256u);
}

TEST_F(VRManagerTest, ThePlayersChoiceEnablesVRWithoutAReadyDeviceButDoesNotActivateIt) {
    ZEntityManager entities;
    ZVRManager vr;
    Attach(vr, entities);
    vr.m_nPlayerChoice = ZVRManager::kPlayerChoosesVR;
    vr.SetVRMode(ZVRManager::VR_MODE_PLAYER_CHOICE); // the current mode: no event, state re-evaluated
    EXPECT_TRUE(m_Log.m_aModes.empty());
    EXPECT_TRUE(vr.IsVREnabled());
    EXPECT_FALSE(vr.IsVRActive()); // no headset is ever ready here
    EXPECT_EQ(g_nActivePlatformMask, 256u | ZVRManager::kVRPlatformMaskBit);
    EXPECT_EQ(m_Log.m_aMasks, (std::vector<uint32_t>{256u | 0x10000u}));
    EXPECT_FLOAT_EQ(m_Resources.Manager().GetInstallBudget(), 3.0f);

    vr.SetVRMode(ZVRManager::VR_MODE_OFF);
    EXPECT_FALSE(vr.IsVREnabled());
    EXPECT_EQ(g_nActivePlatformMask, 256u);
    EXPECT_FLOAT_EQ(m_Resources.Manager().GetInstallBudget(), ZResourceManager::kDefaultInstallBudget);
    vr.SetVRMode(ZVRManager::VR_MODE_ON);
    EXPECT_TRUE(vr.IsVRActive());
    EXPECT_EQ(m_Log.m_aModes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m_Log.m_aMasks.size(), 3u);
    vr.SetVRMode(ZVRManager::VR_MODE_ON); // nothing changes: no event, no mask change
    EXPECT_EQ(m_Log.m_aModes.size(), 2u);
    EXPECT_EQ(m_Log.m_aMasks.size(), 3u);
    vr.SetVRMode(ZVRManager::VR_MODE_OFF);
}

} // namespace
