#include "runtime/gameentities/ZValueShapingEntities.h"

#include <cmath>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/localization/EntityClassDescription.h"

namespace {

constexpr uint32_t kOutputPin = Crc32Of("Output");
constexpr uint32_t kStoppedPin = Crc32Of("Stopped");
constexpr float kPi = 3.14159265358979f;

} // namespace

// ---- value interpolator ---------------------------------------------------------------------------

void* ZValueInterpolator::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZValueInterpolator::OnStartFrom(float value) {
    if (m_fEvaluationTime <= 0.0f || m_bRunning) return;
    m_fElapsed = 0.0f;
    m_fStartValue = value;
    m_Update.Register(this, &ZValueInterpolator::FrameUpdate);
    m_bRunning = true;
}

void ZValueInterpolator::OnStop() {
    if (!m_bRunning) return;
    m_Update.Unregister();
    m_bRunning = false;
    SignalOutputPin(kStoppedPin);
}

void ZValueInterpolator::FrameUpdate(const SGameUpdateEvent& event) {
    m_fElapsed += TicksToSeconds(m_bUseRealTime ? event.m_nRealTimeDelta : event.m_nGameTimeDelta);
    if (m_fEvaluationTime <= m_fElapsed) {
        m_Update.Unregister();
        m_bRunning = false;
        SignalFloatPin(*this, kOutputPin, m_fEndValue);
        SignalOutputPin(kStoppedPin);
        return;
    }
    const float c = m_Curve.Evaluate(m_fElapsed / m_fEvaluationTime);
    SignalFloatPin(*this, kOutputPin, c * (m_fEndValue - m_fStartValue) + m_fStartValue);
}

// ---- smooth operator ---------------------------------------------------------------------------------

void* ZSmoothOperator::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZSmoothOperator::OnInput(float value) {
    m_fStartValue = m_fCurrentValue;
    m_fTargetValue = value;
    m_fElapsed = 0.0f;
    if (!m_bHasInitialValue || m_fTransitionTime < 0.005f) {
        m_fStartValue = value;
        m_bHasInitialValue = true;
    }
    if (value != m_fCurrentValue) {
        m_Update.Register(this, &ZSmoothOperator::FrameUpdate);
    } else {
        SignalFloatPin(*this, kOutputPin, value);
    }
}

void ZSmoothOperator::OnTransitionTime(float seconds) {
    m_fStartValue = m_fCurrentValue;
    m_fTransitionTime = seconds;
    m_fElapsed = 0.0f;
}

void ZSmoothOperator::RestartTransition() {
    m_fStartValue = m_fCurrentValue;
    m_fElapsed = 0.0f;
}

void ZSmoothOperator::FrameUpdate(const SGameUpdateEvent& event) {
    m_fElapsed += TicksToSeconds(event.m_nRealTimeDelta);
    if (m_fTransitionTime <= 0.0f) {
        m_fCurrentValue = m_fTargetValue;
        SignalFloatPin(*this, kOutputPin, m_fCurrentValue);
        return;
    }
    float b = m_fElapsed / m_fTransitionTime;
    if (m_eSmoothingMode == eSmoothing_Exponential) {
        const float k = std::pow(0.001f, b);
        m_fCurrentValue = (1.0f - k) * (m_fTargetValue - m_fCurrentValue) + 1e-7f + m_fCurrentValue;
        if (std::fabs(m_fCurrentValue - m_fTargetValue) < 0.001f) m_Update.Unregister();
        SignalFloatPin(*this, kOutputPin, m_fCurrentValue);
        return;
    }
    if (b >= 1.0f) {
        m_Update.Unregister();
        b = 1.0f;
    }
    if (m_eSmoothingMode == eSmoothing_SineEaseOut) {
        b = std::sin(b * kPi * 0.5f);
    } else if (m_eSmoothingMode == eSmoothing_CosineEaseInOut) {
        b = 0.5f - 0.5f * std::cos(b * kPi);
    }
    m_fCurrentValue = (m_fTargetValue - m_fStartValue) * b + m_fStartValue;
    SignalFloatPin(*this, kOutputPin, m_fCurrentValue);
}

// ---- envelope follower ---------------------------------------------------------------------------------

void* ZEnvelopeFollower::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZEnvelopeFollower::OnInput(float value) {
    m_fInput = value;
    UpdateRegistration();
}

void ZEnvelopeFollower::UpdateRegistration() {
    IBoolCondition* condition = m_rUpdateCondition.GetRawPointer();
    const bool wanted = condition == nullptr || condition->GetValue();
    if (m_Update.IsRegistered() && !wanted) {
        m_Update.Unregister();
    } else if (!m_Update.IsRegistered() && wanted) {
        m_Update.Register(this, &ZEnvelopeFollower::FrameUpdate);
    }
}

void ZEnvelopeFollower::Activate(uint32_t) {
    ZBoolConditionManager* conditions = ZBoolConditionManager::GetInstance();
    if (m_rUpdateCondition.GetRawPointer() == nullptr || conditions == nullptr) return;
    if (!m_bListening) {
        conditions->AddListener(m_rUpdateCondition, TEntityRef<IBoolConditionListener>(GetEntityRef()));
        m_bListening = true;
    }
    UpdateRegistration();
}

void ZEnvelopeFollower::Deactivate(uint32_t) {
    ZBoolConditionManager* conditions = ZBoolConditionManager::GetInstance();
    if (!m_bListening || conditions == nullptr) return;
    conditions->RemoveListener(m_rUpdateCondition, TEntityRef<IBoolConditionListener>(GetEntityRef()));
    m_bListening = false;
}

void ZEnvelopeFollower::OnConditionChanged(const TEntityRef<IBoolCondition>&, bool) { UpdateRegistration(); }

void ZEnvelopeFollower::FrameUpdate(const SGameUpdateEvent& event) {
    const float dt = TicksToSeconds(event.m_nRealTimeDelta);
    const float time = m_fInput <= m_aStages[0] ? m_fReleaseTime : m_fAttackTime;
    const float a = time > 0.0f ? 1.0f - std::pow(0.01f, dt / time) : 0.0f;
    m_aStages[0] += (m_fInput - m_aStages[0]) * a;
    m_aStages[1] += (m_aStages[0] - m_aStages[1]) * a;
    m_aStages[2] += (m_aStages[1] - m_aStages[2]) * a;
    SignalFloatPin(*this, kOutputPin, (m_aStages[2] - m_aStages[0]) * m_fSmoothness + m_aStages[0]);
}

// ---- curve evaluator and colour array -----------------------------------------------------------------------

void* ZCurveEvaluator::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZCurveEvaluator::Start() {
    if (m_bSendValueOnInit) OnInput(m_fInitInput);
}

void ZCurveEvaluator::OnInput(float x) { SignalFloatPin(*this, kOutputPin, m_Curve.Evaluate(x)); }

void* ZColorArrayEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZColorArrayEntity::OnGet(int32_t index) {
    const int32_t count = int32_t(m_ColorArray.Size());
    if (count == 0) return;
    int32_t k;
    if (m_bWrapIndex) {
        k = int32_t(std::abs(int64_t(index)) % count);
        if (index < 0 && k > 0) k = count - k;
    } else {
        k = index < 0 ? 0 : (index >= count ? count - 1 : index);
    }
    const SColorRGB color = m_ColorArray[uint32_t(k)];
    const ZVariantRef argument(color);
    SignalOutputPin(Crc32Of("Value"), &argument);
}
