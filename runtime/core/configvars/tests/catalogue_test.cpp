// The catalogue: every variable and command is registered under its name, with its kind and its
// default, and no two names share a hash; setting values through their text.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "runtime/core/configvars/GameplayConfigVars.h"
#include "runtime/core/configvars/GraphicsSettingsCommands.h"
#include "runtime/core/configvars/InterfaceConfigVars.h"
#include "runtime/core/configvars/NetworkConfigVars.h"
#include "runtime/core/configvars/OnlineConfigVars.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/configvars/ShadingRateConfigVars.h"
#include "runtime/core/configvars/UpscalerConfigVars.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"

namespace {

struct SCatalogueEntry {
    const char* m_pName;
    EConfigCommandType m_eKind;
    int32_t m_nInt;
    float m_fFloat;
    const char* m_pText; // string default; null where any non-empty text will do
};

const SCatalogueEntry kCatalogue[] = {
    {"render_UseHDR", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_HDRMax", eConfigType_Float, 0, 6.0f, nullptr},
    {"render_emissiveFadeCutoff", eConfigType_Float, 0, 40.0f, nullptr},
    {"render_CSMOnlyGlobalShadows", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_forcedisableshadow", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_enablePCShadows", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_ShadowMapQuality", eConfigType_Int, 2, 0.0f, nullptr},
    {"render_ContactShadowsPC", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_enableRaytracedShadows", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_enableRaytracedReflections", eConfigType_Int, 0, 0.0f, nullptr},
    {"raytracing_Enable", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_ReflectionQuality", eConfigType_Int, 2, 0.0f, nullptr},
    {"render_enablePCMirrors", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_SSRQuality", eConfigType_Int, 2, 0.0f, nullptr},
    {"render_BoxReflectionResolution", eConfigType_Int, 128, 0.0f, nullptr},
    {"render_BoxReflectionRenderResolution", eConfigType_Int, 256, 0.0f, nullptr},
    {"render_BoxReflectionUseBC6", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_AtmosphericScatteringQuality", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_disableSSAO", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_ASSAOEnabled", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_fASSAOQualityLevel", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_fASSAORadius", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOShadowMultiplier", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOShadowPower", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOFadeInFrom", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOFadeInTo", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOFadeOutFrom", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_fASSAOFadeOutTo", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_useCrowdWeightedDistance", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_crowdLodFadeEnable", eConfigType_Int, 0, 0.0f, nullptr},
    {"PC_AmplifierLOD", eConfigType_Float, 0, 1.0f, nullptr},
    {"PC_AmplifierGate", eConfigType_Float, 0, 1.0f, nullptr},
    {"PC_AmplifierFoliage", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_LODScaleFactorNormal", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_LODScaleFactorLinked", eConfigType_Float, 0, 1.0f, nullptr},
    {"particle_EmitterMaxDistanceScale", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_ParticleAtlasSlotMaxSizeLog2", eConfigType_Int, -1, 0.0f, nullptr},
    {"ts_Quality", eConfigType_Int, 1, 0.0f, nullptr},
    {"ts_MaxQuality", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_anisoLevelPC", eConfigType_Int, 4, 0.0f, nullptr},
    {"render_enableDOFOverride", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_DepthOfFieldCS", eConfigType_Int, 5, 0.0f, nullptr},
    {"render_MotionBlurTaps", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_disablePIP", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_stereoSeparation", eConfigType_Float, 0, 0.02f, nullptr},
    {"render_stereoConvergence", eConfigType_Float, 0, 3.0f, nullptr},
    {"render_AspectWbyH", eConfigType_Float, 0, 0.0f, nullptr},
    {"render_vsync", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_DisableAsyncCompute", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_GPUMemThreshold", eConfigType_Int, 95, 0.0f, nullptr},
    {"render_debugwaitonsubmit", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_ShowInvalidShaderWarnings", eConfigType_Int, 0, 0.0f, nullptr},
    {"settings_SetResolution", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetFullscreenOption", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_vsync", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetVSyncInterval", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetHDR", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetShadowQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetTextureQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetTextureFilter", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetASSAOQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetAntialiasing", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetDetailLOD", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetMotionBlur", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSharpening", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSimulationQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSuperSampling", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetGamma", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetReflectionQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetAtmosphericQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetScreenspaceShadows", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSSRQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetVRSProfile", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_RTEnabled", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_RTShadowEnabled", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_RTReflectionEnabled", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSSAAMethod", eConfigType_Command, 0, 0.0f, nullptr},
    {"settings_SetSSAAQuality", eConfigType_Command, 0, 0.0f, nullptr},
    {"ShadowQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"TextureQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"ASSAOQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"Mirror_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"AntiAliasing_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"LOD_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"MotionBlur_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"Sharpening_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"SuperSampling_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"Gamma_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"ReflectionQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"AtmosphericQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"ScreenspaceShadows_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"SSRQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"VRSProfile_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"RTEnabled_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"RTShadowEnabled_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"RTReflectionsEnabled_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"SSAAMethod_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"SSAAQuality_Callback", eConfigType_Command, 0, 0.0f, nullptr},
    {"render_Gamma", eConfigType_Command, 0, 0.0f, nullptr},
    {"Network_ReplicateClientInput", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_NtpSynchInterval", eConfigType_Float, 0, 60.0f, nullptr},
    {"Network_LinkedEntity_ShowDebugStats", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_DistancePriority", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_FilterBonesLOD", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_FilterBonesAlmostUnchanged", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_SendQuantizedSQVs", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_Distance_Far", eConfigType_Float, 0, 25.0f, nullptr},
    {"Network_LinkedEntity_DistanceMedium", eConfigType_Float, 0, 12.0f, nullptr},
    {"Network_LinkedEntity_LimitLOD", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_MaxLODPoints", eConfigType_Int, 30, 0.0f, nullptr},
    {"Network_LinkedEntity_LOD4Cost", eConfigType_Int, 8, 0.0f, nullptr},
    {"Network_LinkedEntity_LOD3Cost", eConfigType_Int, 3, 0.0f, nullptr},
    {"Network_LinkedEntity_LOD0Cost", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_MaxDistanceLODUpgrade", eConfigType_Float, 0, 30.0f, nullptr},
    {"Network_LinkedEntity_SendCulledPoses", eConfigType_Int, 1, 0.0f, nullptr},
    {"Network_LinkedEntity_CulledPosesPerUpdate", eConfigType_Int, 5, 0.0f, nullptr},
    {"Network_LinkedEntity_CulledPoseLOD", eConfigType_Int, 3, 0.0f, nullptr},
    {"Network_LinkedEntity_CulledPoseMinAge", eConfigType_Float, 0, 200.0f, nullptr},
    {"UI_DisableLoadingTips", eConfigType_Int, 0, 0.0f, nullptr},
    {"UI_DisableModals", eConfigType_Int, 0, 0.0f, nullptr},
    {"UI_ShowProfileIndicator", eConfigType_Int, 1, 0.0f, nullptr},
    {"UI_ShowProfileData", eConfigType_Int, -1, 0.0f, nullptr},
    {"UI_ShowProfileStats", eConfigType_Int, 0, 0.0f, nullptr},
    {"UI_BenchmarkEndBehavior", eConfigType_Int, 0, 0.0f, nullptr},
    {"UI_EnableMouseEvents", eConfigType_Int, 1, 0.0f, nullptr},
    {"MainMenuSceneName", eConfigType_String, 0, 0.0f, "MainMenu"},
    {"Input_MayUseKeyboardMapping", eConfigType_Int, 1, 0.0f, nullptr},
    {"VR_LocomotionBasedOnLookDirection", eConfigType_Int, 0, 0.0f, nullptr},
    {"vr_EnableSafeArea", eConfigType_Int, 0, 0.0f, nullptr},
    {"vr_StepVRCamera", eConfigType_Int, 1, 0.0f, nullptr},
    {"vr_StepVRCameraIncrement", eConfigType_Float, 0, 30.0f, nullptr},
    {"vr_StepVRCameraIncrementAltFast", eConfigType_Float, 0, 50.0f, nullptr},
    {"vr_StepVRCameraIncrementAltSlow", eConfigType_Float, 0, 10.0f, nullptr},
    {"vr_TurnModifier", eConfigType_Float, 0, 1.0f, nullptr},
    {"vr_LeftHandShouldFollowRightHand", eConfigType_Int, 0, 0.0f, nullptr},
    {"online_metricsVerbosity", eConfigType_Int, 0, 0.0f, nullptr},
    {"OnlineResources_Disable", eConfigType_Int, 0, 0.0f, nullptr},
    {"OnlineResources_ForceOfflineOnFailure", eConfigType_Int, 1, 0.0f, nullptr},
    {"online_VersionConfigDomain", eConfigType_String, 0, 0.0f, nullptr},
    {"online_VersionConfigName", eConfigType_String, 0, 0.0f, "pc-prod"},
    {"online_EpicDevId", eConfigType_String, 0, 0.0f, ""},
    {"online_EpicDevToken", eConfigType_String, 0, 0.0f, ""},
    {"contracts_ForcedContractId", eConfigType_String, 0, 0.0f, ""},
    {"contracts_ForcedEngineMode", eConfigType_String, 0, 0.0f, ""},
    {"contracts_ForcedGameMode", eConfigType_String, 0, 0.0f, ""},
    {"savegame_ListAutoSaves", eConfigType_Command, 0, 0.0f, nullptr},
    {"savegame_ListQuickSaves", eConfigType_Command, 0, 0.0f, nullptr},
    {"savegame_LoadAutosave", eConfigType_Command, 0, 0.0f, nullptr},
    {"savegame_RequestAutosave", eConfigType_Command, 0, 0.0f, nullptr},
    {"TossNumSamples", eConfigType_Int, 32, 0.0f, nullptr},
    {"AI_InstinctForceEnable", eConfigType_Int, 0, 0.0f, nullptr},
    {"physics_ShowCollisionData", eConfigType_Int, 0, 0.0f, nullptr},
    {"physics_CollisionEventsProfile", eConfigType_Int, 0, 0.0f, nullptr},
    {"Cloth_ProximityScale", eConfigType_Float, 0, 1.0f, nullptr},
    {"Cloth_SimScale", eConfigType_Float, 0, 1.0f, nullptr},
    {"sound_SimulationQualityOverride", eConfigType_Int, 0, 0.0f, nullptr},
    {"resource_printContainer", eConfigType_Int, 0, 0.0f, nullptr},
    {"resource_printStatus", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_AdaptiveSupersamplingTechnique", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_AdaptiveSupersamplingSupressed", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_AdaptiveSupersamplingResetFeature", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_AdaptiveSupersamplingScaleX", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_AdaptiveSupersamplingScaleY", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_DlssSupported", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_DlssPerfQualityValue", eConfigType_Int, 2, 0.0f, nullptr},
    {"render_DlssSharpness", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_DlssJitterCounter", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_XessJitterCounter", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_XessSupported", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_XessPerfQualityValue", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_XessNetworkValue", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_XessConfig", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_XessProfiling", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_XessExport", eConfigType_Int, 0, 0.0f, nullptr},
    {"XESS Version Number", eConfigType_String, 0, 0.0f, ""},
    {"XessDumpingFolder", eConfigType_String, 0, 0.0f, ""},
    {"Xess_DumpSize", eConfigType_Int, 64, 0.0f, nullptr},
    {"Xess_InvertDepth", eConfigType_Int, 1, 0.0f, nullptr},
    {"Xess_CustomVelocity", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_XessCheckR11G11B10", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_FsrEnable", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_FsrPerfQualityValue", eConfigType_Int, 2, 0.0f, nullptr},
    {"render_SuperSamplingEnabled", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_SuperSampleFactor", eConfigType_Float, 0, 1.0f, nullptr},
    {"render_TAA_Upsample", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_FXAA", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_SMAA", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsProfile", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsOpaqueLitNotHair", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsOpaqueLitHair", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsOpaqueLitDisableDiscard", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsDecals", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsDecalsEmissive", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsEmissive", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsPureOpaqueEmissive", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsTransparent", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsCrowd", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsScatter", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsWaterRefractive", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsEnabledWithClip", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsEnabledWithDisableDiscard", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsAlternateClip", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsUseRateImage", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsCombiner", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_vrsSobelThreshold", eConfigType_Float, 0, 0.3f, nullptr},
    {"render_resolutionScalePresetMode", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_resolutionScaleActive", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_resolutionScaleTargetFps", eConfigType_Int, 60, 0.0f, nullptr},
    {"render_resolutionScaleBucketsUp", eConfigType_Int, 10, 0.0f, nullptr},
    {"render_resolutionScaleBucketsDown", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_resolutionScaleSafetyUpScalePrc", eConfigType_Float, 0, 8.0f, nullptr},
    {"render_resolutionScaleSafetyDownScalePrc", eConfigType_Float, 0, 8.0f, nullptr},
    {"render_resolutionScalePrcUp", eConfigType_Float, 0, 30.0f, nullptr},
    {"render_resolutionScalePrcDown", eConfigType_Float, 0, 30.0f, nullptr},
    {"render_resolutionScaleHorizontalOnly", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_resolutionScaleReprojectionUpscale", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_ResolutionScaleConstant", eConfigType_Float, 0, 0.5f, nullptr},
    {"render_ResolutionScaleLinear", eConfigType_Float, 0, 0.5f, nullptr},
    {"render_times", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_timesLerp", eConfigType_Int, 1, 0.0f, nullptr},
    {"render_timesLimit", eConfigType_Int, 10, 0.0f, nullptr},
    {"render_scorpio60FPS", eConfigType_Int, 0, 0.0f, nullptr},
    {"render_Neo60FPS", eConfigType_Int, 0, 0.0f, nullptr},
};

TEST(ConfigCatalogue, HoldsAllNamesWithDistinctHashes) {
    ASSERT_EQ(std::size(kCatalogue), 223u);
    std::set<uint32_t> hashes;
    std::set<std::string> lowerNames;
    for (const SCatalogueEntry& entry : kCatalogue) {
        hashes.insert(HashConfigName(entry.m_pName));
        std::string lower(entry.m_pName);
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        lowerNames.insert(lower);
    }
    EXPECT_EQ(hashes.size(), 223u);
    EXPECT_EQ(lowerNames.size(), 223u);

    // Every catalogue object is in the list exactly once.
    std::multiset<uint32_t> listed;
    for (ZConfigCommand* p = GetConfigCommandList(); p != nullptr; p = p->GetNext()) listed.insert(p->GetNameHash());
    for (uint32_t hash : hashes) EXPECT_EQ(listed.count(hash), 1u) << std::hex << hash;
}

TEST(ConfigCatalogue, EveryNameFindsItsObjectWithItsKindAndDefault) {
    for (const SCatalogueEntry& entry : kCatalogue) {
        SCOPED_TRACE(entry.m_pName);
        ZConfigCommand* object = FindConfigCommandByName(entry.m_pName);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), entry.m_eKind);
        switch (entry.m_eKind) {
        case eConfigType_Int: EXPECT_EQ(static_cast<ZConfigInt*>(object)->m_nValue, entry.m_nInt); break;
        case eConfigType_Float: EXPECT_EQ(static_cast<ZConfigFloat*>(object)->m_fValue, entry.m_fFloat); break;
        case eConfigType_String:
            if (entry.m_pText != nullptr) EXPECT_STREQ(static_cast<ZConfigString*>(object)->m_szValue, entry.m_pText);
            else EXPECT_NE(static_cast<ZConfigString*>(object)->m_szValue[0], '\0');
            break;
        case eConfigType_Command:
            EXPECT_EQ(static_cast<ZConfigCommandCB*>(object)->m_pUserData, nullptr);
            EXPECT_NE(static_cast<ZConfigCommandCB*>(object)->m_pCallback, nullptr);
            break;
        }
    }
}

TEST(ConfigCatalogue, DeclaredObjectsAreTheRegisteredOnes) {
    EXPECT_EQ(FindConfigCommandByName("render_HDRMax"), &g_render_HDRMax);
    EXPECT_EQ(g_render_HDRMax.m_fValue, 6.0f);
    EXPECT_EQ(FindConfigCommandByName("MAINMENUSCENENAME"), &g_MainMenuSceneName);
    EXPECT_STREQ(g_MainMenuSceneName.m_szValue, "MainMenu");
    EXPECT_EQ(FindConfigCommandByName("tossnumsamples"), &g_TossNumSamples);
    EXPECT_EQ(g_TossNumSamples.m_nValue, 32);
    EXPECT_EQ(FindConfigCommandByName("XESS Version Number"), &g_XessVersionNumber);
    EXPECT_EQ(FindConfigCommandByName("settings_SetResolution"), &g_settings_SetResolution);
    EXPECT_EQ(FindConfigCommandByName("savegame_LoadAutosave"), &g_savegame_LoadAutosave);
    EXPECT_EQ(FindConfigCommandByName("render_vrsSobelThreshold"), &g_render_vrsSobelThreshold);
    EXPECT_EQ(g_render_vrsSobelThreshold.m_fValue, 0.3f);
    EXPECT_EQ(FindConfigCommandByName("Network_NtpSynchInterval"), &g_Network_NtpSynchInterval);
}

TEST(ConfigCatalogue, ValuesTakeTheirTextAsTheConsoleGivesIt) {
    SConfigValueSnapshot snapshot;
    struct Case { const char* text; int32_t value; };
    const Case cases[] = {{"1", 1}, {"1.9", 1}, {"-", 0}, {"  2", 2}, {"0", 0}};
    for (const Case& c : cases) {
        g_render_vsync.m_nValue = 7;
        RunWords({"render_vsync", c.text});
        EXPECT_EQ(g_render_vsync.m_nValue, c.value) << c.text;
    }
    // The name alone changes nothing and prints nothing.
    RunWords({"render_vsync"});
    EXPECT_EQ(g_render_vsync.m_nValue, 0);

    RunWords({"render_HDRMax", "7.5"});
    EXPECT_EQ(g_render_HDRMax.m_fValue, 7.5f);
    RunWords({"online_VersionConfigName", "pc test"});
    EXPECT_STREQ(g_online_VersionConfigName.m_szValue, "pc test");
    EXPECT_EQ(ExecuteConfigCommand("no_such_variable", "1"), nullptr);
    // render_vsync ended at its default: only the other two differ from the snapshot.
    const std::vector<ZConfigCommand*> changed = snapshot.Changed();
    EXPECT_EQ(std::set<ZConfigCommand*>(changed.begin(), changed.end()),
              (std::set<ZConfigCommand*>{&g_render_HDRMax, &g_online_VersionConfigName}));
}

// ---- physics_ShowCollisionData ---------------------------------------------------------------

struct SCollisionDisplayCall {
    int calls = 0;
    bool on = false;
    bool withEvents = false;
    int32_t value = -1;
};
SCollisionDisplayCall g_CollisionDisplay;

void RecordCollisionDisplay(bool on, bool withEvents, int32_t value) {
    ++g_CollisionDisplay.calls;
    g_CollisionDisplay.on = on;
    g_CollisionDisplay.withEvents = withEvents;
    g_CollisionDisplay.value = value;
}

TEST(ShowCollisionData, AppliesEveryValueAndReappliesWhenTypedAlone) {
    SConfigValueSnapshot snapshot;
    const ShowCollisionDataHandler previous = SetShowCollisionDataHandler(&RecordCollisionDisplay);
    struct Case { const char* text; bool on; bool withEvents; int32_t value; };
    const Case cases[] = {{"4", true, true, 4}, {"3", true, false, 3}, {"0", false, false, 0}, {"2", false, false, 2}};
    for (const Case& c : cases) {
        RunWords({"physics_ShowCollisionData", c.text});
        EXPECT_EQ(g_CollisionDisplay.on, c.on) << c.text;
        EXPECT_EQ(g_CollisionDisplay.withEvents, c.withEvents) << c.text;
        EXPECT_EQ(g_CollisionDisplay.value, c.value) << c.text;
        EXPECT_EQ(g_physics_ShowCollisionData.m_nValue, c.value);
    }
    g_physics_ShowCollisionData.m_nValue = 4;
    const int before = g_CollisionDisplay.calls;
    RunWords({"physics_showcollisiondata"});
    EXPECT_EQ(g_CollisionDisplay.calls, before + 1);
    EXPECT_TRUE(g_CollisionDisplay.on && g_CollisionDisplay.withEvents);
    EXPECT_EQ(SetShowCollisionDataHandler(previous), &RecordCollisionDisplay);

    // Without a handler the value is still stored.
    RunWords({"physics_ShowCollisionData", "3"});
    EXPECT_EQ(g_physics_ShowCollisionData.m_nValue, 3);
}

// ---- save-game commands ------------------------------------------------------------------------

class ZRecordingSaveTarget : public ISaveGameCommandTarget {
public:
    ZRecordingSaveTarget() : m_pPrevious(SetSaveGameCommandTarget(this)) {}
    ~ZRecordingSaveTarget() { SetSaveGameCommandTarget(m_pPrevious); }
    void ListSaves(const char* prefix, uint32_t prefixLength) override { m_Listed.emplace_back(prefix, prefixLength); }
    uint8_t GetLastAutosaveSlot() override { return 6; }
    void LoadAutosave(uint8_t slot) override { m_Loaded.push_back(slot); }
    void RequestAutosave() override { ++m_nRequests; }

    std::vector<std::string> m_Listed;
    std::vector<int> m_Loaded;
    int m_nRequests = 0;

private:
    ISaveGameCommandTarget* m_pPrevious;
};

TEST(SaveGameCommands, ReachTheSaveSystemWithTheirPrefixesAndSlots) {
    {
        ZRecordingSaveTarget target;
        RunWords({"savegame_ListAutoSaves"});
        RunWords({"savegame_ListQuickSaves", "ignored"});
        EXPECT_EQ(target.m_Listed, (std::vector<std::string>{"AutoSave", "QuickSave"}));

        const char* slots[] = {"2", "0x3", "010", "300", "junk"};
        for (const char* slot : slots) RunWords({"savegame_LoadAutosave", slot});
        RunWords({"savegame_LoadAutosave"});
        // Decimal, hexadecimal, octal; kept as 8 bits; no digits give 0; no argument the last slot.
        EXPECT_EQ(target.m_Loaded, (std::vector<int>{2, 3, 8, 44, 0, 6}));

        RunWords({"savegame_RequestAutosave"});
        EXPECT_EQ(target.m_nRequests, 1);
    }
    // Without a save system nothing happens.
    EXPECT_EQ(GetSaveGameCommandTarget(), nullptr);
    RunWords({"savegame_LoadAutosave", "1"});
    RunWords({"savegame_RequestAutosave"});
}

} // namespace
