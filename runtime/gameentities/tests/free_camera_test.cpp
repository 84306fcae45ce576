// The free camera controls: the game style's maps, steps, speeds, field of view, roll and modes; the
// editor style's drag, zoom and framing of the selection.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEntitiesTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/EntityCameraClip.h"
#include "runtime/gameentities/ZFreeCameraControlEntity.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"
#include "runtime/render/ZCameraEntity.h"

using namespace game_entities_test;
using entity_test::TNativeClass;

namespace {

constexpr float kStep = 0.1f;

class FreeCamera : public GameEntities {
protected:
    void SetUp() override {
        GameEntities::SetUp();
        RegisterCameraEntityTypes();
        m_pKeyboard = m_Input.Devices().AddKeyboard();
        m_pMouse = m_Input.Devices().AddMouse();
        m_pPad = m_Input.Devices().AddGameControl();
        m_pCameras = std::make_unique<TNativeClass<ZCameraEntity>>();
        m_pCamera = m_pCameras->Make();
        m_pCamera->m_fFovYDeg = 60.0f;
        // At the origin looking along +Y (view along minus Z of the camera), up +Z.
        m_pCamera->SetWorldMatrix(SMatrix(float4(1, 0, 0, 0), float4(0, 0, 1, 0), float4(0, -1, 0, 0), float4(0, 0, 0, 1)));
    }
    void TearDown() override {
        m_pCamera.reset();
        GameEntities::TearDown();
    }
    // One input frame and one control step.
    template <typename TControl>
    void Step(TControl& control) {
        m_Input.Advance(int64_t(kStep * 1048576.0f));
        control.Step(kStep);
    }
    float4 Position() { return m_pCamera->GetWorldPosition(); }
    float4 View() {
        const SMatrix world = m_pCamera->GetWorldMatrix();
        return float4(-world.ZAxis.x, -world.ZAxis.y, -world.ZAxis.z, 0);
    }

