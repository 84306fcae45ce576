// The value shaping entities: interpolator, smooth operator, envelope follower, curve evaluator and
// colour array.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEntitiesTestSupport.h"
#include "runtime/localization/testing/ZTestBoolCondition.h"
#include "runtime/gameentities/ZValueShapingEntities.h"

using namespace game_entities_test;
using entity_test::TNativeClass;

namespace {

constexpr uint32_t kOutput = Crc32Of("Output");
constexpr uint32_t kStopped = Crc32Of("Stopped");

// A straight line from 0 at 0 to end at 1 (the polynomial c1·t of the first key).
void SetLinear(ZCurve& curve, float end = 1.0f) {
    const SCurveKey keys[] = {{0.0f, 0.0f, 0, 0, 0, 0, end, 0.0f}, {1.0f, end, 0, 0, 0, 0, 0, end}};
    curve.SetKeys(keys, 2);
}

class ValueShaping : public GameEntities {
protected:
    void SetUp() override {
        GameEntities::SetUp();
        Play();
    }
    // The float of every Output signal, in order.
    std::vector<float> Outputs() const {
        std::vector<float> out;
        for (const auto& signal : m_Recorder.Signals()) {
            if (signal.m_nPin == kOutput) out.push_back(*static_cast<const float*>(signal.m_Value.GetData()));
        }
        return out;
    }
    ZPinRecorder m_Recorder;
};

TEST_F(ValueShaping, TheInterpolatorRunsItsCurveAndEndsOnTheEndValueExactly) {
    TNativeClass<ZValueInterpolator> interpolators;
    auto interpolator = interpolators.Make();
    m_Recorder.Listen(*interpolator, kOutput);
    m_Recorder.Listen(*interpolator, kStopped);
    SetLinear(interpolator->m_Curve, 0.5f); // ends at half way: the last output is still the end value
    interpolator->m_fEndValue = 10.0f;
    EXPECT_TRUE(Pin(*interpolator, "StartFrom", 2.0f)); // no time: ignored
    EXPECT_FALSE(interpolator->IsRunning());
    ASSERT_TRUE(Set(*interpolator, "m_fEvaluationTime", 1.0f));
    Pin(*interpolator, "StartFrom", 2.0f);
    EXPECT_TRUE(interpolator->IsRunning());
    Pin(*interpolator, "StartFrom", 7.0f); // while running: ignored
    RunFrame(0.5f);
    RunFrame(0.25f);
    RunFrame(0.5f);
    EXPECT_FALSE(interpolator->IsRunning());
    const std::vector<float> outputs = Outputs();
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_NEAR(outputs[0], 0.25f * 8.0f + 2.0f, 1e-4f); // curve(0.5) = 0.25
    EXPECT_NEAR(outputs[1], 0.375f * 8.0f + 2.0f, 1e-4f);
    EXPECT_EQ(outputs[2], 10.0f);
    EXPECT_EQ(m_Recorder.Count(kStopped), 1u);
    RunFrame(0.5f); // no longer registered
    EXPECT_EQ(Outputs().size(), 3u);
}

TEST_F(ValueShaping, AStoppedOrPausedInterpolatorSendsNoFinalOutput) {
    TNativeClass<ZValueInterpolator> interpolators;
    auto interpolator = interpolators.Make();
    m_Recorder.Listen(*interpolator, kOutput);
    m_Recorder.Listen(*interpolator, kStopped);
    SetLinear(interpolator->m_Curve);
    interpolator->m_fEvaluationTime = 1.0f;
    interpolator->m_bUseRealTime = false;
    Pin(*interpolator, "StartFrom", 0.0f);
    RunFrame(0.5f, true); // game time stands still
    EXPECT_NEAR(Outputs().back(), 0.0f, 1e-6f);
    RunFrame(0.5f);
    EXPECT_NEAR(Outputs().back(), 0.5f * interpolator->m_fEndValue, 1e-6f);
    Pin(*interpolator, "Stop");
    EXPECT_EQ(m_Recorder.Count(kStopped), 1u);
    Pin(*interpolator, "Stop"); // not running: nothing
    EXPECT_EQ(m_Recorder.Count(kStopped), 1u);
    EXPECT_EQ(Outputs().size(), 2u);
}

TEST_F(ValueShaping, TheSmoothOperatorJumpsFirstThenEasesByItsMode) {
    TNativeClass<ZSmoothOperator> smooths;
    auto smooth = smooths.Make();
    m_Recorder.Listen(*smooth, kOutput);
    smooth->m_fTransitionTime = 1.0f;
    smooth->m_eSmoothingMode = eSmoothing_SineEaseOut;
    Pin(*smooth, "Input", 4.0f); // no initial value: jumps on the next update
    RunFrame(0.1f);
    EXPECT_EQ(smooth->m_fCurrentValue, 4.0f);
    Pin(*smooth, "Input", 4.0f); // equal: signalled at once, nothing starts
    EXPECT_EQ(Outputs().back(), 4.0f);
    Pin(*smooth, "Input", 8.0f);
    RunFrame(0.5f);
    EXPECT_NEAR(smooth->m_fCurrentValue, 4.0f + 4.0f * std::sin(0.25f * 3.14159265f), 1e-4f);
    RunFrame(0.5f);
    EXPECT_NEAR(smooth->m_fCurrentValue, 8.0f, 1e-5f); // reached at the transition time
    EXPECT_FALSE(smooth->IsUpdating());

    smooth->m_eSmoothingMode = eSmoothing_Exponential;
    Pin(*smooth, "Input", 0.0f);
    for (int i = 0; i < 40 && smooth->IsUpdating(); ++i) RunFrame(0.1f);
    EXPECT_FALSE(smooth->IsUpdating());
    EXPECT_LT(std::fabs(smooth->m_fCurrentValue), 0.001f);
}

TEST_F(ValueShaping, TheEnvelopeFollowerFollowsWhileItsConditionAllows) {
    TNativeClass<ZEnvelopeFollower> envelopes;
    auto envelope = envelopes.Make();
    m_Recorder.Listen(*envelope, kOutput);
    envelope->m_fAttackTime = 0.0f; // no attack: the stages never move while the input rises
    envelope->m_fReleaseTime = 1.0f;
    Pin(*envelope, "Input", 1.0f);
    RunFrame(0.5f);
    EXPECT_EQ(envelope->GetStage(0), 0.0f);
    envelope->m_fAttackTime = 1.0f;
    RunFrame(1.0f); // a time constant moves the first stage 99 percent of the step
    EXPECT_NEAR(envelope->GetStage(0), 0.99f, 1e-4f);
    EXPECT_GT(envelope->GetStage(0), envelope->GetStage(1));
    EXPECT_GT(envelope->GetStage(1), envelope->GetStage(2));
    envelope->m_fSmoothness = 1.0f;
    RunFrame(0.1f);
    EXPECT_NEAR(Outputs().back(), envelope->GetStage(2), 1e-6f);
}

TEST_F(ValueShaping, AFalseUpdateConditionHoldsTheEnvelopeUntilItTurnsTrue) {
    ZEntityType* record = ZTestBoolCondition::MakeRecord();
    {
        ZTestBoolCondition flag(record);
        TNativeClass<ZEnvelopeFollower> envelopes;
        auto envelope = envelopes.Make();
        envelope->m_fAttackTime = 1.0f;
        envelope->m_rUpdateCondition = flag.GetEntityRef();
        envelope->Activate(0);
        Pin(*envelope, "Input", 1.0f);
        EXPECT_FALSE(envelope->IsUpdating());
        RunFrame(0.5f);
        EXPECT_EQ(envelope->GetStage(0), 0.0f);
        flag.m_bValue = true;
        m_Conditions.NotifyListeners(TEntityRef<IBoolCondition>(flag.GetEntityRef()), true);
        EXPECT_TRUE(envelope->IsUpdating());
        RunFrame(0.5f);
        EXPECT_GT(envelope->GetStage(0), 0.0f);
        envelope->Deactivate(0); // stops listening; the update stays
        EXPECT_TRUE(envelope->IsUpdating());
    }
    ZEntityType::Delete(record);
}

TEST_F(ValueShaping, TheCurveEvaluatorAndTheColourArray) {
    TNativeClass<ZCurveEvaluator> curves;
    auto curve = curves.Make();
    m_Recorder.Listen(*curve, kOutput);
    ZCurve line;
    SetLinear(line, 2.0f);
    ASSERT_TRUE(Set(*curve, "m_Curve", line)); // through its accessor
    Pin(*curve, "Input", 0.25f);
    EXPECT_NEAR(Outputs().back(), 0.5f, 1e-6f);
    curve->m_bSendValueOnInit = true;
    curve->m_fInitInput = 5.0f; // beyond the last key: its value
    curve->Start();
    EXPECT_NEAR(Outputs().back(), 2.0f, 1e-6f);

    TNativeClass<ZColorArrayEntity> arrays;
    auto colors = arrays.Make();
    m_Recorder.Listen(*colors, Crc32Of("Value"));
    Pin(*colors, "Get", int32_t(0)); // empty: nothing
    EXPECT_EQ(m_Recorder.Count(Crc32Of("Value")), 0u);
    for (float i = 0; i < 3; ++i) colors->m_ColorArray.PushBack(SColorRGB{i, 0.0f, 0.0f});
    struct SCase {
        int32_t m_nIndex;
        bool m_bWrap;
        float m_fExpected;
    } const cases[] = {{-1, true, 2}, {-1, false, 0}, {5, true, 2}, {5, false, 2}, {-3, true, 0}, {-4, true, 2}, {1, false, 1}};
    for (const SCase& c : cases) {
        colors->m_bWrapIndex = c.m_bWrap;
        Pin(*colors, "Get", c.m_nIndex);
        EXPECT_EQ(m_Recorder.Last<SColorRGB>(Crc32Of("Value")).r, c.m_fExpected) << c.m_nIndex << " " << c.m_bWrap;
    }
}

} // namespace
