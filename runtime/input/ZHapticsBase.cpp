#include "runtime/input/ZHapticsBase.h"

#include <algorithm>
#include <cmath>

#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/SInputFrameClock.h"
#include "runtime/input/ZGameControlDevice.h"

namespace {

// attack, decay, hold, release, peak, sustain of motor 0 and motor 1, effects 1 to 12.
constexpr float kPresetTable[ZHapticsBase::kEffectCount][2][6] = {
    {{0, 0, 0, 0.05f, 0, 0}, {0, 0.037f, 0, 0, 1, 1}},
    {{0, 0, 0, 0.05f, 0, 0}, {0, 0.04f, 0, 0, 1, 1}},
    {{0, 0.015f, 0.025f, 0.35f, 1, 0.5f}, {0, 0.04f, 0.015f, 0, 1, 1}},
    {{0, 0.017f, 0.02f, 0.3f, 1, 1}, {0, 0.04f, 0.025f, 0, 1, 1}},
    {{0, 0.02f, 0.025f, 0.3f, 1, 1}, {0, 0.04f, 0.035f, 0.1f, 1, 1}},
    {{0.09f, 0.1f, 0.5f, 0.23f, 1, 0.25f}, {0, 0.1f, 0.02f, 0, 1, 0}},
    {{0.09f, 0.5f, 0.5f, 0.23f, 1, 0.5f}, {0, 0.1f, 0.02f, 0, 1, 0}},
    {{0.03f, 0.09f, 0.12f, 0.12f, 0.6f, 0.2f}, {0, 0.07f, 0, 0, 0.6f, 0}},
    {{0.03f, 0.05f, 0.05f, 0.02f, 0.6f, 0.2f}, {0, 0.03f, 0, 0, 0.6f, 0}},
    {{0.03f, 0.09f, 0.12f, 0.02f, 0.8f, 0.2f}, {0, 0.03f, 0, 0, 0.6f, 0}},
    {{0.03f, 0.15f, 0.07f, 0.05f, 0.6f, 0.3f}, {0, 0.1f, 0.03f, 0, 0.8f, 0.8f}},
    {{0.03f, 0.15f, 0.13f, 0.05f, 0.8f, 0.4f}, {0, 0.1f, 0.05f, 0, 1, 1}},
};

float Seconds(int64_t ticks) { return float(ticks) * (1.0f / float(SInputFrameClock::kTicksPerSecond)); }

bool IsEffect(int32_t effect) { return effect >= 1 && effect <= ZHapticsBase::kEffectCount; }

} // namespace

float SHapticsEnvelope::Evaluate(float x) const {
    // A request whose delay has not run out yet plays nothing (the rise would extrapolate below
    // 0, or above the peak without an attack).
    if (!m_bEnabled || x < 0.0f) return 0.0f;
    if (x < m_fAttack) return x * m_fPeak / m_fAttack - m_fOffset;
    const float y = x - m_fAttack;
    if (y < m_fDecay) return (1.0f - y / m_fDecay) * m_fPeak + (y / m_fDecay) * m_fSustain - m_fOffset;
    const float z = y - m_fDecay;
    if (z < m_fHold) return m_fSustain - m_fOffset;
    const float w = z - m_fHold;
    if (w < m_fRelease) return (1.0f - w / m_fRelease) * m_fSustain - m_fOffset;
    return 0.0f;
}

ZHapticsBase::ZHapticsBase(ZGameControlDevice* device) : m_pDevice(device) {
    ResetOutputs();
    Init();
}

void ZHapticsBase::Init() {
    m_fLatestEnd = 0.0f;
    m_afFloor[0] = m_afFloor[1] = 0.0f;
    for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
        for (int32_t motor = 0; motor < 2; ++motor) {
            const float* row = kPresetTable[effect - 1][motor];
            SHapticsEnvelope& envelope = m_aPresets[effect].m_aMotors[motor];
            envelope.m_fAttack = row[0];
            envelope.m_fDecay = row[1];
            envelope.m_fHold = row[2];
            envelope.m_fRelease = row[3];
            envelope.m_fPeak = row[4];
            envelope.m_fSustain = row[5];
            envelope.m_fOffset = 0.0f;
            envelope.m_bEnabled = true;
        }
    }
}