    ZScopedTestApplication m_Application;
    ZScopedInputEnvironment m_Input;
    ZScriptedKeyboard* m_pKeyboard = nullptr;
    ZScriptedMouse* m_pMouse = nullptr;
    ZScriptedGameControl* m_pPad = nullptr;
    std::unique_ptr<TNativeClass<ZCameraEntity>> m_pCameras;
    std::unique_ptr<ZCameraEntity> m_pCamera;
};

// A control of the class on the camera, active.
template <typename TControl>
class WithControl : public FreeCamera {
protected:
    void SetUp() override {
        FreeCamera::SetUp();
        m_pControls = std::make_unique<TNativeClass<TControl>>();
        m_pControl = m_pControls->Make();
        m_pControl->SetCamera(m_pCamera->GetEntityRef());
        m_pControl->SetActive(true);
    }
    void TearDown() override {
        m_pControl.reset();
        FreeCamera::TearDown();
    }
    std::unique_ptr<TNativeClass<TControl>> m_pControls;
    std::unique_ptr<TControl> m_pControl;
};

using GameStyle = WithControl<ZFreeCameraControlEntity>;

TEST_F(GameStyle, ItsMapsAreParsedWithTheSecondBlockedAndItHoldsTheCamera) {
    ZActionMapTree* root = m_Input.Actions().GetRoot();
    ZActionMapTree* first = ZInputActionManager::FindActionNode(root, "FreeCamControl0");
    ZActionMapTree* second = ZInputActionManager::FindActionNode(root, "FreeCamControl1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_nFlags & eActionFlag_Blocked, 0);
    EXPECT_NE(second->m_nFlags & eActionFlag_Blocked, 0);
    EXPECT_EQ(m_pControl->GetCamera(), m_pCamera.get());
    EXPECT_EQ(m_pControl->GetTargetFieldOfView(), 60.0f);
    EXPECT_NEAR(m_pControl->GetElevation(), 0.0f, 1e-4f);
    EXPECT_EQ(m_pControl->GetFixedRotationStep(), 5);
    EXPECT_TRUE(ZFreeCameraControlEntity::BuildMapText(1, false).StartsWith("FreeCamControl1={TiltCamera"));
}

TEST_F(GameStyle, TheKeysMoveTheCameraAlongItsAxes) {
    // "MoveX" is (right - left) + (d - a): "a" makes it -1, against the camera's X axis.
    m_pKeyboard->PressKey("a");
    Step(*m_pControl);
    EXPECT_NEAR(Position().x, -4.0f * kStep, 1e-4f);
    m_pKeyboard->ReleaseKey("a");
    m_pKeyboard->PressKey("space"); // world-space mode
    m_pKeyboard->PressKey("q");     // "MoveZ" = (pgdn - pgup) + (q - e) = +1, taken negated: down
    Step(*m_pControl);
    EXPECT_NEAR(Position().z, -4.0f * kStep, 1e-4f);
    EXPECT_NEAR(Position().y, 0.0f, 1e-5f);
}

TEST_F(GameStyle, FixedStepsTurnOnceUntilTheInputComesBack) {
    m_Application.SetOption("FREECAM_INPUT_ROTATION_DEGREE"_zs, "15"_zs);
    auto control = m_pControls->Make();
    control->SetCamera(m_pCamera->GetEntityRef());
    control->SetActive(true);
    m_pKeyboard->PressKey("f");
    m_pKeyboard->PressKey("a"); // "MoveX" -1: a turn to the left by 15 degrees
    Step(*control);
    EXPECT_NEAR(std::atan2(-View().x, View().y) * 180.0f / 3.14159265f, 15.0f, 1e-3f);
    Step(*control); // held: no second step
    EXPECT_NEAR(std::atan2(-View().x, View().y) * 180.0f / 3.14159265f, 15.0f, 1e-3f);
    m_pKeyboard->ReleaseKey("a");
    Step(*control);
    m_pKeyboard->PressKey("a");
    Step(*control);
    EXPECT_NEAR(std::atan2(-View().x, View().y) * 180.0f / 3.14159265f, 30.0f, 1e-3f);
    m_pKeyboard->ReleaseKey("a");
    Step(*control);
    m_pKeyboard->PressKey("d"); // the other way
    Step(*control);
    EXPECT_NEAR(std::atan2(-View().x, View().y) * 180.0f / 3.14159265f, 15.0f, 1e-3f);
}

TEST_F(GameStyle, TheSpeedModifierChangesTheMultiplierPastHalfAStick) {
    m_pPad->SetButton("b", true);
    m_pPad->SetAxis("lefty", 0.4f);
    Step(*m_pControl);
    EXPECT_EQ(m_pControl->GetTranslationMultiplier(), 1.0f);
    m_pPad->SetAxis("lefty", 0.6f);
    Step(*m_pControl);
    EXPECT_NEAR(m_pControl->GetTranslationMultiplier(), 1.0f + kStep * 0.6f * 3.6f, 1e-4f);
    m_pPad->SetAxis("lefty", -1.0f);
    for (int i = 0; i < 200; ++i) Step(*m_pControl);
    EXPECT_NEAR(m_pControl->GetTranslationMultiplier(), 0.1f, 1e-5f); // kept in [0.1, 10]
}

TEST_F(GameStyle, TheLeftBumperHandsTheControlToTheGame) {
    m_pPad->SetButton("left_bumper", true);
    m_pKeyboard->PressKey("a");
    Step(*m_pControl);
    EXPECT_TRUE(m_pControl->IsGameControlActive());
    EXPECT_NEAR(Position().x, 0.0f, 1e-6f);
    m_pPad->SetButton("left_bumper", false);
    Step(*m_pControl);
    EXPECT_FALSE(m_pControl->IsGameControlActive());
}

TEST_F(GameStyle, CtrlRollsAndChangesTheFieldOfViewWhichStayInTheirRanges) {
    m_pKeyboard->PressKey("lctrl");
    m_pKeyboard->PressKey("d"); // roll instead of moving
    for (int i = 0; i < 50; ++i) Step(*m_pControl);
    EXPECT_NEAR(Position().x, 0.0f, 1e-6f);
    EXPECT_NEAR(m_pControl->GetRoll(), 80.0f, 1e-3f); // kept in [-80, 80]
    m_pKeyboard->ReleaseKey("d");
    m_pKeyboard->PressKey("x"); // level the camera again
    Step(*m_pControl);
    EXPECT_EQ(m_pControl->GetRoll(), 0.0f);
    EXPECT_NEAR(m_pCamera->GetWorldMatrix().XAxis.z, 0.0f, 1e-5f);
    m_pKeyboard->ReleaseKey("x");
    m_pKeyboard->PressKey("w"); // "MoveY" -1: the field of view widens (its input is -"MoveY")
    for (int i = 0; i < 400; ++i) Step(*m_pControl);
    EXPECT_EQ(m_pControl->GetTargetFieldOfView(), 170.0f);
    EXPECT_NEAR(m_pControl->GetFieldOfViewFactor(), 2.0f, 1e-5f);
    m_pKeyboard->ReleaseKey("w");
    m_pKeyboard->PressKey("s"); // slower as the factor falls, but it never falls below 0.1
    for (int i = 0; i < 3000; ++i) Step(*m_pControl);
    EXPECT_EQ(m_pControl->GetTargetFieldOfView(), 5.0f);
    EXPECT_EQ(m_pCamera->GetFieldOfView(), 5.0f);
    EXPECT_NEAR(m_pControl->GetFieldOfViewFactor(), 0.1f, 1e-5f);
    m_pKeyboard->ReleaseKey("s");
    m_pKeyboard->PressKey("z"); // back to the reference
    Step(*m_pControl);
    EXPECT_EQ(m_pControl->GetTargetFieldOfView(), 60.0f);
}

TEST_F(GameStyle, TiltNeverPassesEightyDegrees) {
    m_pPad->SetAxis("righty", 1.0f);
    for (int i = 0; i < 100; ++i) Step(*m_pControl);
    EXPECT_NEAR(m_pControl->GetElevation(), 80.0f, 1e-3f);
    EXPECT_NEAR(std::asin(View().z) * 180.0f / 3.14159265f, 80.0f, 0.05f);
}

TEST_F(GameStyle, AssigningAnotherCameraGivesTheFirstItsProjectionBack) {
    m_pCamera->SetOrthographic(true);
    m_pControl->SetCamera(ZEntityRef());
    EXPECT_FALSE(m_pCamera->IsOrthographic());
    EXPECT_EQ(m_pCamera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(m_pControl->GetCamera(), nullptr);
    Step(*m_pControl); // no camera: nothing, the clip values are put back
    GetEntityCameraClipPair().m_fFar = 10.0f;
    Step(*m_pControl);
    EXPECT_EQ(GetEntityCameraClipPair().m_fFar, 3000.0f);
}

TEST_F(FreeCamera, UserStatementsThatDoNotParseAreDroppedNotFatal) {
    m_Application.SetOption("FREECAM_INPUT"_zs, "MyAction{0}=hold(kb,a);"_zs);
    {
        TNativeClass<ZFreeCameraControlEntity> controls;
        auto control = controls.Make();
        EXPECT_NE(ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), "MyAction0"), nullptr);
        EXPECT_NE(ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), "MyAction1"), nullptr);
    }
    m_Application.SetOption("FREECAM_INPUT"_zs, "Broken{0}=hold(kb,;"_zs);
    platform::DebugOutputCapture capture;
    TNativeClass<ZFreeCameraControlEntity> controls;
    auto control = controls.Make(); // the program goes on
    EXPECT_NE(capture.Text().find("FREECAM_INPUT"), std::string::npos);
    ZActionMapTree* map = ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), "FreeCamControl0");
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->FindChild("ActivateGameControl0"), nullptr); // the built-in statements are whole
    EXPECT_EQ(map->FindChild("Broken0"), nullptr);
}

