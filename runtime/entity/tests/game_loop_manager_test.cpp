// The game loop manager: play-state transitions and the events they raise, pause requests,
// listener order and changes made while an event is raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/tests/ModeDoubles.h"

namespace {

using Names = std::vector<std::string>;

// Logs every event it hears with the play state and the "PlayMode" option it sees.
struct SListener {
    std::vector<std::string>* m_pLog = nullptr;
    ZGameLoopManager* m_pLoop = nullptr;
    std::string m_sTag;
    bool m_bWithState = false;
    void (*m_pAction)(SListener&) = nullptr;

    void OnEvent(const ZString& name, const ZVariantRef&) {
        std::string line = m_sTag.empty() ? std::string(name.CStr()) : m_sTag + ":" + name.CStr();
        if (m_bWithState) line += "@" + std::to_string(int(m_pLoop->GetPlayState()));
        m_pLog->push_back(line);
        if (m_pAction != nullptr) m_pAction(*this);
    }
    GameLoopEventDelegate Delegate() { return GameLoopEventDelegate(this, &SListener::OnEvent); }
};

const char* const kAllEvents[] = {"PreStart", "StartSingletons", "Start", "Paused", "Resumed",
                                  "Stop",     "StopSingletons",  "PostStop"};

class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Listener.m_pLog = &m_Log;
        m_Listener.m_pLoop = &m_Loop;
    }
    void ListenToAll(bool withState = false) {
        m_Listener.m_bWithState = withState;
        for (const char* name : kAllEvents) m_Loop.AddEventListener(ZString::FromCString(name), m_Listener.Delegate(), 104);
    }
    std::string PlayModeOption() { return m_Application.GetOption("PlayMode"_zs).CStr(); }

    ZScopedTestApplication m_Application;
    ZGameTimeManager m_Clock;
    ZGameModeManager m_Modes;
    ZGameLoopManager m_Loop;
    SListener m_Listener;
    std::vector<std::string> m_Log;
};

TEST_F(GameLoopTest, StartingAndStoppingRaiseTheirEventsInOrderWithTheStateListenersSee) {
    EXPECT_EQ(PlayModeOption(), "Stopped");
    ListenToAll(true);
    m_Loop.SetPlayMode(ePlayMode_Playing);
    EXPECT_EQ(m_Log, (Names{"PreStart@2", "StartSingletons@2", "Start@2", "Resumed@2"}));
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Playing);
    EXPECT_EQ(PlayModeOption(), "Playing");
    EXPECT_FALSE(m_Clock.m_bPaused);

    m_Log.clear();
    m_Loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_EQ(m_Log, (Names{"Paused@3", "Stop@2", "StopSingletons@2", "PostStop@1"}));
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Stopped);
    EXPECT_EQ(PlayModeOption(), "Stopped");
    EXPECT_TRUE(m_Clock.m_bPaused);
}

TEST_F(GameLoopTest, HooksRunAtTheirPlaceInEachTransition) {
    ListenToAll();
    struct SHooks {
        std::vector<std::string>* m_pLog;
        void Start() { m_pLog->push_back("hook:start"); }
        void Stop() { m_pLog->push_back("hook:stop"); }
        void Pause() { m_pLog->push_back("hook:pause"); }
        void Resume() { m_pLog->push_back("hook:resume"); }
    } hooks{&m_Log};
    m_Loop.m_OnStart = ZDelegate<void()>(&hooks, &SHooks::Start);
    m_Loop.m_OnStop = ZDelegate<void()>(&hooks, &SHooks::Stop);
    m_Loop.m_OnPause = ZDelegate<void()>(&hooks, &SHooks::Pause);
    m_Loop.m_OnResume = ZDelegate<void()>(&hooks, &SHooks::Resume);
    m_Loop.SetPlayMode(ePlayMode_Playing);
    m_Loop.SetPlayMode(ePlayMode_Paused);
    m_Loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_EQ(m_Log, (Names{"PreStart", "hook:start", "StartSingletons", "Start", "hook:resume", "Resumed",
                            "hook:pause", "Paused", "Stop", "StopSingletons", "hook:stop", "PostStop"}));
}

