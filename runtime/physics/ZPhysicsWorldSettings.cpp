#include "runtime/physics/ZPhysicsWorldSettings.h"

#include <utility>

ZPhysicsWorldSettings& GetPhysicsWorldSettings() {
    static ZPhysicsWorldSettings s_Settings;
    return s_Settings;
}

IPhysicsWorldSettingsSink* ZPhysicsWorldSettings::SetSink(IPhysicsWorldSettingsSink* sink) {
    return std::exchange(m_pSink, sink);
}

void ZPhysicsWorldSettings::SetGravity(const float4& gravity) {
    m_vGravity = gravity;
    ++m_nGravityCalls;
    if (m_pSink != nullptr) m_pSink->SetGravity(gravity);
}

void ZPhysicsWorldSettings::SetIntegrationRate(uint16_t rate) {
    m_nIntegrationRate = rate;
    ++m_nIntegrationRateCalls;
    if (m_pSink != nullptr) m_pSink->SetIntegrationRate(rate);
}

void ZPhysicsWorldSettings::SetMaxNumSubSteps(uint32_t steps) {
    m_nMaxNumSubSteps = steps;
    ++m_nSubStepCalls;
    if (m_pSink != nullptr) m_pSink->SetMaxNumSubSteps(steps);
}

void ZPhysicsWorldSettings::SetSceneTray(bool enabled) {
    m_bSceneTray = enabled;
    ++m_nSceneTrayCalls;
    if (m_pSink != nullptr) m_pSink->SetSceneTray(enabled);
}

void ZPhysicsWorldSettings::SetWorldBounds(const float4& minimum, const float4& maximum) {
    m_vWorldMin = minimum;
    m_vWorldMax = maximum;
    ++m_nWorldBoundsCalls;
    if (m_pSink != nullptr) m_pSink->SetWorldBounds(minimum, maximum);
}

void ZPhysicsWorldSettings::ResetRecord() {
    IPhysicsWorldSettingsSink* sink = m_pSink;
    *this = ZPhysicsWorldSettings();
    m_pSink = sink;
}
