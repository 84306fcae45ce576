#include "runtime/core/configvars/GraphicsSettingsTables.h"

namespace {

// The quality rows as they stand before main. "TextureFilter" stops at 4: its levels are the five
// anisotropy steps 1, 2, 4, 8 and 16, and settings_SetTextureFilter accepts 0 to 4 only; a higher
// stored level would index past them.
constexpr SQualitySettingRow kQualityRows[eQuality_Count] = {
    {"ShadowQuality"_zs, "SHADOW_QUALITY"_zs, "ShadowQuality_Callback"_zs, 0, 4, 0, 0},
    {"TextureResolution"_zs, "TEXTURE_QUALITY"_zs, "TextureQuality_Callback"_zs, 0, 2, 0, 0},
    {"TextureFilter"_zs, "TEXTURE_FILTER"_zs, "render_anisoLevelPC"_zs, 0, 4, 0, 0},
    {"ASSAOQuality"_zs, "ASSAO_QUALITY"_zs, "ASSAOQuality_Callback"_zs, 0, 5, 0, 0},
    {"MirrorQuality"_zs, "MIRROR_QUALITY"_zs, "Mirror_Callback"_zs, 0, 2, 0, 0},
    {"AntiAliasing"_zs, "ANTI_ALIASING"_zs, "AntiAliasing_Callback"_zs, 0, 1, 0, 0},
    {"LevelOfDetail"_zs, "LOD"_zs, "LOD_Callback"_zs, 0, 3, 0, 0},
    {"MotionBlur"_zs, "MOTION_BLUR"_zs, "MotionBlur_Callback"_zs, 0, 3, 0, 0},
    {"SharpeningStrength"_zs, "SHARPENING"_zs, "Sharpening_Callback"_zs, 0, 3, 0, 0},
    {"Bokeh"_zs, "BOKEH"_zs, "render_DepthOfFieldCS"_zs, 0, 2, 0, 0},
    {"SimulationQuality"_zs, "SIMULATION_QUALITY"_zs, ""_zs, 0, 1, 0, 0},
    {"SuperSampling"_zs, "SUPERSAMPLING"_zs, "SuperSampling_Callback"_zs, 500, 4000, 1000, 0},
    {"Gamma"_zs, "GAMMA"_zs, "Gamma_Callback"_zs, 500, 2000, 1000, 0},
    {"ReflectionQuality"_zs, "REFLECTION_QUALITY"_zs, "ReflectionQuality_Callback"_zs, 0, 3, 0, 0},
    {"AtmosphericQuality"_zs, "ATMOSPHERIC_QUALITY"_zs, "AtmosphericQuality_Callback"_zs, 0, 1, 0, 0},
    {"ScreenspaceShadows"_zs, "SCREENSPACE_SHADOWS"_zs, "ScreenspaceShadows_Callback"_zs, 0, 1, 0, 0},
    {"SSRQuality"_zs, "SSR_QUALITY"_zs, "SSRQuality_Callback"_zs, 0, 3, 0, 0},
    {"VRSProfile"_zs, "VRS_PROFILE"_zs, "VRSProfile_Callback"_zs, 0, 3, 0, 0},
    {"RTEnabled"_zs, "RT_ENABLED"_zs, "RTEnabled_Callback"_zs, 0, 1, 0, 0},
    {"RTShadowQuality"_zs, "RT_SHADOW_QUALITY"_zs, "RTShadowEnabled_Callback"_zs, 0, 1, 0, 0},
    {"RTReflectionQuality"_zs, "RT_REFLECTION_QUALITY"_zs, "RTReflectionsEnabled_Callback"_zs, 0, 1, 0, 0},
    {"SSAAMethod"_zs, "SSAA_METHOD"_zs, "SSAAMethod_Callback"_zs, 0, 3, 0, 0},
    {"SSAAQuality"_zs, "SSAA_QUALITY"_zs, "SSAAQuality_Callback"_zs, 0, 3, 0, 0},
    {"QualityProfile"_zs, "QUALITY_PROFILE"_zs, ""_zs, 0, 4, 0, 0},
};

constexpr SDisplaySettingRow kDisplayRows[eDisplay_Count] = {
    {"ResolutionWidth"_zs, "RESOLUTIONWIDTH"_zs, 0, 0, 0},
    {"ResolutionHeight"_zs, "RESOLUTIONHEIGHT"_zs, 0, 0, 0},
    {"Refreshrate"_zs, "Refreshrate"_zs, 0, 0, 0},
    {"Fullscreen"_zs, "FullScreen"_zs, 0, 0, 0},
    {"ExclusiveFullscreen"_zs, "DXGIFullScreen"_zs, 0, 0, 0},
    {"VSync"_zs, ""_zs, 0, 0, 0},
    {"VSyncInterval"_zs, ""_zs, 0, 0, 0},
    {"Monitor"_zs, "Monitor"_zs, 0, 0, 0},
    {"Adapter"_zs, "DXGIAdapter"_zs, 0, 0, 0},
    {"Aspectratio"_zs, ""_zs, 0, 0, 0},
    {"WindowPosX"_zs, "WINDOW_X"_zs, 0, 0, 0},
    {"WindowPosY"_zs, "WINDOW_Y"_zs, 0, 0, 0},
    {"WindowWidth"_zs, "WINDOW_W"_zs, 0, 0, 0},
    {"WindowHeight"_zs, "WINDOW_H"_zs, 0, 0, 0},
    {"Stereoscopic"_zs, "Stereoscopic"_zs, 0, 0, 0},
    {"Stereo_Depth"_zs, "Stereo_Depth"_zs, 0, 0, 0},
    {"Stereo_Strength"_zs, "Stereo_Strength"_zs, 0, 0, 0},
    {"WindowMaximized"_zs, "WINDOW_MAXIMIZED"_zs, 0, 0, 0},
    {"FocusLoss"_zs, ""_zs, 0, 0, 0},
    {"UseGdiCursor"_zs, ""_zs, 0, 0, 0},
    {"HDR"_zs, ""_zs, 0, 0, 0},
};

} // namespace