TEST_F(GameLoopTest, StartResetsTheClockAndTheFixedStepTimeAndStopResetsTheClock) {
    m_Clock.m_nGameTime = 5000;
    m_Clock.m_nFrameCounter = 7;
    m_Clock.m_fTimeScale = 0.25f;
    m_Loop.m_nFixedStepTime = 9000;
    m_Loop.SetPlayMode(ePlayMode_Paused); // Stopped -> Start, which leaves the game paused
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Paused);
    EXPECT_EQ(m_Clock.m_nGameTime, 0);
    EXPECT_EQ(m_Clock.m_nFrameCounter, 0);
    EXPECT_FLOAT_EQ(m_Clock.m_fTimeScale, 1.0f);
    EXPECT_EQ(m_Loop.m_nFixedStepTime, 0);
    m_Clock.m_nGameTime = 100;
    m_Clock.m_bScalingEnabled = false;
    m_Loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_EQ(m_Clock.m_nGameTime, 0);
    EXPECT_FALSE(m_Clock.m_bScalingEnabled); // the switch keeps its value
}

TEST_F(GameLoopTest, StoppingAStoppedGameRaisesNothingButEmptiesThePauseRequests) {
    ListenToAll();
    m_Loop.AddPauseRequest("UI_Menus"_zs);
    m_Loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(m_Loop.GetPauseRequests().IsEmpty());
    EXPECT_FALSE(m_Loop.ArePauseRequestsChanged());
}

TEST_F(GameLoopTest, APendingPauseRequestKeepsAStartedGamePausedUntilTheNextUpdateAfterItGoes) {
    ListenToAll();
    m_Loop.AddPauseRequest("VideoPlayer"_zs);
    m_Loop.SetPlayMode(ePlayMode_Playing);
    EXPECT_EQ(m_Log, (Names{"PreStart", "StartSingletons", "Start"}));
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Paused);

    m_Log.clear();
    m_Loop.RemovePauseRequest("VideoPlayer"_zs);
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Paused); // not before the update
    m_Loop.UpdatePauseState();
    EXPECT_EQ(m_Log, (Names{"Resumed"}));
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Playing);

    // A request while playing pauses at the next update; the same reason twice counts once.
    m_Log.clear();
    m_Loop.AddPauseRequest("WindowFocus"_zs);
    m_Loop.AddPauseRequest("WindowFocus"_zs);
    EXPECT_EQ(m_Loop.GetPauseRequests().Size(), 1u);
    m_Loop.UpdatePauseState();
    m_Loop.UpdatePauseState();
    EXPECT_EQ(m_Log, (Names{"Paused"}));
}

TEST_F(GameLoopTest, ARequestAddedAndRemovedBeforeTheUpdateChangesNothing) {
    m_Loop.SetPlayMode(ePlayMode_Playing);
    ListenToAll();
    m_Loop.AddPauseRequest("UI_Busy"_zs);
    m_Loop.RemovePauseRequest("UI_Busy"_zs);
    m_Loop.UpdatePauseState();
    EXPECT_EQ(m_Loop.GetPlayState(), ePlayMode_Playing);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(m_Loop.ArePauseRequestsChanged());

    // Removing an absent reason leaves the changed flag alone; the last reason fills a gap.
    m_Loop.RemovePauseRequest("Ansel"_zs);
    EXPECT_FALSE(m_Loop.ArePauseRequestsChanged());
    m_Loop.AddPauseRequest("a"_zs);
    m_Loop.AddPauseRequest("b"_zs);
    m_Loop.AddPauseRequest("c"_zs);
    m_Loop.RemovePauseRequest("a"_zs);
    ASSERT_EQ(m_Loop.GetPauseRequests().Size(), 2u);
    EXPECT_EQ(m_Loop.GetPauseRequests()[0], "c"_zs);
    EXPECT_EQ(m_Loop.GetPauseRequests()[1], "b"_zs);
}

TEST_F(GameLoopTest, AGameModeThatMayNotPauseIgnoresPauseRequests) {
    m_Modes.RegisterGameModeFactory(eGameModeId_Versus, &TGameModeDouble<eGameModeId_Versus, false>::Create);
    m_Modes.SetGameMode(eGameModeId_Versus);
    m_Loop.SetPlayMode(ePlayMode_Playing);
    m_Loop.AddPauseRequest("WindowFocus"_zs);
    EXPECT_TRUE(m_Loop.GetPauseRequests().IsEmpty());
    EXPECT_FALSE(m_Loop.ArePauseRequestsChanged());
    m_Modes.ClearGameMode();
    SModeLog::Lines().clear();
}

