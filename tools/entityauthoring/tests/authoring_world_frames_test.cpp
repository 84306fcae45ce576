// The test world's frames: the game clock advanced to exact ticks from a counter in the test's
// hands, refusing the steps the clock does not take, and the game loop's passes run from it.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"

namespace {

struct SFrameRecorder {
    void OnFrame(const SGameUpdateEvent& event) { m_aFrames.push_back(event); }
    void OnFixedStep(const SGameUpdateEvent& event) { m_aFixedSteps.push_back(event); }
    std::vector<SGameUpdateEvent> m_aFrames, m_aFixedSteps;
};

TEST(AuthoringTestWorld, FramesLandOnExactTicksAndRunTheGameLoopsPasses) {
    ZAuthoringTestWorld world;
    SFrameRecorder recorder;
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    const FrameUpdateDelegate frame(&recorder, &SFrameRecorder::OnFrame);
    const FrameUpdateDelegate fixed(&recorder, &SFrameRecorder::OnFixedStep);
    ASSERT_TRUE(RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), frame, 0, eUpdateMode_WhilePlaying));
    ASSERT_TRUE(RegisterFrameUpdate(loop->GetFixedStepUpdateRegistry(), fixed, 0, eUpdateMode_WhilePlaying));
    world.SetPlaying(true);
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();

    // Steps the clock does not take leave it where it is: 349 ticks, and more than 0.1 s.
    EXPECT_FALSE(world.AdvanceClockTo(ZGameTimeManager::kMinimumStepTicks));
    EXPECT_FALSE(world.AdvanceClockTo(104858));
    EXPECT_EQ(clock->m_nRealTime, 0);
    EXPECT_EQ(clock->m_nFrameCounter, 0);

    // Frames at uneven times: the clock lands on each exactly; the game time follows while playing.
    const int64_t times[] = {350, 17826, 17826 + 104857, 200000, 234953};
    for (const int64_t t : times) {
        ASSERT_TRUE(world.AdvanceClockTo(t)) << t;
        world.RunFrameUpdates();
        EXPECT_EQ(clock->m_nRealTime, t);
        EXPECT_EQ(clock->m_nGameTime, t);
    }
    ASSERT_EQ(recorder.m_aFrames.size(), std::size(times));
    for (size_t i = 0; i < std::size(times); ++i) {
        EXPECT_EQ(recorder.m_aFrames[i].m_nRealTime, times[i]);
        EXPECT_EQ(recorder.m_aFrames[i].m_nRealTimeDelta, times[i] - (i == 0 ? 0 : times[i - 1]));
    }
    // One fixed step for each 1/30 s the game time passed: 234953 ticks hold six whole steps and
    // start a seventh.
    EXPECT_EQ(recorder.m_aFixedSteps.size(), 7u);

    // A stop resets the clock; the next play counts from 0 again.
    world.SetPlaying(false);
    world.SetPlaying(true);
    ASSERT_TRUE(world.AdvanceClockTo(1000));
    EXPECT_EQ(clock->m_nRealTime, 1000);

    UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), frame, 0, eUpdateMode_WhilePlaying);
    UnregisterFrameUpdate(loop->GetFixedStepUpdateRegistry(), fixed, 0, eUpdateMode_WhilePlaying);
}

} // namespace