// Constant-initialised copies: the rows hold only static literals, so they are ready before any
// static initialiser runs, and destroying them at exit releases nothing.
constinit SQualitySettingRow g_aQualitySettings[eQuality_Count] = {
    kQualityRows[0], kQualityRows[1], kQualityRows[2], kQualityRows[3], kQualityRows[4], kQualityRows[5],
    kQualityRows[6], kQualityRows[7], kQualityRows[8], kQualityRows[9], kQualityRows[10], kQualityRows[11],
    kQualityRows[12], kQualityRows[13], kQualityRows[14], kQualityRows[15], kQualityRows[16], kQualityRows[17],
    kQualityRows[18], kQualityRows[19], kQualityRows[20], kQualityRows[21], kQualityRows[22], kQualityRows[23],
};

constinit SDisplaySettingRow g_aDisplaySettings[eDisplay_Count] = {
    kDisplayRows[0], kDisplayRows[1], kDisplayRows[2], kDisplayRows[3], kDisplayRows[4], kDisplayRows[5],
    kDisplayRows[6], kDisplayRows[7], kDisplayRows[8], kDisplayRows[9], kDisplayRows[10], kDisplayRows[11],
    kDisplayRows[12], kDisplayRows[13], kDisplayRows[14], kDisplayRows[15], kDisplayRows[16], kDisplayRows[17],
    kDisplayRows[18], kDisplayRows[19], kDisplayRows[20],
};

int32_t ClampQualitySetting(int32_t index, int32_t value) {
    if (index < 0 || index >= eQuality_Count) return 0;
    const SQualitySettingRow& row = g_aQualitySettings[index];
    if (value < row.m_nMin) return row.m_nMin;
    if (value > row.m_nMax) return row.m_nMax;
    return value;
}

void ResetGraphicsSettingsTables() {
    for (int32_t i = 0; i < eQuality_Count; ++i) {
        g_aQualitySettings[i].m_nValue = kQualityRows[i].m_nValue;
        g_aQualitySettings[i].m_nSavedValue = kQualityRows[i].m_nSavedValue;
    }
    for (int32_t i = 0; i < eDisplay_Count; ++i) {
        g_aDisplaySettings[i].m_nValue = 0;
        g_aDisplaySettings[i].m_nAppliedValue = 0;
        g_aDisplaySettings[i].m_nSavedValue = 0;
    }
}