// ---- editor style ----------------------------------------------------------------------------------------------

using EditorStyle = WithControl<ZFreeCameraControlEditorStyleEntity>;

TEST_F(EditorStyle, ScrollingWithTheRightButtonChangesOnlyTheSpeed) {
    m_pMouse->SetButton("mb2", true);
    m_pMouse->Move(0, 0, 1.0f);
    Step(*m_pControl);
    EXPECT_NEAR(m_pControl->GetSpeedFactor(), 1.8f, 1e-5f);
    EXPECT_NEAR(Position().y, 0.0f, 1e-5f);
    m_pMouse->SetButton("mb2", false);
    m_pMouse->Move(0, 0, 1.0f); // without it the wheel moves along the view
    Step(*m_pControl);
    EXPECT_NEAR(Position().y, 2.0f, 1e-4f);
    m_pKeyboard->PressKey("w"); // forward by the speed
    Step(*m_pControl);
    EXPECT_NEAR(Position().y, 2.0f + 1.8f * kStep, 1e-4f);
}

TEST_F(EditorStyle, ZoomingToTheSelectionFramesItThenMovesBehindItsFirstEntity) {
    // No selection: the camera stays, the pivot goes to the origin.
    m_pKeyboard->PressKey("z");
    Step(*m_pControl);
    EXPECT_NEAR(Position().y, 0.0f, 1e-6f);
    EXPECT_EQ(m_pControl->GetPivot().x, 0.0f);
    m_pKeyboard->ReleaseKey("z");
    Step(*m_pControl);

    TNativeClass<ZSpatialEntity> spatials;
    TNativeClass<ZSelectionForFreeCameraEditorStyleEntity> selections;
    auto target = spatials.Make();
    target->SetWorldPosition({0, 20, 0});
    auto selection = selections.Make();
    selection->m_selection.PushBack(target->GetEntityRef());
    selection->Start();
    ASSERT_EQ(GetFreeCameraSelectionList().Size(), 1u);
    m_pKeyboard->PressKey("z");
    Step(*m_pControl); // framed: the box (a point) on the view axis
    EXPECT_TRUE(m_pControl->IsFramed());
    EXPECT_NEAR(Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Position().y, 20.0f, 1e-4f);
    EXPECT_EQ(m_pControl->GetPivot().y, 20.0f);
    m_pKeyboard->ReleaseKey("z");
    Step(*m_pControl);
    m_pKeyboard->PressKey("z"); // framed already: one unit behind the first entity
    Step(*m_pControl);
    EXPECT_FALSE(m_pControl->IsFramed());
    EXPECT_NEAR(Position().y, 19.0f, 1e-4f);
    selection->Stop();
    EXPECT_EQ(GetFreeCameraSelectionList().Size(), 0u);
}

TEST_F(EditorStyle, TheRightButtonTurnsTheCameraInPlace) {
    m_pMouse->SetCursorPosition(100, 100);
    m_pMouse->SetButton("mb2", true);
    Step(*m_pControl); // the drag starts here
    m_pMouse->SetCursorPosition(150, 100);
    Step(*m_pControl);
    EXPECT_NEAR(Position().x, 0.0f, 1e-6f);
    // 50 pixels x 0.16 degrees: turned 8 degrees to the right.
    EXPECT_NEAR(std::atan2(View().x, View().y) * 180.0f / 3.14159265f, 8.0f, 1e-3f);
}

} // namespace
