// Camera triggers (cone, plane-aligned, plane) and the active camera spatial.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEntitiesTestSupport.h"
#include "runtime/gameentities/ZCameraTriggerEntities.h"
#include "runtime/render/RenderSources.h"
#include "runtime/render/ZCameraEntity.h"

using namespace game_entities_test;
using entity_test::TNativeClass;

namespace {

bool AlwaysActive() { return true; }

class CameraTriggers : public GameEntities {
protected:
    void SetUp() override {
        GameEntities::SetUp();
        RegisterCameraEntityTypes();
        m_pCameras = std::make_unique<TNativeClass<ZCameraEntity>>();
        m_pSpatials = std::make_unique<TNativeClass<ZSpatialEntity>>();
        m_pCamera = m_pCameras->Make();
        m_pReference = m_pSpatials->Make();
        AddRenderDestinationSource(m_pCamera->GetEntityRef(), ZDelegate<bool()>(&AlwaysActive));
    }
    void TearDown() override {
        RemoveRenderDestinationSource(m_pCamera->GetEntityRef());
        m_pCamera.reset();
        m_pReference.reset();
        GameEntities::TearDown();
    }
    // The camera at p, looking along the direction (world up +Z).
    void Look(SVector3 p, float4 direction) {
        const float4 z(-direction.x, -direction.y, -direction.z, 0);
        float4 x(direction.y, -direction.x, 0, 0);
        if (std::fabs(direction.x) + std::fabs(direction.y) < 1e-6f) x = float4(1, 0, 0, 0);
        const float4 y(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x, 0);
        m_pCamera->SetWorldMatrix(SMatrix(x, y, z, float4(p.x, p.y, p.z, 1)));
    }

    std::unique_ptr<TNativeClass<ZCameraEntity>> m_pCameras;
    std::unique_ptr<TNativeClass<ZSpatialEntity>> m_pSpatials;
    std::unique_ptr<ZCameraEntity> m_pCamera;
    std::unique_ptr<ZSpatialEntity> m_pReference;
    ZPinRecorder m_Recorder;
};

TEST_F(CameraTriggers, TheViewerIsTheActiveCameraElseTheOrigin) {
    Look({1, 2, 3}, float4(0, 1, 0, 0));
    SCameraViewer viewer = GetCameraViewer();
    EXPECT_NEAR(viewer.m_vPosition.y, 2.0f, 1e-5f);
    EXPECT_NEAR(viewer.m_vDirection.y, 1.0f, 1e-5f);
    RemoveRenderDestinationSource(m_pCamera->GetEntityRef());
    viewer = GetCameraViewer();
    EXPECT_EQ(viewer.m_vPosition.x, 0.0f);
    EXPECT_EQ(viewer.m_vDirection.z, 1.0f);
    AddRenderDestinationSource(m_pCamera->GetEntityRef(), ZDelegate<bool()>(&AlwaysActive));
}

TEST_F(CameraTriggers, TheConeTriggerAnswersInsideItsApertureAndNeverAtItsApex) {
    TNativeClass<ZCameraConeTriggerEntity> cones;
    auto cone = cones.Make();
    const uint32_t inside = Crc32Of("InsideCone"), outside = Crc32Of("OutsideCone");
    m_Recorder.Listen(*cone, inside);
    m_Recorder.Listen(*cone, outside);
    cone->m_referenceObject = m_pReference->GetEntityRef();
    cone->m_alignment = ECameraConeAlignment(0); // +X
    ASSERT_TRUE(Set(*cone, "Aperture", 180.0f));  // the half space in front of +X
    EXPECT_NEAR(cone->GetAperture(), 180.0f, 1e-3f);
    cone->Start();
    Play();
    Look({0, 0, 0}, float4(0, 1, 0, 0)); // at the apex: outside
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(outside), 1u);
    EXPECT_FALSE(cone->GetValue());
    Look({5, 1, 0}, float4(0, 1, 0, 0));
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(inside), 1u);
    EXPECT_TRUE(cone->GetValue());
    RunFrame(0.016f); // no change: no signal
    EXPECT_EQ(m_Recorder.Signals().size(), 2u);
    Look({0, 5, 0}, float4(0, 1, 0, 0)); // on the boundary plane: outside
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(outside), 2u);
    // A level start makes it signal its answer again.
    m_NamedEvents.RaiseEvent(eNamedGameEvent_SceneStarting);
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(outside), 3u);
    cone->Stop();
}

