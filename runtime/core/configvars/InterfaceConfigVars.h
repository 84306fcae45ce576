#pragma once
// The user interface (loading tips, modal dialogs, the profiler overlay, the end of a benchmark),
// input and play in a VR headset. The engine boot sets several from application options
// ("UI_DisableModals", "START_BENCHMARK", "AUTO_QUIT_ENGINE"), the UI options' listeners others.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigString.h"

// ---- user interface, input and VR ----------------------------------------------------------------

// Application and main loop (loading transition): non-zero shows the loading screen without a
// loading tip (otherwise a tip is chosen, the VR variant while in VR)
extern ZConfigInt g_UI_DisableLoadingTips;
// UI templates and data binding, Game UI core, Menu elements, Dynamic pages: 1 suppresses modal
// dialogs (the template expander's dialog work returns at once, the boot pages skip the no-user
// warning "UI_BOOT_NO_USER_WARNING_DESCRIPTION"); the engine boot sets it to 1 when the
// application option "UI_DisableModals" is on; the application and the level flow set it back to
// 0, and a level-flow entity sets it to 1 (Level flow and save system)
extern ZConfigInt g_UI_DisableModals;
// Menu controller and page controllers: zero stops the profile indicator's updates (the page's
// "setProfileIndicator" call with its "data" to the UI control)
extern ZConfigInt g_UI_ShowProfileIndicator;
// UI runtime (profiler overlay controller): above 0 shows the performance summary (frames per
// second and timings); the engine boot replaces a negative value with 1 when the application
// option "START_BENCHMARK" is on and with 0 otherwise
extern ZConfigInt g_UI_ShowProfileData;
// UI runtime (profiler overlay controller): above 0 shows the profiler statistics and also makes
// the summary visible
extern ZConfigInt g_UI_ShowProfileStats;
// UI runtime: at the end of a benchmark, non-zero raises "OnBenchmarkEndQuitGame", zero raises
// "OnBenchmarkEndRestartLevel"; the engine boot sets it to 1 when the application option
// "AUTO_QUIT_ENGINE" is 0 or more, else 0
extern ZConfigInt g_UI_BenchmarkEndBehavior;
// read only by name (config variable entities and conditions); the built-in default INI text sets
// it to 0 with a "ConsoleCmd" line
extern ZConfigInt g_UI_EnableMouseEvents;
// read only by name (config variable entities and conditions)
extern ZConfigString g_MainMenuSceneName;
// Input: when a caller asks for the controller type with the keyboard check, a value other than 1
// makes the answer the code for no known controller; the prompt entity that reacts to the keyboard
// mapping does nothing while it is 1
extern ZConfigInt g_Input_MayUseKeyboardMapping;
// Base character and movement base (hero movement in VR) and the test entities: above 0 takes the
// locomotion direction from the headset's look direction; set by a UI option's change listener
extern ZConfigInt g_VR_LocomotionBasedOnLookDirection;
// HUD and map: non-zero, with the VR device in its active state, lays the HUD out inside the VR
// device's safe area
extern ZConfigInt g_vr_EnableSafeArea;
// Cameras and hiding places (hero view in VR): above 0 turns the view in steps of
// vr_StepVRCameraIncrement degrees instead of smoothly; Hero movements (agility): with a VR device
// active, the two ledge probes are offset by 0.1 for value 1, 0.2 for value 2 and 0.5 otherwise;
// set by a UI option's change listener
extern ZConfigInt g_vr_StepVRCamera;
// Cameras and hiding places, Render device and VR output (VR device): degrees of one step turn;
// set by a UI option's change listener
extern ZConfigFloat g_vr_StepVRCameraIncrement;
// read only by name (config variable entities and conditions)
extern ZConfigFloat g_vr_StepVRCameraIncrementAltFast;
// read only by name (config variable entities and conditions)
extern ZConfigFloat g_vr_StepVRCameraIncrementAltSlow;
// Cameras and hiding places (hero view in VR): multiplies the smooth-turn rate and the turn
// threshold; set by a UI option's change listener
extern ZConfigFloat g_vr_TurnModifier;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_vr_LeftHandShouldFollowRightHand;
