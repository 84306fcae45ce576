#pragma once
// The console commands of the graphics settings. The launcher (through "ConsoleCmd" texts on the
// command line), INI files, the options menu and the debug console all change graphics settings
// through them.
//
// settings_ commands change one row of the quality settings table, or ask for a display change,
// and then let the graphics settings manager apply and store the result:
//   - a quality command writes the row (GraphicsSettingsTables.h) and calls the target's
//     OnQualitySettingChanged (which recomputes the quality profile, runs the quality rows'
//     commands and saves the rows);
//   - a display command queues (row index, value) pairs with the target's QueueDisplayChange;
//     the manager applies them on its next update.
// Every command reads its first argument as atoi does and does nothing without one; a settings_
// command whose number lies outside its accepted range (negative numbers included) changes
// nothing.
//
// _Callback commands turn one quality level into render config variables; the manager runs the
// command named by each quality row with the row's renderer level. Each sets its variables by name
// with ExecuteConfigCommand (a name that no variable carries is skipped), in the order listed:
//   ShadowQuality_Callback n       render_ShadowMapQuality = n
//   TextureQuality_Callback n      ts_Quality = n
//   ASSAOQuality_Callback 0..5     render_disableSSAO 1,0,0,0,0,0; render_ASSAOEnabled 0,1,1,1,1,1;
//                                  render_fASSAOQualityLevel 0,0,1,2,3,4
//   Mirror_Callback 0..2           render_enablePCMirrors 0,1,1; render_increaseMirrorQuality 0,0,1
//   AntiAliasing_Callback n        render_EnableTAA = n
//   LOD_Callback 0..3              PC_AmplifierLOD 0.9,1,2,3; PC_AmplifierFoliage 1,1.25,1.5,2;
//                                  PC_AmplifierGate 0.9,1,1.1,1.2
//   MotionBlur_Callback 0..3       render_MotionBlurTaps 0,4,16,64
//   Sharpening_Callback 0..3       render_SharpenEnable = (n > 0); render_SharpenStrength 0,0.6,0.8,1
//   SuperSampling_Callback n       render_SuperSampleFactor = n * 0.001
//   Gamma_Callback 800..1200       runs render_Gamma with n * 0.001
//   ReflectionQuality_Callback 0..3, AtmosphericQuality_Callback 0..1, ScreenspaceShadows_Callback
//   0..1                           render_ReflectionQuality, render_AtmosphericScatteringQuality,
//                                  render_ContactShadowsPC = n
//   SSRQuality_Callback, VRSProfile_Callback, RTEnabled_Callback, RTShadowEnabled_Callback,
//   RTReflectionsEnabled_Callback  render_SSRQuality, render_vrsProfile, raytracing_Enable,
//                                  render_enableRaytracedShadows, render_enableRaytracedReflections = n
//   SSAAMethod_Callback n          render_AdaptiveSupersamplingTechnique = n; render_FsrEnable = (n == 3)
//   SSAAQuality_Callback 0..3      render_XessPerfQualityValue 1,2,3,4; render_DlssPerfQualityValue
//                                  3,0,1,2; render_FsrPerfQualityValue 1,2,3,4
// A level outside a command's range is first limited to it ("0..3" and the like above).
// render_Gamma g stores the display gamma for the render manager (GetDisplayGammaState).
#include <atomic>
#include <cstdint>

#include "runtime/core/config/ZConfigCommandCB.h"

// What the settings_ commands need of the graphics settings manager, which installs itself here.
// Without a target the quality commands still write their rows, and display requests are dropped.
class IGraphicsSettingsCommandTarget {
public:
    // Appends (display row index, value) to the manager's change queue, under its lock; called on
    // the thread that runs the console.
    virtual void QueueDisplayChange(uint32_t index, int32_t value) = 0;
    // A settings_ command has written a quality row: recompute the quality profile, apply the
    // quality settings and save them, in that order.
    virtual void OnQualitySettingChanged() = 0;

protected:
    ~IGraphicsSettingsCommandTarget() = default;
};

// Installs the target (null removes it); returns the previous one.
IGraphicsSettingsCommandTarget* SetGraphicsSettingsCommandTarget(IGraphicsSettingsCommandTarget* target);
IGraphicsSettingsCommandTarget* GetGraphicsSettingsCommandTarget();

// The display gamma that render_Gamma sets: the command stores the gamma, then sets the changed
// flag; the render manager takes the flag with an exchange and reads the gamma.
struct SDisplayGammaState {
    std::atomic<float> m_fGamma{1.0f};
    std::atomic<int32_t> m_nChanged{0};
};
SDisplayGammaState& GetDisplayGammaState();