TEST_F(CameraTriggers, ThePlaneTriggerReportsItsSidesWithTheThreshold) {
    TNativeClass<ZCameraPlaneTriggerEntity> planes;
    auto plane = planes.Make();
    const uint32_t positive = Crc32Of("OnPositiveSide"), within = Crc32Of("WithinThreshold"), negative = Crc32Of("OnNegativeSide");
    for (const uint32_t pin : {positive, within, negative}) m_Recorder.Listen(*plane, pin);
    plane->m_referenceObject = m_pReference->GetEntityRef();
    plane->m_plane = ECameraPlaneAlignment(0); // the reference's Z axis
    plane->Start();
    Play();
    Look({0, 0, 0}, float4(0, 1, 0, 0)); // on the plane with threshold 0: negative
    RunFrame(0.016f);
    EXPECT_EQ(plane->GetSide(), ZCameraPlaneTriggerEntity::SIDE_NEGATIVE);
    plane->m_mThreshold = 1.0f;
    struct SCase {
        float m_fZ;
        int32_t m_nSide;
    } const cases[] = {{1.0f, ZCameraPlaneTriggerEntity::SIDE_WITHIN}, {1.5f, ZCameraPlaneTriggerEntity::SIDE_POSITIVE},
                       {-0.5f, ZCameraPlaneTriggerEntity::SIDE_WITHIN}, {-1.0f, ZCameraPlaneTriggerEntity::SIDE_NEGATIVE}};
    for (const SCase& c : cases) {
        Look({0, 0, c.m_fZ}, float4(0, 1, 0, 0));
        RunFrame(0.016f);
        EXPECT_EQ(plane->GetSide(), c.m_nSide) << c.m_fZ;
    }
    EXPECT_EQ(m_Recorder.Count(within), 2u);
    plane->Stop();
}

TEST_F(CameraTriggers, NothingIsSignalledInTheEditorUnlessAsked) {
    TNativeClass<ZCameraPlaneTriggerEntity> planes;
    auto plane = planes.Make();
    m_Recorder.Listen(*plane, Crc32Of("OnPositiveSide"));
    plane->m_referenceObject = m_pReference->GetEntityRef();
    plane->Start();
    Look({0, 0, 3}, float4(0, 1, 0, 0));
    RunFrame(0.016f); // the game loop is stopped
    EXPECT_EQ(m_Recorder.Count(Crc32Of("OnPositiveSide")), 0u);
    EXPECT_EQ(plane->GetSide(), ZCameraPlaneTriggerEntity::SIDE_UNKNOWN);
    plane->m_sendSignalsInEditMode = true;
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(Crc32Of("OnPositiveSide")), 1u);
    plane->Stop();
}

TEST_F(CameraTriggers, ThePlaneAlignedTriggerFollowsTheViewWhileEnabled) {
    TNativeClass<ZCameraPlaneAlignedTriggerEntity> aligneds;
    auto aligned = aligneds.Make();
    const uint32_t entered = Crc32Of("EnteredTolerance"), exited = Crc32Of("ExitedTolerance"), tolerance = Crc32Of("WithinTolerance");
    for (const uint32_t pin : {entered, exited, tolerance}) m_Recorder.Listen(*aligned, pin);
    aligned->m_referenceObject = m_pReference->GetEntityRef();
    aligned->m_alignment = ECameraPlaneAlignedAlignment(1); // +Y
    aligned->SetTolerance(10.0f);
    Play();
    aligned->Start();
    Look({0, 0, 0}, float4(1, 0, 0, 0));
    RunFrame(0.016f); // not aligned, as it started: nothing
    EXPECT_TRUE(m_Recorder.Signals().empty());
    Look({0, 0, 0}, float4(0.1f, 0.995f, 0, 0));
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(entered), 1u);
    EXPECT_TRUE(m_Recorder.Last<bool>(tolerance));
    EXPECT_TRUE(aligned->GetValue());
    Pin(*aligned, "Enable", false); // disabled: its answer stays
    Look({0, 0, 0}, float4(1, 0, 0, 0));
    RunFrame(0.016f);
    EXPECT_TRUE(aligned->GetValue());
    m_NamedEvents.RaiseEvent(eNamedGameEvent_SceneStarting); // signals its answer again at once
    EXPECT_EQ(m_Recorder.Count(entered), 2u);
    Pin(*aligned, "Enable", true);
    RunFrame(0.016f);
    EXPECT_EQ(m_Recorder.Count(exited), 1u);
    aligned->Stop();
}

TEST_F(CameraTriggers, TheActiveCameraSpatialHangsUnderTheActiveCamera) {
    TNativeClass<ZActiveCameraSpatial> followers;
    auto follower = followers.Make();
    follower->Init();
    Play();
    RunFrame(0.016f);
    EXPECT_EQ(follower->GetLinkedParent(), m_pCamera.get());
    RemoveRenderDestinationSource(m_pCamera->GetEntityRef());
    RunFrame(0.016f);
    EXPECT_EQ(follower->GetLinkedParent(), nullptr);
    AddRenderDestinationSource(m_pCamera->GetEntityRef(), ZDelegate<bool()>(&AlwaysActive));
    follower.reset();
}

} // namespace