float ZHapticsBase::GetEffectDuration(int32_t effect) const {
    if (!IsEffect(effect)) return 0.0f;
    return std::max(m_aPresets[effect].m_aMotors[0].GetLength(), m_aPresets[effect].m_aMotors[1].GetLength());
}

bool ZHapticsBase::CanVibrate() {
    IInputDeviceManager* manager = GetInputDeviceManager();
    ZInputDevice* last = manager != nullptr ? manager->GetLastUsedDevice() : nullptr;
    if (last != nullptr && last->GetType() != eInputDevice_GameController) {
        StopMotors();
        return false;
    }
    return m_pDevice != nullptr && m_pDevice->GetVibrationEnabled();
}

bool ZHapticsBase::PlayEffect(int32_t effect, float delay, float strength, bool important) {
    if (!CanVibrate() || m_nRequestCount >= kMaxRequests) return false;
    if (effect == 0) {
        m_nRequestCount = 0;
        m_nImportantCount = 0;
        return true;
    }
    const int64_t now = GetInputFrameClock().m_tNow;
    SHapticsRequest& request = m_aRequests[m_nRequestCount];
    request = SHapticsRequest();
    request.m_fStart = Seconds(int64_t(delay * float(SInputFrameClock::kTicksPerSecond)) + now);
    request.m_nEffect = effect;
    request.m_fStrength = strength;
    request.m_bImportant = important;
    request.m_fDuration = GetEffectDuration(effect);
    m_fLatestEnd = std::max(m_fLatestEnd, request.m_fStart + request.m_fDuration);
    ++m_nRequestCount;
    if (important) ++m_nImportantCount;
    return true;
}

void ZHapticsBase::Stop() {
    if (CanVibrate()) StopMotors();
    m_afFloor[0] = m_afFloor[1] = 0.0f;
    m_nRequestCount = 0;
    m_nImportantCount = 0;
    FlushOutputs();
}

void ZHapticsBase::SetFloor(float motor0, float motor1) {
    m_afFloor[0] = std::max(m_afFloor[0], motor0);
    m_afFloor[1] = std::max(m_afFloor[1], motor1);
}

void ZHapticsBase::Suspend() { m_bSuspended = true; }

void ZHapticsBase::SetMotors(float motor0, float motor1) {
    if (!CanVibrate()) return;
    m_SetMotor(0, motor0);
    m_SetMotor(1, motor1);
}

// Stopping the motors is remembered as sent: an effect played after a Stop, or after the keyboard
// took over, sends its first values again even when they equal those sent before the stop.
void ZHapticsBase::StopMotors() {
    m_SetMotor(0, 0.0f);
    m_SetMotor(1, 0.0f);
    m_afLastSent[0] = m_afLastSent[1] = 0.0f;
}

void ZHapticsBase::SetMotorsIfChanged(float motor0, float motor1) {
    const float values[2] = {motor0, motor1};
    for (int32_t motor = 0; motor < 2; ++motor) {
        if (values[motor] == m_afLastSent[motor]) continue;
        m_SetMotor(motor, values[motor]);
        m_afLastSent[motor] = values[motor];
    }
}

void ZHapticsBase::FlushOutputs() { m_Flush(); }

void ZHapticsBase::SetOutputs(const HapticsMotorSetter& setter, const HapticsMotorGetter& getter,
                              const HapticsFlush& flush) {
    const bool hadSetter = !m_SetMotor.IsEmpty();
    float current[2] = {0.0f, 0.0f};
    if (hadSetter) {
        current[0] = m_GetMotor(0);
        current[1] = m_GetMotor(1);
        SetMotors(0.0f, 0.0f);
        FlushOutputs();
    }
    m_SetMotor = setter;
    m_GetMotor = getter;
    m_Flush = flush;
    if (hadSetter) {
        SetMotors(current[0], current[1]);
        FlushOutputs();
    }
}

