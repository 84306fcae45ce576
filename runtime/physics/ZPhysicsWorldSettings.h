#pragma once
// ZPhysicsWorldSettings: the settings that scene entities push to the physics backend (gravity,
// integration rate, sub-steps, the scene tray) and the world bounds the scene context computes. The
// entity side calls them here; the physics backend installs its sink (IPhysicsWorldSettingsSink),
// which applies them to its physics and collision managers. Every call is also recorded (the last
// value of each setting and a count of calls), which is what tests and diagnostics read while no
// backend is installed.
//
// Main thread only.
#include <cstdint>

#include "runtime/core/math/float4.h"

class IPhysicsWorldSettingsSink {
public:
    virtual ~IPhysicsWorldSettingsSink() = default;
    // The gravity vector (the first three components are used).
    virtual void SetGravity(const float4& gravity) = 0;
    virtual void SetIntegrationRate(uint16_t rate) = 0;
    virtual void SetMaxNumSubSteps(uint32_t steps) = 0;
    // With true: builds (again) the static tray actor below the scene's static geometry.
    virtual void SetSceneTray(bool enabled) = 0;
    // Both corners zero: unbounded.
    virtual void SetWorldBounds(const float4& minimum, const float4& maximum) = 0;
};

class ZPhysicsWorldSettings final : public IPhysicsWorldSettingsSink {
public:
    void SetGravity(const float4& gravity) override;
    void SetIntegrationRate(uint16_t rate) override;
    void SetMaxNumSubSteps(uint32_t steps) override;
    void SetSceneTray(bool enabled) override;
    void SetWorldBounds(const float4& minimum, const float4& maximum) override;

    // The sink the calls go on to (the backend's; null: recorded only). Returns the previous one.
    IPhysicsWorldSettingsSink* SetSink(IPhysicsWorldSettingsSink* sink);

    // What was set last, and how often each was set.
    float4 m_vGravity = float4(0.0f, 0.0f, -9.81f, 0.0f);
    uint16_t m_nIntegrationRate = 0;
    uint32_t m_nMaxNumSubSteps = 0;
    bool m_bSceneTray = false;
    float4 m_vWorldMin = float4::Zero();
    float4 m_vWorldMax = float4::Zero();
    uint32_t m_nGravityCalls = 0;
    uint32_t m_nIntegrationRateCalls = 0;
    uint32_t m_nSubStepCalls = 0;
    uint32_t m_nSceneTrayCalls = 0;
    uint32_t m_nWorldBoundsCalls = 0;
    // Empties the record (the sink stays).
    void ResetRecord();

private:
    IPhysicsWorldSettingsSink* m_pSink = nullptr;
};

// The process's settings.
ZPhysicsWorldSettings& GetPhysicsWorldSettings();
