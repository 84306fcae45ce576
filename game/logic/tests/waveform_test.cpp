// The waveform generator and its manager: curves, loops, the update condition, pausing, the
// per-frame budget and saving.
#include "LogicTestSupport.h"

#include "game/logic/ZValueBool.h"
#include "game/logic/ZWaveformGeneratorEntity.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/JobQueue.h"

using namespace logic_test;

namespace {

constexpr int64_t kHalfSecond = int64_t(1) << 19;

class WaveformTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        waves = std::make_unique<ZWaveformGeneratorEntityManager>();
        waves->RegisterWithEngine();
        loop->Start();
        loop->Resume();
    }
    void TearDown() override {
        waves.reset();
        LogicTest::TearDown();
    }
    std::unique_ptr<ZWaveformGeneratorEntity> Generator(uint8_t curve, float frequency, uint32_t loops = 0) {
        auto g = Make<ZWaveformGeneratorEntity>();
        g->m_eCurveType = ZWaveformGeneratorEntity::ECurveType(curve);
        g->m_fFrequency = frequency;
        g->m_nLoopCount = loops;
        g->m_nValuesPrSec = 1000;
        return g;
    }
    // A frame in the game loop's current state.
    void Step(int64_t ticks = kHalfSecond) { Frame(ticks, loop->GetPlayState()); }

    std::unique_ptr<ZWaveformGeneratorEntityManager> waves;
};

} // namespace

