// The game mode manager: modes made by their factories, the events around a change, and the
// updates forwarded to the modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/tests/ModeDoubles.h"

namespace {

using Lines = std::vector<std::string>;

struct SModeEvents {
    void GameActivated(IGameMode* mode) { SModeLog::Add("event:game-activated " + std::to_string(int(mode->GetId()))); }
    void GameDeactivated(IGameMode* mode) {
        SModeLog::Add("event:game-deactivated " + std::to_string(int(mode->GetId())));
    }
    void EngineActivated(IEngineMode* mode) {
        SModeLog::Add("event:engine-activated " + std::to_string(int(mode->GetId())));
    }
};

class GameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SModeLog::Lines().clear();
        m_Modes.RegisterGameModeFactory(eGameModeId_Normal, &TGameModeDouble<eGameModeId_Normal>::Create);
        m_Modes.RegisterGameModeFactory(eGameModeId_Sniper, &TGameModeDouble<eGameModeId_Sniper>::Create);
        m_Modes.RegisterEngineModeFactory(eEngineModeId_SinglePlayer,
                                          &TEngineModeDouble<eEngineModeId_SinglePlayer>::Create);
        m_Modes.m_evGameModeActivated.AddListener(ZDelegate<void(IGameMode*)>(&m_Events, &SModeEvents::GameActivated));
        m_Modes.m_evGameModeDeactivated.AddListener(
            ZDelegate<void(IGameMode*)>(&m_Events, &SModeEvents::GameDeactivated));
        m_Modes.m_evEngineModeActivated.AddListener(
            ZDelegate<void(IEngineMode*)>(&m_Events, &SModeEvents::EngineActivated));
    }
    void TearDown() override { SModeLog::Lines().clear(); }

    ZScopedTestApplication m_Application;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZGameModeManager m_Modes;
    SModeEvents m_Events;
};

TEST_F(GameModeTest, ChangingTheModeAnnouncesTheOldOneBeforeItGoesAndTheNewOneAfterItCame) {
    m_Modes.SetGameMode(eGameModeId_Normal);
    IGameMode* normal = m_Modes.GetGameMode();
    ASSERT_NE(normal, nullptr);
    m_Modes.SetGameMode(eGameModeId_Normal); // already current: nothing
    EXPECT_EQ(m_Modes.GetGameMode(), normal);
    m_Modes.SetGameMode(eGameModeId_Sniper);
    EXPECT_EQ(SModeLog::Lines(), (Lines{"game0:activate", "event:game-activated 0", "event:game-deactivated 0",
                                        "game0:deactivate", "game0:deleted", "game1:activate",
                                        "event:game-activated 1"}));
}

TEST_F(GameModeTest, AModeWithoutAFactoryLeavesNoModeAfterTheCurrentOneGoes) {
    m_Modes.SetGameMode(eGameModeId_Sniper);
    SModeLog::Lines().clear();
    m_Modes.SetGameMode(eGameModeId_Versus);
    EXPECT_EQ(m_Modes.GetGameMode(), nullptr);
    EXPECT_EQ(SModeLog::Lines(), (Lines{"event:game-deactivated 1", "game1:deactivate", "game1:deleted"}));
    EXPECT_FALSE(m_Modes.RegisterGameModeFactory(eGameModeId_Versus, nullptr));
}

TEST_F(GameModeTest, UpdatesReachTheModesAndFixedStepsOnlyOnceTheModesAreStartedAndWhilePlaying) {
    m_Modes.RegisterUpdates(m_Loop);
    m_Modes.SetGameMode(eGameModeId_Normal);
    m_Modes.SetEngineMode(eEngineModeId_SinglePlayer);
    SModeLog::Lines().clear();

    m_Loop.SetPlayMode(ePlayMode_Playing);
    m_Clock.m_nGameTime = 10; // one fixed step is due
    m_Clock.m_nRealTimeDelta = 10;
    m_Loop.RunFrameUpdates(m_Clock);
    EXPECT_EQ(SModeLog::Lines(), (Lines{"game0:frame", "engine0:frame"})); // modes not started yet

    SModeLog::Lines().clear();
    m_Modes.m_bModesStarted = true;
    m_Clock.m_nGameTime = 34952 + 10;
    m_Loop.RunFrameUpdates(m_Clock);
    EXPECT_EQ(SModeLog::Lines(), (Lines{"game0:fixed", "engine0:fixed", "game0:frame", "engine0:frame"}));

    SModeLog::Lines().clear();
    m_Loop.SetPlayMode(ePlayMode_Paused);
    m_Clock.m_nGameTime = 3 * 34952;
    m_Loop.RunFrameUpdates(m_Clock);
    EXPECT_EQ(SModeLog::Lines(), (Lines{"game0:frame", "engine0:frame"}));

    m_Modes.UnregisterUpdates();
    EXPECT_EQ(m_Loop.GetFrameUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_Always), 0u);
}

TEST_F(GameModeTest, TheManagerDeletesItsModesWithoutEventsWhenItGoes) {
    {
        ZGameModeManager modes;
        modes.RegisterGameModeFactory(eGameModeId_Normal, &TGameModeDouble<eGameModeId_Normal>::Create);
        modes.RegisterEngineModeFactory(eEngineModeId_SinglePlayer,
                                        &TEngineModeDouble<eEngineModeId_SinglePlayer>::Create);
        modes.RegisterUpdates(m_Loop);
        modes.SetGameMode(eGameModeId_Normal);
        modes.SetEngineMode(eEngineModeId_SinglePlayer);
        SModeLog::Lines().clear();
    }
    EXPECT_EQ(SModeLog::Lines(), (Lines{"game0:deactivate", "game0:deleted", "engine0:deactivate", "engine0:deleted"}));
    EXPECT_EQ(m_Loop.GetFixedStepUpdateRegistry()->GetRegistrationCount(104, eUpdateMode_WhilePlaying), 0u);
}

TEST(GameModeIds, NamesCompareExactlyAndStartUpChoicesIgnoreCase) {
    EXPECT_EQ(GetGameModeIdByName("normal"_zs), eGameModeId_Normal);
    EXPECT_EQ(GetGameModeIdByName("versus"_zs), eGameModeId_Versus);
    EXPECT_EQ(GetGameModeIdByName("Normal"_zs), eGameModeId_None);
    EXPECT_EQ(ChooseGameModeId("SNIPER"_zs), eGameModeId_Sniper);
    EXPECT_EQ(ChooseGameModeId("Versus"_zs), eGameModeId_Versus);
    EXPECT_EQ(ChooseGameModeId("whatever"_zs), eGameModeId_Normal);
    EXPECT_EQ(ChooseEngineModeId("SplitScreen"_zs), eEngineModeId_SplitScreen);
    EXPECT_EQ(ChooseEngineModeId("MULTIPLAYER"_zs), eEngineModeId_MultiPlayer);
    EXPECT_EQ(ChooseEngineModeId(""_zs), eEngineModeId_SinglePlayer);
}

} // namespace
