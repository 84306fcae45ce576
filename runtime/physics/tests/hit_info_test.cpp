// The hit description's impact magnitude and explosion extent, its registration, and the recorded
// physics world settings with the backend's sink.
#include <gtest/gtest.h>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/physics/SHitInfo.h"
#include "runtime/physics/ZPhysicsWorldSettings.h"

namespace {

TEST(HitInfo, TheImpactMagnitudeFollowsTheProjectileThenTheFlagsThenTheNormal) {
    SHitInfo hit;
    EXPECT_EQ(hit.m_nFlags, 1);
    EXPECT_EQ(hit.m_nHitFlags, 0);
    hit.m_vHitNormal = float4(0.0f, 3.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 10.0f); // twice the normal's length
    hit.m_nHitFlags = 1 << 5;
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 10000.0f);
    hit.m_nHitFlags |= 1 << 6;
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 1.0f);
    hit.m_nHitFlags = 1 << 4;
    hit.m_nDeathType = 2;
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 5.0f);
    hit.m_nDeathType = 3;
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 10000.0f);
    hit.m_Projectile.m_nFlags = 1;
    hit.m_Projectile.m_fImpactMagnitude = 42.0f;
    EXPECT_FLOAT_EQ(hit.GetImpactMagnitude(), 42.0f);
}

TEST(HitInfo, TheExplosionExtentIsTheLargestOfItsVectors) {
    SHitInfo hit;
    hit.m_Explosion.m_vReach = {1.0f, -2.0f, 3.0f};
    hit.m_Explosion.m_vExtentB = {4.0f, -5.0f, 0.0f};
    hit.m_Explosion.m_vExtentC = {-1.0f, -1.0f, 6.0f};
    const float4 extent = hit.GetExplosionExtent();
    EXPECT_EQ(extent.x, 4.0f);
    EXPECT_EQ(extent.y, -1.0f);
    EXPECT_EQ(extent.z, 6.0f);
    EXPECT_EQ(extent.w, 1.0f);
}

TEST(HitInfo, IsRegisteredOnce) {
    RegisterHitInfoType();
    RegisterHitInfoType();
    EXPECT_NE(GetTypeRegistry()->FindType("SHitInfo"), nullptr);
}

class RecordingSink final : public IPhysicsWorldSettingsSink {
public:
    void SetGravity(const float4& gravity) override { m_fGravityZ = gravity.z; }
    void SetIntegrationRate(uint16_t rate) override { m_nRate = rate; }
    void SetMaxNumSubSteps(uint32_t steps) override { m_nSteps = steps; }
    void SetSceneTray(bool enabled) override { m_bTray = enabled; }
    void SetWorldBounds(const float4&, const float4& maximum) override { m_fMaxX = maximum.x; }
    float m_fGravityZ = 0.0f;
    uint16_t m_nRate = 0;
    uint32_t m_nSteps = 0;
    bool m_bTray = false;
    float m_fMaxX = 0.0f;
};

TEST(PhysicsWorldSettings, CallsAreRecordedAndPassedToTheBackendsSink) {
    ZPhysicsWorldSettings settings;
    settings.SetGravity(float4(0, 0, -5, 0));
    settings.SetIntegrationRate(120);
    EXPECT_EQ(settings.m_vGravity.z, -5.0f);
    EXPECT_EQ(settings.m_nGravityCalls, 1u);
    EXPECT_EQ(settings.m_nIntegrationRate, 120);
    RecordingSink sink;
    EXPECT_EQ(settings.SetSink(&sink), nullptr);
    settings.SetMaxNumSubSteps(4);
    settings.SetSceneTray(true);
    settings.SetWorldBounds(float4(-1, -1, -1, 1), float4(9, 9, 9, 1));
    EXPECT_EQ(sink.m_nSteps, 4u);
    EXPECT_TRUE(sink.m_bTray);
    EXPECT_EQ(sink.m_fMaxX, 9.0f);
    EXPECT_EQ(settings.m_nWorldBoundsCalls, 1u);
    settings.ResetRecord();
    EXPECT_EQ(settings.m_nGravityCalls, 0u);
    EXPECT_EQ(settings.SetSink(nullptr), &sink);
    settings.SetGravity(float4(0, 0, -1, 0));
    EXPECT_EQ(sink.m_fGravityZ, 0.0f); // no sink any more
}

} // namespace