TEST(Waveform, Curves) {
    EXPECT_NEAR(EvaluateWaveform(0, 0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR(EvaluateWaveform(0, 0.0f), 0.5f, 1e-6f);
    EXPECT_EQ(EvaluateWaveform(1, 0.49f), 0.0f);
    EXPECT_EQ(EvaluateWaveform(1, 0.5f), 1.0f);
    EXPECT_EQ(EvaluateWaveform(2, 0.25f), 0.5f);
    EXPECT_EQ(EvaluateWaveform(2, 0.75f), 0.5f);
    EXPECT_EQ(EvaluateWaveform(3, 0.3f), 0.3f);
    EXPECT_EQ(EvaluateWaveform(4, 0.25f), 0.75f);
    EXPECT_EQ(EvaluateWaveform(5, 0.25f), 0.0f);
}

TEST_F(WaveformTest, TwoLoopsAtOneHertzEndAtPhaseOneAndStop) {
    auto g = Generator(3, 1.0f, 2);
    g->m_fScale = 2.0f;
    g->m_fOffset = 1.0f;
    Listen(*g, "Value");
    Listen(*g, "OnStarted");
    Listen(*g, "OnStopped");
    Pin(*g, "Start");
    ASSERT_TRUE(g->IsRunning());
    Step(0); // the record is made
    EXPECT_EQ(recorder->Count("OnStarted"), 1u);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(g->IsRunning());
    EXPECT_FLOAT_EQ(g->m_fValue, 2.0f) << "phase 0.5 of the second cycle: 0.5 x 2 + 1";
    Step();
    Step(); // two seconds: phase 1.0, no cycles left
    EXPECT_FALSE(g->IsRunning());
    EXPECT_FLOAT_EQ(g->m_fValue, 3.0f);
    EXPECT_FLOAT_EQ(recorder->Of("Value").back().m_fValue, 3.0f);
    EXPECT_EQ(recorder->Count("OnStopped"), 1u);
    EXPECT_TRUE(waves->GetRecords().IsEmpty());
    EXPECT_FLOAT_EQ(g->m_fPhase, 1.0f);
    EXPECT_EQ(g->m_nRemainingCycles, 0u);
}

TEST_F(WaveformTest, FrequencyZeroKeepsThePhaseButSendsEveryEvaluation) {
    auto g = Generator(0, 0.0f);
    Listen(*g, "Value");
    Pin(*g, "Start");
    Step(0);
    Step();
    Step();
    EXPECT_EQ(recorder->Count("Value"), 2u);
    EXPECT_FLOAT_EQ(g->m_fValue, 0.5f);
}

TEST_F(WaveformTest, TheStartPinWaitsForPlayUnlessTheGeneratorRunsInStopMode) {
    loop->SetPlayMode(ePlayMode_Stopped);
    auto g = Generator(3, 1.0f);
    Pin(*g, "Start");
    EXPECT_FALSE(g->IsRunning());
    g->m_bRunInStopmode = true;
    Pin(*g, "Start");
    EXPECT_TRUE(g->IsRunning());
    Step(0);
    Step();
    EXPECT_FLOAT_EQ(g->m_fValue, 0.5f) << "runs on real time while stopped";
}

TEST_F(WaveformTest, AFalseUpdateConditionHoldsThePhaseAndTheContinuousFlagDecidesTheCatchUp) {
    for (bool continuous : {false, true}) {
        auto condition = Make<ZValueBoolBasic>();
        condition->m_bValue = true;
        Start(*condition);
        auto g = Generator(3, 0.25f);
        g->m_rUpdateCondition = condition->GetEntityRef();
        g->m_bContinuousValueUpdate = continuous;
        g->m_bInitiallyActive = true;
        Init(*g);
        Activate(*g);
        ASSERT_TRUE(g->IsRunning());
        Step(0);
        Step(); // phase 0.125
        Pin(*condition, "SetFalse");
        Step(0);
        Step();
        Step();
        EXPECT_FLOAT_EQ(g->m_fValue, 0.125f) << continuous;
        Pin(*condition, "SetTrue");
        Step(0);
        Step();
        EXPECT_FLOAT_EQ(g->m_fValue, continuous ? 0.5f : 0.25f) << continuous;
        activation->UnregisterEntity(g.get(), 27);
        EXPECT_TRUE(waves->GetRecords().IsEmpty()) << "deactivation drops the record";
    }
}

TEST_F(WaveformTest, NothingAdvancesWhilePausedAndRealTimeGeneratorsJumpAfterwards) {
    auto g = Generator(3, 0.25f);
    Pin(*g, "Start");
    Step(0);
    Step(); // 0.125
    loop->Pause();
    Step();
    Step();
    EXPECT_FLOAT_EQ(g->m_fValue, 0.125f);
    loop->Resume();
    Step();
    EXPECT_FLOAT_EQ(g->m_fValue, 0.5f) << "the pause's real time is counted";
}

TEST_F(WaveformTest, TheBudgetBoundsTheGeneratorsAdvancedPerFrameRoundRobin) {
    std::vector<std::unique_ptr<ZWaveformGeneratorEntity>> generators;
    for (int i = 0; i < 300; ++i) {
        generators.push_back(Generator(3, 0.25f));
        Pin(*generators.back(), "Start");
    }
    Step(0);
    EXPECT_EQ(waves->GetBudget(), 260) << "250 + (300 - 250) x 0.2";
    Step();
    int advanced = 0;
    for (auto& g : generators) advanced += g->m_fValue > 0.0f ? 1 : 0;
    EXPECT_EQ(advanced, 268) << "the budget of this frame: 260 + (300 - 260) x 0.2";
    EXPECT_EQ(waves->GetCursor(), 268u);
    EXPECT_EQ(generators[299]->m_fValue, 0.0f);
    Step();
    EXPECT_GT(generators[299]->m_fValue, 0.0f) << "the next frame goes on from the cursor";
}

TEST_F(WaveformTest, RunningGeneratorsAreSavedAndContinueAfterLoading) {
    auto g = Generator(3, 0.25f);
    auto idle = Generator(3, 1.0f);
    g->m_fScale = 3.0f;
    Pin(*g, "Start");
    Step(0);
    Step(); // phase 0.125
    SSaveContext context(8);
    ZVariant saved;
    const uint64_t group = JqBeginJobGroup(4);
    waves->Save(saved, context);
    JqEndJobGroup();
    JqWaitJob(group);
    const auto* record = ZVariantRef(saved).As<SWaveformGeneratorManagerSaveData>();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_aGenerators.Size(), 1u) << "only running generators";
    EXPECT_EQ(context.GetEntityRef(record->m_aGenerators[0]), g->GetEntityRef());
    EXPECT_FLOAT_EQ(record->m_aGeneratorData[0].m_fTime, 0.125f);
    EXPECT_FLOAT_EQ(record->m_aGeneratorData[0].m_fScale, 3.0f);

    // Loaded into a fresh generator.
    auto restored = Generator(3, 1.0f);
    SLoadContext load;
    load.m_aEntities.PushBack(restored->GetEntityRef());
    waves->Load(saved, load);
    EXPECT_TRUE(restored->IsRunning());
    EXPECT_FLOAT_EQ(restored->m_fFrequency, 0.25f);
    EXPECT_FALSE(idle->IsRunning());
}