namespace {

void FlushPads() {
    if (IInputDeviceManager* manager = GetInputDeviceManager()) manager->PollDevicesOfType(eInputDevice_GameController, false);
}

} // namespace

void ZHapticsBase::ResetOutputs() {
    if (m_pDevice == nullptr) {
        SetOutputs(HapticsMotorSetter(), HapticsMotorGetter(), HapticsFlush(&FlushPads));
        return;
    }
    SetOutputs(HapticsMotorSetter(static_cast<IInputDevice*>(m_pDevice), &IInputDevice::SetVibration),
               HapticsMotorGetter(static_cast<const IInputDevice*>(m_pDevice), &IInputDevice::GetVibration),
               HapticsFlush(&FlushPads));
}

void ZHapticsBase::EvaluatePresets() {
    const SInputFrameClock& clock = GetInputFrameClock();
    const float now = Seconds(clock.m_tNow);
    const float step = Seconds(clock.m_tRealStep);
    for (int32_t i = 0; i < m_nRequestCount; ++i) {
        SHapticsRequest& request = m_aRequests[i];
        if (!IsEffect(request.m_nEffect)) continue;
        const float x = now - request.m_fStart - step;
        request.m_afMotors[0] = m_aPresets[request.m_nEffect].m_aMotors[0].Evaluate(x);
        request.m_afMotors[1] = m_aPresets[request.m_nEffect].m_aMotors[1].Evaluate(x);
        return;
    }
}

void ZHapticsBase::CombineRequests() {
    const bool gameRuns = GetInputFrameClock().m_tGameStep != 0;
    m_afMotor[0] = m_afMotor[1] = 0.0f;
    for (int32_t i = 0; i < m_nRequestCount; ++i) {
        const SHapticsRequest& request = m_aRequests[i];
        if (!gameRuns && !request.m_bImportant) continue;
        m_afMotor[0] = std::max(m_afMotor[0], request.m_afMotors[0]);
        m_afMotor[1] = std::max(m_afMotor[1], request.m_afMotors[1]);
    }
    if (gameRuns) {
        m_afMotor[0] = std::max(m_afMotor[0], m_afFloor[0]);
        m_afMotor[1] = std::max(m_afMotor[1], m_afFloor[1]);
    }
}

void ZHapticsBase::RemoveRequest(int32_t i) {
    if (m_aRequests[i].m_bImportant) --m_nImportantCount;
    for (int32_t j = i + 1; j < m_nRequestCount; ++j) m_aRequests[j - 1] = m_aRequests[j];
    --m_nRequestCount;
}

void ZHapticsBase::Update() {
    if (m_bSuspended || !CanVibrate()) {
        SetMotorsIfChanged(0.0f, 0.0f);
        return;
    }
    const SInputFrameClock& clock = GetInputFrameClock();
    const bool gameRuns = clock.m_tGameStep != 0;
    if (m_nRequestCount == 0 || (!gameRuns && m_nImportantCount == 0)) {
        if (gameRuns) {
            SetMotorsIfChanged(m_afFloor[0], m_afFloor[1]);
            m_afFloor[0] = m_afFloor[1] = 0.0f;
        } else {
            SetMotors(0.0f, 0.0f);
        }
        return;
    }
    EvaluatePresets();
    CombineRequests();
    SetMotorsIfChanged(m_afMotor[0], m_afMotor[1]);
    const float now = Seconds(clock.m_tNow);
    for (int32_t i = 0; i < m_nRequestCount;) {
        if (m_aRequests[i].m_fStart + m_aRequests[i].m_fDuration < now) {
            RemoveRequest(i);
        } else {
            ++i;
        }
    }
    m_afFloor[0] = m_afFloor[1] = 0.0f;
}
