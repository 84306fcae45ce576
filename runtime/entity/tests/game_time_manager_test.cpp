// The game clock: advances from the performance counter within their limits, time scale and
// multiplier, the paused flag, and the fixed steps and frame pass that the frame runs from it.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace {

constexpr int64_t kFrequency = 1000000000; // counter ticks a second

void StartClock(ZGameTimeManager& clock) {
    clock.m_nCounterFrequency = kFrequency;
    EXPECT_FALSE(clock.TryAdvance(1000)); // the first reading only becomes the last counter
}

TEST(GameClock, AdvancesMoveRealAndGameTimeWithinTheirLimits) {
    struct SCase {
        const char* m_pName;
        int64_t m_nElapsed; // counter ticks
        float m_fMultiplier;
        float m_fScale;
        bool m_bScaling;
        bool m_bPaused;
        int64_t m_nRealDelta;
        int64_t m_nGameDelta;
    };
    const SCase cases[] = {
        {"a sixtieth of a second", kFrequency / 60, 1.0f, 1.0f, true, false, 17476, 17476},
        {"half a second is cut to a tenth", kFrequency / 2, 1.0f, 1.0f, true, false, 104857, 104857},
        {"a multiplier of a half halves the game delta", kFrequency / 60, 0.5f, 1.0f, true, false, 17476, 8738},
        {"half speed of an odd delta rounds down", kFrequency / 59, 0.5f, 1.0f, true, false, 17772, 8886},
        {"multiplier and scale multiply", kFrequency / 60, 0.25f, 2.0f, true, false, 17476, 8738},
        {"scaling off ignores both", kFrequency / 60, 0.25f, 2.0f, false, false, 17476, 17476},
        {"paused: no game time", kFrequency / 60, 1.0f, 1.0f, true, true, 17476, 0},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.m_pName);
        ZGameTimeManager clock;
        StartClock(clock);
        clock.m_fTimeMultiplier = test.m_fMultiplier;
        clock.m_fTimeScale = test.m_fScale;
        clock.m_bScalingEnabled = test.m_bScaling;
        clock.m_bPaused = test.m_bPaused;
        clock.m_nGameTime = 5000;
        ASSERT_TRUE(clock.TryAdvance(1000 + test.m_nElapsed));
        EXPECT_EQ(clock.m_nRealTimeDelta, test.m_nRealDelta);
        EXPECT_EQ(clock.m_nRealTime, test.m_nRealDelta);
        EXPECT_EQ(clock.m_nPreviousRealTime, 0);
        EXPECT_EQ(clock.m_nGameTimeDelta, test.m_nGameDelta);
        EXPECT_EQ(clock.m_nGameTime, 5000 + test.m_nGameDelta);
        EXPECT_EQ(clock.m_nPreviousGameTime, 5000);
        EXPECT_EQ(clock.m_nFrameCounter, 1);
        EXPECT_EQ(clock.m_nLastCounter, 1000 + test.m_nElapsed);
    }
}

TEST(GameClock, AMultiplierOfAHalfTurnsARealDeltaOfOneFixedStepIntoHalfOfIt) {
    ZGameTimeManager clock;
    clock.m_nCounterFrequency = ZGameTimeManager::kTicksPerSecond; // one counter tick = one game tick
    ASSERT_FALSE(clock.TryAdvance(1));
    clock.m_fTimeMultiplier = 0.5f;
    ASSERT_TRUE(clock.TryAdvance(1 + ZGameLoopManager::kFixedStep));
    EXPECT_EQ(clock.m_nRealTimeDelta, 34952);
    EXPECT_EQ(clock.m_nGameTimeDelta, 17476);
}

TEST(GameClock, ALongFrameAtTenMegahertzIsCutToATenthOfASecond) {
    ZGameTimeManager clock;
    clock.m_nCounterFrequency = 10000000;
    ASSERT_FALSE(clock.TryAdvance(50));
    ASSERT_TRUE(clock.TryAdvance(50 + 30000000));
    EXPECT_EQ(clock.m_nRealTimeDelta, 104857);
}

TEST(GameClock, AnAdvanceOfAtMostTheMinimumIsNotTakenAndTheTimeCarriesOver) {
    ZGameTimeManager clock;
    StartClock(clock);
    // 349 ticks of 2^-20 s are 332,832 ns and a little: 333,000 ns give 349, 334,000 give 350.
    EXPECT_FALSE(clock.TryAdvance(1000 + 333000));
    EXPECT_EQ(clock.m_nFrameCounter, 0);
    EXPECT_EQ(clock.m_nLastCounter, 1000);
    ASSERT_TRUE(clock.TryAdvance(1000 + 334000));
    EXPECT_EQ(clock.m_nRealTimeDelta, 350);
}

TEST(GameClock, TheFrameEventCarriesTheTimeScaleOnlyWhenScalingIsOn) {
    ZGameTimeManager clock;
    StartClock(clock);
    clock.m_fTimeScale = 0.25f;
    clock.m_fTimeMultiplier = 2.0f;
    ASSERT_TRUE(clock.TryAdvance(1000 + kFrequency / 60));
    EXPECT_EQ(clock.m_nGameTimeDelta, 8738); // 0.25 x 2 = half speed
    SGameUpdateEvent event = clock.GetFrameUpdateEvent();
    EXPECT_FLOAT_EQ(event.m_fTimeScale, 0.25f);
    EXPECT_EQ(event.m_nGameTimeDelta, 8738);
    EXPECT_EQ(event.m_nRealTimeDelta, 17476);
    clock.m_bScalingEnabled = false;
    ASSERT_TRUE(clock.TryAdvance(1000 + 2 * (kFrequency / 60)));
    EXPECT_EQ(clock.m_nGameTimeDelta, clock.m_nRealTimeDelta);
    EXPECT_FLOAT_EQ(clock.GetFrameUpdateEvent().m_fTimeScale, 1.0f);
}

