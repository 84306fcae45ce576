// The graphics settings commands: what the settings_ commands write and queue, and which render
// variables the _Callback commands set.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/configvars/ConfigCommandText.h"
#include "runtime/core/configvars/GraphicsSettingsCommands.h"
#include "runtime/core/configvars/GraphicsSettingsTables.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/configvars/ShadingRateConfigVars.h"
#include "runtime/core/configvars/UpscalerConfigVars.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"

namespace {

using QueuedChanges = std::vector<std::pair<uint32_t, int32_t>>;

class SettingsCommands : public ::testing::Test {
protected:
    SConfigValueSnapshot m_Snapshot;
    ZRecordingSettingsTarget m_Target;
};

TEST_F(SettingsCommands, ResolutionQueuesWidthThenHeight) {
    RunWords({"settings_SetResolution", "1920x1080"});
    EXPECT_EQ(m_Target.m_Queued, (QueuedChanges{{0, 1920}, {1, 1080}}));

    m_Target.m_Queued.clear();
    RunWords({"settings_SetResolution", "1920"});
    RunWords({"settings_SetResolution"});
    EXPECT_TRUE(m_Target.m_Queued.empty());

    RunWords({"settings_SetResolution", "800x600x32"});
    EXPECT_EQ(m_Target.m_Queued, (QueuedChanges{{0, 800}, {1, 600}}));
    EXPECT_EQ(m_Target.m_nQualityChanges, 0);
}

TEST_F(SettingsCommands, DisplayCommandsQueueTheirRowsWithinRange) {
    struct Case { const char* command; const char* argument; QueuedChanges queued; };
    const Case cases[] = {
        {"settings_SetFullscreenOption", "0", {{3, 0}, {4, 0}}},
        {"settings_SetFullscreenOption", "1", {{3, 1}, {4, 0}}},
        {"settings_SetFullscreenOption", "2", {{3, 1}, {4, 1}}},
        {"settings_SetFullscreenOption", "3", {}},
        {"settings_SetFullscreenOption", "-1", {}},
        {"settings_vsync", "1", {{5, 1}}},
        {"settings_vsync", "2", {}},
        {"settings_SetVSyncInterval", "2", {{6, 2}}},
        {"settings_SetVSyncInterval", "0", {}},
        {"settings_SetVSyncInterval", "3", {}},
        {"settings_SetHDR", "0", {{20, 0}}},
        {"settings_SetHDR", "-5", {}},
    };
    for (const Case& c : cases) {
        m_Target.m_Queued.clear();
        RunWords({c.command, c.argument});
        EXPECT_EQ(m_Target.m_Queued, c.queued) << c.command << " " << c.argument;
    }
    EXPECT_EQ(m_Target.m_nQualityChanges, 0);
}

TEST_F(SettingsCommands, QualityCommandsWriteTheirRowOnlyWithinRangeAndRunTheApplySequence) {
    struct Case { const char* command; int32_t row; int32_t min; int32_t max; };
    const Case cases[] = {
        {"settings_SetShadowQuality", eQuality_ShadowQuality, 0, 4},
        {"settings_SetTextureQuality", eQuality_TextureResolution, 0, 2},
        {"settings_SetTextureFilter", eQuality_TextureFilter, 0, 4},
        {"settings_SetASSAOQuality", eQuality_ASSAOQuality, 0, 5},
        {"settings_SetAntialiasing", eQuality_AntiAliasing, 0, 1},
        {"settings_SetDetailLOD", eQuality_LevelOfDetail, 0, 3},
        {"settings_SetMotionBlur", eQuality_MotionBlur, 0, 3},
        {"settings_SetSharpening", eQuality_SharpeningStrength, 0, 3},
        {"settings_SetSimulationQuality", eQuality_SimulationQuality, 0, 1},
        {"settings_SetReflectionQuality", eQuality_ReflectionQuality, 0, 3},
        {"settings_SetAtmosphericQuality", eQuality_AtmosphericQuality, 0, 1},
        {"settings_SetScreenspaceShadows", eQuality_ScreenspaceShadows, 0, 1},
        {"settings_SetSSRQuality", eQuality_SSRQuality, 0, 3},
        {"settings_SetVRSProfile", eQuality_VRSProfile, 0, 3},
        {"settings_RTEnabled", eQuality_RTEnabled, 0, 1},
        {"settings_RTShadowEnabled", eQuality_RTShadowQuality, 0, 1},
        {"settings_RTReflectionEnabled", eQuality_RTReflectionQuality, 0, 1},
        {"settings_SetSSAAMethod", eQuality_SSAAMethod, 0, 3},
        {"settings_SetSSAAQuality", eQuality_SSAAQuality, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command's range is its row's range.
        EXPECT_EQ(g_aQualitySettings[c.row].m_nMin, c.min);
        EXPECT_EQ(g_aQualitySettings[c.row].m_nMax, c.max);
        g_aQualitySettings[c.row].m_nValue = 77;
        m_Target.m_nQualityChanges = 0;
        const std::string above = std::to_string(c.max + 1);
        RunWords({c.command, above.c_str()});
        RunWords({c.command, "-1"});
        RunWords({c.command});
        EXPECT_EQ(g_aQualitySettings[c.row].m_nValue, 77);
        EXPECT_EQ(m_Target.m_nQualityChanges, 0);

        const std::string top = std::to_string(c.max);
        RunWords({c.command, top.c_str()});
        EXPECT_EQ(g_aQualitySettings[c.row].m_nValue, c.max);
        RunWords({c.command, "0"});
        EXPECT_EQ(g_aQualitySettings[c.row].m_nValue, 0);
        EXPECT_EQ(m_Target.m_nQualityChanges, 2);
    }
    EXPECT_TRUE(m_Target.m_Queued.empty());
}

TEST_F(SettingsCommands, SupersamplingAndGammaTakeThousandthsOfADecimalNumber) {
    struct Case { const char* command; const char* argument; int32_t row; int32_t value; };
    const Case cases[] = {
        {"settings_SetSuperSampling", "1.5", eQuality_SuperSampling, 1500},
        {"settings_SetSuperSampling", "0.5", eQuality_SuperSampling, 500},
        {"settings_SetSuperSampling", "4", eQuality_SuperSampling, 4000},
        {"settings_SetSuperSampling", "0.4", eQuality_SuperSampling, -1},
        {"settings_SetSuperSampling", "4.1", eQuality_SuperSampling, -1},
        {"settings_SetSuperSampling", "1e30", eQuality_SuperSampling, -1},
        {"settings_SetSuperSampling", "nan", eQuality_SuperSampling, -1},
        {"settings_SetGamma", "2", eQuality_Gamma, 2000},
        {"settings_SetGamma", "1.2", eQuality_Gamma, 1200},
        {"settings_SetGamma", "2.1", eQuality_Gamma, -1},
        {"settings_SetGamma", "-1", eQuality_Gamma, -1},
    };
    for (const Case& c : cases) {
        g_aQualitySettings[c.row].m_nValue = -1;
        RunWords({c.command, c.argument});
        EXPECT_EQ(g_aQualitySettings[c.row].m_nValue, c.value) << c.command << " " << c.argument;
    }
    EXPECT_EQ(m_Target.m_nQualityChanges, 5);
}

TEST(SettingsCommandsWithoutManager, StillWriteQualityRowsAndDropDisplayRequests) {
    SConfigValueSnapshot snapshot;
    ASSERT_EQ(GetGraphicsSettingsCommandTarget(), nullptr);
    RunWords({"settings_SetShadowQuality", "3"});
    EXPECT_EQ(g_aQualitySettings[eQuality_ShadowQuality].m_nValue, 3);
    RunWords({"settings_SetResolution", "640x480"});
    EXPECT_EQ(g_aDisplaySettings[eDisplay_ResolutionWidth].m_nValue, 0);
}

// ---- _Callback commands ------------------------------------------------------------------------

TEST_F(SettingsCommands, LevelCallbacksSetTheirVariablesPerLevel) {
    RunWords({"ASSAOQuality_Callback", "0"});
    EXPECT_EQ(g_render_disableSSAO.m_nValue, 1);
    EXPECT_EQ(g_render_ASSAOEnabled.m_nValue, 0);
    EXPECT_EQ(g_render_fASSAOQualityLevel.m_nValue, 0);
    RunWords({"ASSAOQuality_Callback", "3"});
    EXPECT_EQ(g_render_disableSSAO.m_nValue, 0);
    EXPECT_EQ(g_render_ASSAOEnabled.m_nValue, 1);
    EXPECT_EQ(g_render_fASSAOQualityLevel.m_nValue, 2);
    RunWords({"ASSAOQuality_Callback", "9"});
    EXPECT_EQ(g_render_fASSAOQualityLevel.m_nValue, 4);

    RunWords({"Mirror_Callback", "1"});
    EXPECT_EQ(g_render_enablePCMirrors.m_nValue, 1);
    RunWords({"Mirror_Callback", "0"});
    EXPECT_EQ(g_render_enablePCMirrors.m_nValue, 0);

    RunWords({"LOD_Callback", "0"});
    EXPECT_EQ(g_PC_AmplifierLOD.m_fValue, 0.9f);
    EXPECT_EQ(g_PC_AmplifierFoliage.m_fValue, 1.0f);
    EXPECT_EQ(g_PC_AmplifierGate.m_fValue, 0.9f);
    RunWords({"LOD_Callback", "3"});
    EXPECT_EQ(g_PC_AmplifierLOD.m_fValue, 3.0f);
    EXPECT_EQ(g_PC_AmplifierFoliage.m_fValue, 2.0f);
    EXPECT_EQ(g_PC_AmplifierGate.m_fValue, 1.2f);

    struct Case { const char* argument; float taps; };
    const Case blur[] = {{"0", 0.0f}, {"1", 4.0f}, {"2", 16.0f}, {"7", 64.0f}, {"-2", 0.0f}};
    for (const Case& c : blur) {
        RunWords({"MotionBlur_Callback", c.argument});
        EXPECT_EQ(g_render_MotionBlurTaps.m_fValue, c.taps) << c.argument;
    }

    RunWords({"SSAAQuality_Callback", "0"});
    EXPECT_EQ(g_render_XessPerfQualityValue.m_nValue, 1);
    EXPECT_EQ(g_render_DlssPerfQualityValue.m_nValue, 3);
    EXPECT_EQ(g_render_FsrPerfQualityValue.m_nValue, 1);
    RunWords({"SSAAQuality_Callback", "2"});
    EXPECT_EQ(g_render_XessPerfQualityValue.m_nValue, 3);
    EXPECT_EQ(g_render_DlssPerfQualityValue.m_nValue, 1);
    EXPECT_EQ(g_render_FsrPerfQualityValue.m_nValue, 3);
}

TEST_F(SettingsCommands, PassThroughAndClampedCallbacksSetOneVariable) {
    struct Case { const char* command; const char* argument; const ZConfigInt* variable; int32_t value; };
    const Case cases[] = {
        {"ShadowQuality_Callback", "4", &g_render_ShadowMapQuality, 4},
        {"TextureQuality_Callback", "2", &g_ts_Quality, 2},
        {"ReflectionQuality_Callback", "5", &g_render_ReflectionQuality, 3},
        {"ReflectionQuality_Callback", "-3", &g_render_ReflectionQuality, 0},
        {"AtmosphericQuality_Callback", "4", &g_render_AtmosphericScatteringQuality, 1},
        {"ScreenspaceShadows_Callback", "1", &g_render_ContactShadowsPC, 1},
        {"SSRQuality_Callback", "3", &g_render_SSRQuality, 3},
        {"VRSProfile_Callback", "2", &g_render_vrsProfile, 2},
        {"RTEnabled_Callback", "1", &g_raytracing_Enable, 1},
        {"RTShadowEnabled_Callback", "1", &g_render_enableRaytracedShadows, 1},
        {"RTReflectionsEnabled_Callback", "1", &g_render_enableRaytracedReflections, 1},
        // The apply hands the texture filter's anisotropy to the variable itself.
        {"render_anisoLevelPC", "16", &g_render_anisoLevelPC, 16},
    };
    for (const Case& c : cases) {
        RunWords({c.command, c.argument});
        EXPECT_EQ(c.variable->m_nValue, c.value) << c.command << " " << c.argument;
    }

    RunWords({"SSAAMethod_Callback", "3"});
    EXPECT_EQ(g_render_AdaptiveSupersamplingTechnique.m_nValue, 3);
    EXPECT_EQ(g_render_FsrEnable.m_nValue, 1);
    RunWords({"SSAAMethod_Callback", "2"});
    EXPECT_EQ(g_render_AdaptiveSupersamplingTechnique.m_nValue, 2);
    EXPECT_EQ(g_render_FsrEnable.m_nValue, 0);

    RunWords({"SuperSampling_Callback", "1500"});
    EXPECT_EQ(g_render_SuperSampleFactor.m_fValue, 1500.0f * 0.001f);
}

TEST_F(SettingsCommands, GammaCallbackClampsAndHandsTheGammaToTheRenderManager) {
    SDisplayGammaState& gamma = GetDisplayGammaState();
    struct Case { const char* argument; float gamma; };
    const Case cases[] = {{"500", 800 * 0.001f}, {"1000", 1.0f}, {"2000", 1200 * 0.001f}, {"1100", 1100 * 0.001f}};
    for (const Case& c : cases) {
        gamma.m_nChanged.store(0);
        RunWords({"Gamma_Callback", c.argument});
        EXPECT_EQ(gamma.m_fGamma.load(), c.gamma) << c.argument;
        EXPECT_EQ(gamma.m_nChanged.exchange(0), 1);
    }
    RunWords({"render_Gamma", "1.25"});
    EXPECT_EQ(gamma.m_fGamma.load(), 1.25f);
    EXPECT_EQ(gamma.m_nChanged.exchange(0), 1);
    RunWords({"render_Gamma"});
    EXPECT_EQ(gamma.m_nChanged.load(), 0);
    gamma.m_fGamma.store(1.0f);
}

TEST_F(SettingsCommands, CallbacksWithoutAnArgumentChangeNothing) {
    const char* callbacks[] = {
        "ShadowQuality_Callback", "TextureQuality_Callback", "ASSAOQuality_Callback", "Mirror_Callback",
        "AntiAliasing_Callback", "LOD_Callback", "MotionBlur_Callback", "Sharpening_Callback",
        "SuperSampling_Callback", "Gamma_Callback", "ReflectionQuality_Callback", "AtmosphericQuality_Callback",
        "ScreenspaceShadows_Callback", "SSRQuality_Callback", "VRSProfile_Callback", "RTEnabled_Callback",
        "RTShadowEnabled_Callback", "RTReflectionsEnabled_Callback", "SSAAMethod_Callback", "SSAAQuality_Callback",
        "render_Gamma",
    };
    for (const char* name : callbacks) ASSERT_NE(RunWords({name}), nullptr) << name;
    EXPECT_TRUE(m_Snapshot.Changed().empty());
    EXPECT_EQ(GetDisplayGammaState().m_nChanged.load(), 0);
    // Anti-aliasing and sharpening name no variable of the catalogue: nothing changes either.
    RunWords({"AntiAliasing_Callback", "1"});
    RunWords({"Sharpening_Callback", "2"});
    EXPECT_TRUE(m_Snapshot.Changed().empty());
}

TEST(ConfigCommandText, NumbersReadBackToTheSameValue) {
    char text[kConfigNumberTextSize];
    const float floats[] = {0.9f, 1.1f, 0.001f, 1500 * 0.001f, -3.75f, 123456.7f};
    for (float value : floats) {
        FormatConfigFloatText(value, text);
        EXPECT_EQ(ParseConfigFloat(text), value) << text;
        // An integer variable takes the integer part.
        EXPECT_EQ(ParseConfigInt(text), static_cast<int32_t>(value)) << text;
    }
    FormatConfigIntText(INT32_MIN, text);
    EXPECT_EQ(ParseConfigInt(text), INT32_MIN);
}

} // namespace