// ---- settings_ commands (accepted argument) --------------------------------------------------

extern ZConfigCommandCB g_settings_SetResolution;        // W"x"H: queues (0, W) then (1, H)
extern ZConfigCommandCB g_settings_SetFullscreenOption;  // 0..2: queues (3, n != 0) then (4, n == 2)
extern ZConfigCommandCB g_settings_vsync;                // 0..1: queues (5, n)
extern ZConfigCommandCB g_settings_SetVSyncInterval;     // 1..2: queues (6, n)
extern ZConfigCommandCB g_settings_SetHDR;               // 0..1: queues (20, n)
extern ZConfigCommandCB g_settings_SetShadowQuality;     // 0..4: "ShadowQuality"
extern ZConfigCommandCB g_settings_SetTextureQuality;    // 0..2: "TextureResolution"
extern ZConfigCommandCB g_settings_SetTextureFilter;     // 0..4: "TextureFilter"
extern ZConfigCommandCB g_settings_SetASSAOQuality;      // 0..5: "ASSAOQuality"
extern ZConfigCommandCB g_settings_SetAntialiasing;      // 0..1: "AntiAliasing"
extern ZConfigCommandCB g_settings_SetDetailLOD;         // 0..3: "LevelOfDetail"
extern ZConfigCommandCB g_settings_SetMotionBlur;        // 0..3: "MotionBlur"
extern ZConfigCommandCB g_settings_SetSharpening;        // 0..3: "SharpeningStrength"
extern ZConfigCommandCB g_settings_SetSimulationQuality; // 0..1: "SimulationQuality"
// A decimal number f; the row takes v = f * 1000 (32-bit float, truncated) when v is in range.
extern ZConfigCommandCB g_settings_SetSuperSampling;     // v 500..4000: "SuperSampling"
extern ZConfigCommandCB g_settings_SetGamma;             // v 500..2000: "Gamma"
extern ZConfigCommandCB g_settings_SetReflectionQuality; // 0..3: "ReflectionQuality"
extern ZConfigCommandCB g_settings_SetAtmosphericQuality;// 0..1: "AtmosphericQuality"
extern ZConfigCommandCB g_settings_SetScreenspaceShadows;// 0..1: "ScreenspaceShadows"
extern ZConfigCommandCB g_settings_SetSSRQuality;        // 0..3: "SSRQuality"
extern ZConfigCommandCB g_settings_SetVRSProfile;        // 0..3: "VRSProfile"
extern ZConfigCommandCB g_settings_RTEnabled;            // 0..1: "RTEnabled"
extern ZConfigCommandCB g_settings_RTShadowEnabled;      // 0..1: "RTShadowQuality"
extern ZConfigCommandCB g_settings_RTReflectionEnabled;  // 0..1: "RTReflectionQuality"
extern ZConfigCommandCB g_settings_SetSSAAMethod;        // 0..3: "SSAAMethod"
extern ZConfigCommandCB g_settings_SetSSAAQuality;       // 0..3: "SSAAQuality"

// ---- commands run by the quality apply, and the render manager's gamma -------------------------

extern ZConfigCommandCB g_ShadowQuality_Callback;
extern ZConfigCommandCB g_TextureQuality_Callback;
extern ZConfigCommandCB g_ASSAOQuality_Callback;
extern ZConfigCommandCB g_Mirror_Callback;
extern ZConfigCommandCB g_AntiAliasing_Callback;
extern ZConfigCommandCB g_LOD_Callback;
extern ZConfigCommandCB g_MotionBlur_Callback;
extern ZConfigCommandCB g_Sharpening_Callback;
extern ZConfigCommandCB g_SuperSampling_Callback;
extern ZConfigCommandCB g_Gamma_Callback;
extern ZConfigCommandCB g_ReflectionQuality_Callback;
extern ZConfigCommandCB g_AtmosphericQuality_Callback;
extern ZConfigCommandCB g_ScreenspaceShadows_Callback;
extern ZConfigCommandCB g_SSRQuality_Callback;
extern ZConfigCommandCB g_VRSProfile_Callback;
extern ZConfigCommandCB g_RTEnabled_Callback;
extern ZConfigCommandCB g_RTShadowEnabled_Callback;
extern ZConfigCommandCB g_RTReflectionsEnabled_Callback;
extern ZConfigCommandCB g_SSAAMethod_Callback;
extern ZConfigCommandCB g_SSAAQuality_Callback;
extern ZConfigCommandCB g_render_Gamma; // a float g (atof): the display gamma
