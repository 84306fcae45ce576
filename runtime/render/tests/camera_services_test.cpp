// The camera entity's projection, camera manipulation, render sources with the active one, the
// renderable entity's render-state changes and visibility, and the video playback status.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/entity/tests/EntityTestSupport.h"
#include "runtime/render/CameraManipulation.h"
#include "runtime/render/RenderSources.h"
#include "runtime/render/ZCameraEntity.h"

using entity_test::TNativeClass;

namespace {

constexpr float kPi = 3.14159265f;

// At the origin looking along +Y (minus Z of the camera is +Y), up +Z.
SMatrix LookingAlongY() { return SMatrix(float4(1, 0, 0, 0), float4(0, 0, 1, 0), float4(0, -1, 0, 0), float4(0, 0, 0, 1)); }

void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class Cameras : public entity_test::SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        RegisterCameraEntityTypes();
        m_pCameras = std::make_unique<TNativeClass<ZCameraEntity>>();
    }
    void TearDown() override {
        m_pCameras.reset();
        SlotTableTest::TearDown();
    }
    std::unique_ptr<TNativeClass<ZCameraEntity>> m_pCameras;
};

TEST_F(Cameras, TheProjectionIsRebuiltOnlyWhenItChanges) {
    auto camera = m_pCameras->Make();
    EXPECT_NE(camera->QueryInterface(TypeOf<ICameraEntity>()), nullptr);
    EXPECT_NE(camera->QueryInterface(TypeOf<ZRenderableEntity>()), nullptr);
    const uint32_t start = camera->GetProjectionUpdates();
    camera->SetFieldOfView(60.0f); // unchanged
    EXPECT_EQ(camera->GetProjectionUpdates(), start);
    camera->SetFieldOfView(45.0f);
    EXPECT_EQ(camera->GetProjectionUpdates(), start + 1);
    EXPECT_NE(camera->GetRenderStateChanges() & 1u, 0u);
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->GetFieldOfView(), 0.0f);
    camera->SetPerspective(kPi / 2.0f, 2.0f, 0.5f, 100.0f);
    EXPECT_FALSE(camera->IsOrthographic());
    EXPECT_NEAR(camera->GetFieldOfView(), 90.0f, 1e-4f);
    EXPECT_EQ(camera->GetAspectRatio(), 2.0f);
    EXPECT_EQ(camera->GetNearPlane(), 0.5f);
    EXPECT_EQ(camera->GetFarPlane(), 100.0f);
    EXPECT_EQ(camera->GetProjectionUpdates(), start + 3);
}

TEST_F(Cameras, TheActiveSourceIsTheFirstVisibleOneThatReportsItselfActive) {
    auto first = m_pCameras->Make();
    auto second = m_pCameras->Make();
    bool firstActive = true;
    bool secondActive = true;
    struct SActive {
        bool* m_pFlag;
        bool IsActive() { return *m_pFlag; }
    } firstFlag{&firstActive}, secondFlag{&secondActive};
    EXPECT_TRUE(FindActiveRenderSourceEntity().IsEmpty());
    AddRenderDestinationSource(first->GetEntityRef(), ZDelegate<bool()>(&firstFlag, &SActive::IsActive));
    AddRenderDestinationSource(second->GetEntityRef(), ZDelegate<bool()>(&secondFlag, &SActive::IsActive));
    AddRenderDestinationSource(first->GetEntityRef(), ZDelegate<bool()>(&secondFlag, &SActive::IsActive)); // listed once
    first->SetVisible(true);
    second->SetVisible(true);
    EXPECT_EQ(FindActiveRenderSourceEntity(), first->GetEntityRef());
    firstActive = false;
    EXPECT_EQ(FindActiveRenderSourceEntity(), second->GetEntityRef());
    second->SetVisible(false);
    EXPECT_TRUE(FindActiveRenderSourceEntity().IsEmpty());
    RemoveRenderDestinationSource(first->GetEntityRef());
    RemoveRenderDestinationSource(second->GetEntityRef());
    second->SetVisible(true);
    EXPECT_TRUE(FindActiveRenderSourceEntity().IsEmpty());
}