TEST(GameClock, ResetClearsTimesButKeepsThePausedFlagAndTheScalingSwitch) {
    ZGameTimeManager clock;
    StartClock(clock);
    ASSERT_TRUE(clock.TryAdvance(1000 + kFrequency / 60));
    clock.m_bPaused = true;
    clock.m_bScalingEnabled = false;
    clock.m_fTimeMultiplier = 3.0f;
    clock.Reset();
    EXPECT_EQ(clock.m_nRealTime, 0);
    EXPECT_EQ(clock.m_nLastCounter, 0);
    EXPECT_EQ(clock.m_nFrameCounter, 0);
    EXPECT_FLOAT_EQ(clock.m_fTimeMultiplier, 1.0f);
    EXPECT_TRUE(clock.m_bPaused);
    EXPECT_FALSE(clock.m_bScalingEnabled);
}

TEST(GameClock, AdvanceGameClockReadsTheCounterUntilAFrameHasPassed) {
    ZGameTimeManager clock;
    clock.AdvanceGameClock(); // the first reading
    clock.AdvanceGameClock();
    EXPECT_GE(clock.m_nRealTimeDelta, ZGameTimeManager::kMinimumStepTicks + 1);
    EXPECT_GE(clock.m_nFrameCounter, 1);
}

// Counts the passes of the two registries and the events they receive.
struct SPassCounter {
    std::vector<SGameUpdateEvent> m_aFixed;
    std::vector<SGameUpdateEvent> m_aFrames;
    void Fixed(const SGameUpdateEvent& event) { m_aFixed.push_back(event); }
    void Frame(const SGameUpdateEvent& event) { m_aFrames.push_back(event); }
};

TEST(GameClock, TheFrameRunsOneFixedStepPerStepOfGameTimeWhilePlayingAndThenTheFramePass) {
    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZGameLoopManager loop;
    SPassCounter counter;
    RegisterFrameUpdate(loop.GetFixedStepUpdateRegistry(), FrameUpdateDelegate(&counter, &SPassCounter::Fixed), 0,
                        eUpdateMode_Always);
    RegisterFrameUpdate(loop.GetFrameUpdateRegistry(), FrameUpdateDelegate(&counter, &SPassCounter::Frame), 0,
                        eUpdateMode_Always);
    EXPECT_EQ(loop.m_nFixedStep, 34952);

    // Stopped: the fixed-step time follows the game time without calls.
    clock.m_nGameTime = 3 * 34952 - 1;
    clock.m_nRealTime = 1000;
    clock.m_nRealTimeDelta = 100;
    loop.RunFrameUpdates(clock);
    EXPECT_TRUE(counter.m_aFixed.empty());
    EXPECT_EQ(loop.m_nFixedStepTime, 3 * 34952);
    ASSERT_EQ(counter.m_aFrames.size(), 1u);

    loop.SetPlayMode(ePlayMode_Playing); // starts: clock and fixed-step time back to 0
    clock.m_nGameTime = 2 * 34952 + 5;
    clock.m_nRealTime = 70000;
    clock.m_nRealTimeDelta = 0; // no real time passed: no frame pass
    loop.RunFrameUpdates(clock);
    ASSERT_EQ(counter.m_aFixed.size(), 3u);
    EXPECT_EQ(counter.m_aFrames.size(), 1u);
    const SGameUpdateEvent& step = counter.m_aFixed[0];
    EXPECT_EQ(step.m_nGameTimeDelta, 34952);
    EXPECT_EQ(step.m_nGameTime, 2 * 34952 + 5);
    EXPECT_EQ(step.m_nPreviousGameTime, 34952 + 5);
    EXPECT_EQ(step.m_nRealTimeDelta, 34952);
    EXPECT_EQ(step.m_nPreviousRealTime, 70000 - 34952);
    EXPECT_FLOAT_EQ(step.m_fTimeScale, 1.0f);
    EXPECT_EQ(loop.m_nFixedStepTime, 3 * 34952);
}

TEST(GameClock, WhilePausedTheGameDeltaIsZeroAndNoFixedStepRuns) {
    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZGameLoopManager loop;
    SPassCounter counter;
    RegisterFrameUpdate(loop.GetFixedStepUpdateRegistry(), FrameUpdateDelegate(&counter, &SPassCounter::Fixed), 0,
                        eUpdateMode_Always);
    loop.SetPlayMode(ePlayMode_Playing);
    loop.SetPlayMode(ePlayMode_Paused);
    StartClock(clock);
    ASSERT_TRUE(clock.TryAdvance(1000 + kFrequency / 10));
    EXPECT_EQ(clock.m_nGameTimeDelta, 0);
    EXPECT_EQ(clock.m_nGameTime, 0);
    EXPECT_GT(clock.m_nRealTime, 0);
    loop.RunFrameUpdates(clock);
    EXPECT_TRUE(counter.m_aFixed.empty());
}

} // namespace