TEST_F(GameLoopTest, ListenersRunByOrderValueThenByTheOrderTheyWereAdded) {
    SListener late{&m_Log, &m_Loop, "late"};
    SListener first{&m_Log, &m_Loop, "first"};
    SListener middleA{&m_Log, &m_Loop, "middleA"};
    SListener middleB{&m_Log, &m_Loop, "middleB"};
    m_Loop.AddEventListener("Start"_zs, late.Delegate(), 10000);
    m_Loop.AddEventListener("Start"_zs, middleA.Delegate(), 104);
    m_Loop.AddEventListener("Start"_zs, first.Delegate(), -10000);
    m_Loop.AddEventListener("Start"_zs, middleB.Delegate(), 104);
    m_Loop.RaiseEvent("Start"_zs);
    EXPECT_EQ(m_Log, (Names{"first:Start", "middleA:Start", "middleB:Start", "late:Start"}));
    m_Log.clear();
    m_Loop.RaiseEvent("NeverHeardOf"_zs);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Loop.GetListenerCount("NeverHeardOf"_zs), 0u);
}

TEST_F(GameLoopTest, AListenerAddedDuringARaiseWaitsForTheNextRaiseAndTakesItsOrderPlace) {
    static SListener s_added;
    s_added = SListener{&m_Log, &m_Loop, "added"};
    SListener adder{&m_Log, &m_Loop, "adder"};
    SListener last{&m_Log, &m_Loop, "last"};
    adder.m_pAction = [](SListener& me) {
        me.m_pLoop->AddEventListener("IntroCutStart"_zs, s_added.Delegate(), 1);
        me.m_pAction = nullptr;
    };
    m_Loop.AddEventListener("IntroCutStart"_zs, adder.Delegate(), 0);
    m_Loop.AddEventListener("IntroCutStart"_zs, last.Delegate(), 2);
    m_Loop.RaiseEvent("IntroCutStart"_zs);
    EXPECT_EQ(m_Log, (Names{"adder:IntroCutStart", "last:IntroCutStart"}));
    m_Log.clear();
    m_Loop.RaiseEvent("IntroCutStart"_zs);
    EXPECT_EQ(m_Log, (Names{"adder:IntroCutStart", "added:IntroCutStart", "last:IntroCutStart"}));
}

TEST_F(GameLoopTest, AListenerRemovedDuringARaiseIsNotCalledByTheRestOfIt) {
    static SListener s_victim;
    static SListener s_queued;
    s_victim = SListener{&m_Log, &m_Loop, "victim"};
    s_queued = SListener{&m_Log, &m_Loop, "queued"};
    SListener remover{&m_Log, &m_Loop, "remover"};
    SListener after{&m_Log, &m_Loop, "after"};
    remover.m_pAction = [](SListener& me) {
        me.m_pLoop->RemoveEventListener("Stop"_zs, s_victim.Delegate());
        // Queued and removed in the same raise: never called.
        me.m_pLoop->AddEventListener("Stop"_zs, s_queued.Delegate(), 0);
        me.m_pLoop->RemoveEventListener("Stop"_zs, s_queued.Delegate());
    };
    m_Loop.AddEventListener("Stop"_zs, remover.Delegate(), 0);
    m_Loop.AddEventListener("Stop"_zs, s_victim.Delegate(), 1);
    m_Loop.AddEventListener("Stop"_zs, after.Delegate(), 2);
    m_Loop.RaiseEvent("Stop"_zs);
    EXPECT_EQ(m_Log, (Names{"remover:Stop", "after:Stop"}));
    EXPECT_EQ(m_Loop.GetListenerCount("Stop"_zs), 2u);
    remover.m_pAction = nullptr;
    m_Log.clear();
    m_Loop.RaiseEvent("Stop"_zs);
    EXPECT_EQ(m_Log, (Names{"remover:Stop", "after:Stop"}));
    // Outside a raise the entry goes at once and the others keep their order.
    m_Loop.RemoveEventListener("Stop"_zs, remover.Delegate());
    EXPECT_EQ(m_Loop.GetListenerCount("Stop"_zs), 1u);
}

TEST_F(GameLoopTest, AListenerThatRaisesItsOwnEventAgainCallsEveryListenerInPlace) {
    SListener reentrant{&m_Log, &m_Loop, "re"};
    SListener other{&m_Log, &m_Loop, "other"};
    reentrant.m_pAction = [](SListener& me) {
        me.m_pAction = nullptr;
        me.m_pLoop->RaiseEvent("SaveRequested"_zs);
    };
    m_Loop.AddEventListener("SaveRequested"_zs, reentrant.Delegate(), 0);
    m_Loop.AddEventListener("SaveRequested"_zs, other.Delegate(), 1);
    m_Loop.RaiseEvent("SaveRequested"_zs);
    EXPECT_EQ(m_Log, (Names{"re:SaveRequested", "re:SaveRequested", "other:SaveRequested", "other:SaveRequested"}));
}

} // namespace
