// The actor manager runs the morpheme mediator from its frame update (priority 206, while
// playing) with the frame's game-time step, and settles it at scene start.
#include <gtest/gtest.h>

#include "game/main/actor/ZActorManager.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/morpheme/tests/NetworkInstanceFixture.h"

namespace {

class ActorManagerTest : public NetworkInstanceFixture {
protected:
    ZScopedTestApplication m_Application;
    ZGameTimeManager m_Clock;
    ZGameModeManager m_Modes;
    ZGameLoopManager m_Loop;
    ZActorManager m_Actors;
};

} // namespace

TEST_F(ActorManagerTest, TheFrameUpdateRunsTheMediatorWithTheGameStep) {
    ZMorphemeNetworkInstance* instance = MakeInstance();
    Forget(instance);
    const int32_t slot = m_Mediator.AllocateSlot(instance);
    m_Actors.RegisterUpdates(m_Loop);
    EXPECT_EQ(m_Loop.GetFrameUpdateRegistry()->GetRegistrationCount(206, eUpdateMode_WhilePlaying), 1u);

    // Starting play settles the mediator with one update of step 0.
    m_Loop.SetPlayMode(ePlayMode_Playing);
    m_Mediator.WaitForAllUpdates();
    EXPECT_EQ(m_Mediator.GetStartedUpdates(), 1u);
    EXPECT_FLOAT_EQ(instance->m_pNetwork->GetDeltaTime(), 0.0f);

    // A frame of 0.25 s of game time.
    m_Clock.m_nGameTimeDelta = ZGameTimeManager::kTicksPerSecond / 4;
    m_Clock.m_nGameTime = ZGameTimeManager::kTicksPerSecond / 4;
    m_Clock.m_nRealTimeDelta = m_Clock.m_nGameTimeDelta;
    m_Clock.m_nRealTime = m_Clock.m_nGameTime;
    m_Loop.RunFrameUpdates(m_Clock);
    m_Mediator.WaitForAllUpdates();
    EXPECT_EQ(m_Mediator.GetStartedUpdates(), 2u);
    EXPECT_FLOAT_EQ(instance->m_pNetwork->GetDeltaTime(), 0.25f);

    // Not playing: no update.
    m_Loop.SetPlayMode(ePlayMode_Paused);
    m_Loop.RunFrameUpdates(m_Clock);
    m_Mediator.WaitForAllUpdates();
    EXPECT_EQ(m_Mediator.GetStartedUpdates(), 2u);

    m_Actors.UnregisterUpdates();
    EXPECT_EQ(m_Loop.GetFrameUpdateRegistry()->GetRegistrationCount(206, eUpdateMode_WhilePlaying), 0u);
    ZMorphemeNetworkInstance* freed = m_Mediator.FreeSlot(slot);
    freed->~ZMorphemeNetworkInstance();
    MemFreeAny(freed);
}
