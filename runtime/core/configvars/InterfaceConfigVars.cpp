#include "runtime/core/configvars/InterfaceConfigVars.h"

// User interface, input and VR.
ZConfigInt g_UI_DisableLoadingTips("UI_DisableLoadingTips", 0);
ZConfigInt g_UI_DisableModals("UI_DisableModals", 0);
ZConfigInt g_UI_ShowProfileIndicator("UI_ShowProfileIndicator", 1);
ZConfigInt g_UI_ShowProfileData("UI_ShowProfileData", -1);
ZConfigInt g_UI_ShowProfileStats("UI_ShowProfileStats", 0);
ZConfigInt g_UI_BenchmarkEndBehavior("UI_BenchmarkEndBehavior", 0);
ZConfigInt g_UI_EnableMouseEvents("UI_EnableMouseEvents", 1);
ZConfigString g_MainMenuSceneName("MainMenuSceneName", "MainMenu");
ZConfigInt g_Input_MayUseKeyboardMapping("Input_MayUseKeyboardMapping", 1);
ZConfigInt g_VR_LocomotionBasedOnLookDirection("VR_LocomotionBasedOnLookDirection", 0);
ZConfigInt g_vr_EnableSafeArea("vr_EnableSafeArea", 0);
ZConfigInt g_vr_StepVRCamera("vr_StepVRCamera", 1);
ZConfigFloat g_vr_StepVRCameraIncrement("vr_StepVRCameraIncrement", 30.0f);
ZConfigFloat g_vr_StepVRCameraIncrementAltFast("vr_StepVRCameraIncrementAltFast", 50.0f);
ZConfigFloat g_vr_StepVRCameraIncrementAltSlow("vr_StepVRCameraIncrementAltSlow", 10.0f);
ZConfigFloat g_vr_TurnModifier("vr_TurnModifier", 1.0f);
ZConfigInt g_vr_LeftHandShouldFollowRightHand("vr_LeftHandShouldFollowRightHand", 0);