TEST_F(Cameras, RenderStateChangesAreTakenOnceAndVisibilityIsTheLastPass) {
    auto camera = m_pCameras->Make();
    camera->TakeRenderStateChanges();
    camera->MarkRenderStateChanged(4);
    camera->MarkRenderStateChanged(2);
    EXPECT_EQ(camera->TakeRenderStateChanges(), 6u);
    EXPECT_EQ(camera->TakeRenderStateChanges(), 0u);
    EXPECT_FALSE(IsRenderableEntityVisible(camera.get()));
    camera->SetVisibleInLastPass(true);
    EXPECT_TRUE(IsRenderableEntityVisible(camera.get()));
    EXPECT_FALSE(IsRenderableEntityVisible(nullptr));

    GetVideoPlaybackStatus().m_nFlags = ZVideoPlaybackStatus::kVideoUpdatesHeld | 2u;
    EXPECT_TRUE(GetVideoPlaybackStatus().AreVideoUpdatesHeld());
    GetVideoPlaybackStatus().OnRenderModuleStart();
    EXPECT_FALSE(GetVideoPlaybackStatus().AreVideoUpdatesHeld());
    EXPECT_EQ(GetVideoPlaybackStatus().m_nFlags, 2u);
    GetVideoPlaybackStatus().m_nFlags = 0;
}

TEST(CameraManipulation, TurnsFollowTheRightHandRuleAndTheStatedSigns) {
    ExpectNear(RotateAboutAxis(float4(1, 0, 0, 0), float4(0, 0, 1, 0), kPi / 2.0f), float4(0, 1, 0, 0));
    // Turned in place 90 degrees to the right: looking along +X, the position kept.
    SMatrix camera = LookingAlongY();
    camera.Trans = float4(1, 2, 3, 1);
    const SMatrix right = RotateCameraInPlace(camera, 90.0f, 0.0f, float4(0, 0, 0, 1));
    ExpectNear(right.ZAxis, float4(-1, 0, 0, 0));
    ExpectNear(right.Trans, float4(1, 2, 3, 1));
    // Raised 30 degrees: the view climbs.
    const SMatrix up = RotateCameraInPlace(LookingAlongY(), 0.0f, 30.0f, float4(0, 0, 0, 1));
    EXPECT_NEAR(-up.ZAxis.z, std::sin(30.0f * kPi / 180.0f), 1e-4f);
    // Along the view, a tenth with precision.
    ExpectNear(MoveCameraAlongView(LookingAlongY(), 10.0f, false).Trans, float4(0, 10, 0, 1));
    ExpectNear(MoveCameraAlongView(LookingAlongY(), 10.0f, true).Trans, float4(0, 1, 0, 1));
    // Orbiting a point ahead a quarter turn to the right carries the camera round it.
    const SMatrix orbited = OrbitCameraAboutPoint(LookingAlongY(), float4(0, 10, 0, 1), kPi / 2.0f, 0.0f);
    const float4 offset = orbited.Trans - float4(0, 10, 0, 1);
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z), 10.0f, 1e-3f);
    ExpectNear(orbited.Trans, float4(-10, 10, 0, 1), 1e-3f);
}

TEST(CameraManipulation, FramingPutsTheBoxOnTheViewAxisFarEnoughToFit) {
    TArray<ZSpatialEntity*> none;
    float4 minimum, maximum;
    ComputeEntitiesBoundingBox(none, minimum, maximum);
    EXPECT_EQ(minimum.x, kEmptyBoundsMin);
    EXPECT_EQ(maximum.z, kEmptyBoundsMax);

    // A cube of radius sqrt(3) ahead: the camera on the axis through its centre, keeping its
    // orientation, at a distance where the sphere fits 90 degrees vertically (aspect 1).
    const SMatrix framed = FrameCameraOnBox(LookingAlongY(), float4(-1, 19, -1, 1), float4(1, 21, 1, 1), 90.0f, 1.0f);
    ExpectNear(framed.ZAxis, LookingAlongY().ZAxis);
    EXPECT_NEAR(framed.Trans.x, 0.0f, 1e-4f);
    EXPECT_NEAR(framed.Trans.z, 0.0f, 1e-4f);
    const float distance = 20.0f - framed.Trans.y;
    EXPECT_GE(distance, std::sqrt(3.0f) / std::sin(45.0f * kPi / 180.0f) - 1e-3f);
    // Orthographic: in front by the radius plus the near distance.
    const SMatrix flat = FrameCameraOnBoxOrthographic(LookingAlongY(), float4(-1, 19, -1, 1), float4(1, 21, 1, 1), 0.5f);
    EXPECT_NEAR(20.0f - flat.Trans.y, std::sqrt(3.0f) + 0.5f, 1e-4f);
    // One unit behind the first entity along the camera's Z axis.
    ExpectNear(FrameCameraOnFirstEntity(LookingAlongY(), float4(0, 20, 0, 1), 1.0f).Trans, float4(0, 19, 0, 1));
}

} // namespace
