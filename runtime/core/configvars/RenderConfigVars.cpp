#include "runtime/core/configvars/RenderConfigVars.h"

// Lighting, shadows, reflections and ambient occlusion.
ZConfigInt g_render_UseHDR("render_UseHDR", 1);
ZConfigFloat g_render_HDRMax("render_HDRMax", 6.0f);
ZConfigFloat g_render_emissiveFadeCutoff("render_emissiveFadeCutoff", 40.0f);
ZConfigInt g_render_CSMOnlyGlobalShadows("render_CSMOnlyGlobalShadows", 0);
ZConfigInt g_render_forcedisableshadow("render_forcedisableshadow", 0);
ZConfigInt g_render_enablePCShadows("render_enablePCShadows", 0);
ZConfigInt g_render_ShadowMapQuality("render_ShadowMapQuality", 2);
ZConfigInt g_render_ContactShadowsPC("render_ContactShadowsPC", 0);
ZConfigInt g_render_enableRaytracedShadows("render_enableRaytracedShadows", 0);
ZConfigInt g_render_enableRaytracedReflections("render_enableRaytracedReflections", 0);
ZConfigInt g_raytracing_Enable("raytracing_Enable", 0);
ZConfigInt g_render_ReflectionQuality("render_ReflectionQuality", 2);
ZConfigInt g_render_enablePCMirrors("render_enablePCMirrors", 0);
ZConfigInt g_render_SSRQuality("render_SSRQuality", 2);
ZConfigInt g_render_BoxReflectionResolution("render_BoxReflectionResolution", 128);
ZConfigInt g_render_BoxReflectionRenderResolution("render_BoxReflectionRenderResolution", 256);
ZConfigInt g_render_BoxReflectionUseBC6("render_BoxReflectionUseBC6", 1);
ZConfigInt g_render_AtmosphericScatteringQuality("render_AtmosphericScatteringQuality", 1);
ZConfigInt g_render_disableSSAO("render_disableSSAO", 0);
ZConfigInt g_render_ASSAOEnabled("render_ASSAOEnabled", 1);
ZConfigInt g_render_fASSAOQualityLevel("render_fASSAOQualityLevel", 0);
ZConfigFloat g_render_fASSAORadius("render_fASSAORadius", 0.0f);
ZConfigFloat g_render_fASSAOShadowMultiplier("render_fASSAOShadowMultiplier", 0.0f);
ZConfigFloat g_render_fASSAOShadowPower("render_fASSAOShadowPower", 0.0f);
ZConfigFloat g_render_fASSAOFadeInFrom("render_fASSAOFadeInFrom", 0.0f);
ZConfigFloat g_render_fASSAOFadeInTo("render_fASSAOFadeInTo", 0.0f);
ZConfigFloat g_render_fASSAOFadeOutFrom("render_fASSAOFadeOutFrom", 0.0f);
ZConfigFloat g_render_fASSAOFadeOutTo("render_fASSAOFadeOutTo", 0.0f);

// Detail, effects, output and device.
ZConfigInt g_render_useCrowdWeightedDistance("render_useCrowdWeightedDistance", 1);
ZConfigInt g_render_crowdLodFadeEnable("render_crowdLodFadeEnable", 0);
ZConfigFloat g_PC_AmplifierLOD("PC_AmplifierLOD", 1.0f);
ZConfigFloat g_PC_AmplifierGate("PC_AmplifierGate", 1.0f);
ZConfigFloat g_PC_AmplifierFoliage("PC_AmplifierFoliage", 1.0f);
ZConfigFloat g_render_LODScaleFactorNormal("render_LODScaleFactorNormal", 1.0f);
ZConfigFloat g_render_LODScaleFactorLinked("render_LODScaleFactorLinked", 1.0f);
ZConfigFloat g_particle_EmitterMaxDistanceScale("particle_EmitterMaxDistanceScale", 1.0f);
ZConfigInt g_render_ParticleAtlasSlotMaxSizeLog2("render_ParticleAtlasSlotMaxSizeLog2", -1);
ZConfigInt g_ts_Quality("ts_Quality", 1);
ZConfigInt g_ts_MaxQuality("ts_MaxQuality", 0);
ZConfigInt g_render_anisoLevelPC("render_anisoLevelPC", 4);
ZConfigInt g_render_enableDOFOverride("render_enableDOFOverride", 0);
ZConfigInt g_render_DepthOfFieldCS("render_DepthOfFieldCS", 5);
ZConfigFloat g_render_MotionBlurTaps("render_MotionBlurTaps", 0.0f);
ZConfigInt g_render_disablePIP("render_disablePIP", 0);
ZConfigFloat g_render_stereoSeparation("render_stereoSeparation", 0.02f);
ZConfigFloat g_render_stereoConvergence("render_stereoConvergence", 3.0f);
ZConfigFloat g_render_AspectWbyH("render_AspectWbyH", 0.0f);
ZConfigInt g_render_vsync("render_vsync", 0);
ZConfigInt g_render_DisableAsyncCompute("render_DisableAsyncCompute", 0);
ZConfigInt g_render_GPUMemThreshold("render_GPUMemThreshold", 95);
ZConfigInt g_render_debugwaitonsubmit("render_debugwaitonsubmit", 0);
ZConfigInt g_render_ShowInvalidShaderWarnings("render_ShowInvalidShaderWarnings", 0);
