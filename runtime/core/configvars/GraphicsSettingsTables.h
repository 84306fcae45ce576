#pragma once
// The player's graphics quality and display choices: two process-wide tables with static storage,
// filled with their names, limits and initial values before main runs. Code addresses a row by its
// index (EQualitySetting, EDisplaySetting).
//
// Each row ties a setting to its value name in the settings store (a 32-bit value), to the
// application option that may override it and, for quality rows, to the config variable or console
// command that turns the row's level into render settings. The graphics settings manager loads,
// overrides, applies, saves and reports them; the settings_ console commands change single rows;
// the window set-up reads the display rows; the options screens read and write the rows.
//
// Only the value words change after start-up. The quality rows are written without a lock by the
// thread that runs console commands (the main thread in practice); the display rows are written
// under the graphics settings manager's lock.
#include <cstddef>
#include <cstdint>

#include "runtime/core/string/ZString.h"

struct SQualitySettingRow {
    ZString m_sName;        // value name in the settings store
    ZString m_sOptionKey;   // application option whose non-empty text overrides the value
    ZString m_sConfigName;  // config variable or command given the renderer level; empty when none
    int32_t m_nMin;         // lowest allowed value
    int32_t m_nMax;         // highest allowed value
    int32_t m_nValue;       // current value
    int32_t m_nSavedValue;  // value last written to the settings store
};
static_assert(sizeof(SQualitySettingRow) == 64);
static_assert(offsetof(SQualitySettingRow, m_sOptionKey) == 16 && offsetof(SQualitySettingRow, m_sConfigName) == 32 &&
              offsetof(SQualitySettingRow, m_nMin) == 48 && offsetof(SQualitySettingRow, m_nMax) == 52 &&
              offsetof(SQualitySettingRow, m_nValue) == 56 && offsetof(SQualitySettingRow, m_nSavedValue) == 60);

struct SDisplaySettingRow {
    ZString m_sName;          // value name in the settings store
    ZString m_sOptionKey;     // application option that overrides the value; empty when none
    int32_t m_nValue;         // current value
    int32_t m_nAppliedValue;  // value last applied to the window and device
    int32_t m_nSavedValue;    // value to go back to when a change is cancelled
};
static_assert(sizeof(SDisplaySettingRow) == 48);
static_assert(offsetof(SDisplaySettingRow, m_sOptionKey) == 16 && offsetof(SDisplaySettingRow, m_nValue) == 32 &&
              offsetof(SDisplaySettingRow, m_nAppliedValue) == 36 && offsetof(SDisplaySettingRow, m_nSavedValue) == 40);

// The names the graphics settings code uses for the same rows.
using SQualitySetting = SQualitySettingRow;
using SDisplaySetting = SDisplaySettingRow;

enum EQualitySetting : int32_t {
    eQuality_ShadowQuality = 0,
    eQuality_TextureResolution = 1,
    eQuality_TextureFilter = 2,
    eQuality_ASSAOQuality = 3,
    eQuality_MirrorQuality = 4,
    eQuality_AntiAliasing = 5,
    eQuality_LevelOfDetail = 6,
    eQuality_MotionBlur = 7,
    eQuality_SharpeningStrength = 8,
    eQuality_Bokeh = 9,
    eQuality_SimulationQuality = 10,
    eQuality_SuperSampling = 11, // thousandths: 1000 is a factor of 1.0
    eQuality_Gamma = 12,         // thousandths
    eQuality_ReflectionQuality = 13,
    eQuality_AtmosphericQuality = 14,
    eQuality_ScreenspaceShadows = 15,
    eQuality_SSRQuality = 16,
    eQuality_VRSProfile = 17,
    eQuality_RTEnabled = 18,
    eQuality_RTShadowQuality = 19,
    eQuality_RTReflectionQuality = 20,
    eQuality_SSAAMethod = 21,
    eQuality_SSAAQuality = 22,
    eQuality_QualityProfile = 23, // the preset the other rows match (0 to 3), 4 when custom
    eQuality_Count = 24,
};

// Values of eQuality_QualityProfile: the four built-in presets, then the custom profile.
inline constexpr int32_t kQualityProfileCount = 4;
inline constexpr int32_t kQualityProfileCustom = 4;

enum EDisplaySetting : int32_t {
    eDisplay_ResolutionWidth = 0,
    eDisplay_ResolutionHeight = 1,
    eDisplay_Refreshrate = 2,
    eDisplay_Fullscreen = 3,
    eDisplay_ExclusiveFullscreen = 4,
    eDisplay_VSync = 5,
    eDisplay_VSyncInterval = 6,
    eDisplay_Monitor = 7,
    eDisplay_Adapter = 8,
    eDisplay_Aspectratio = 9,
    eDisplay_WindowPosX = 10,
    eDisplay_WindowPosY = 11,
    eDisplay_WindowWidth = 12,
    eDisplay_WindowHeight = 13,
    eDisplay_Stereoscopic = 14,
    eDisplay_StereoDepth = 15,    // the bits of a float
    eDisplay_StereoStrength = 16, // the bits of a float
    eDisplay_WindowMaximized = 17,
    eDisplay_FocusLoss = 18,
    eDisplay_UseGdiCursor = 19,
    eDisplay_HDR = 20,
    eDisplay_Count = 21,
};

extern SQualitySettingRow g_aQualitySettings[eQuality_Count];
extern SDisplaySettingRow g_aDisplaySettings[eDisplay_Count];

// The value limited to the quality row's [minimum, maximum]; an index outside the table gives 0.
// Every value that comes from outside (the settings store, an application option, a console
// command) passes through this before it reaches a row.
int32_t ClampQualitySetting(int32_t index, int32_t value);

// Puts both tables back to their state before main: initial values, nothing applied or saved.
void ResetGraphicsSettingsTables();
