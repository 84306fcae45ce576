#include "runtime/core/configvars/ShadingRateConfigVars.h"

// Variable-rate shading.
ZConfigInt g_render_vrsProfile("render_vrsProfile", 0);
ZConfigInt g_render_vrsOpaqueLitNotHair("render_vrsOpaqueLitNotHair", 0);
ZConfigInt g_render_vrsOpaqueLitHair("render_vrsOpaqueLitHair", 0);
ZConfigInt g_render_vrsOpaqueLitDisableDiscard("render_vrsOpaqueLitDisableDiscard", 0);
ZConfigInt g_render_vrsDecals("render_vrsDecals", 0);
ZConfigInt g_render_vrsDecalsEmissive("render_vrsDecalsEmissive", 0);
ZConfigInt g_render_vrsEmissive("render_vrsEmissive", 0);
ZConfigInt g_render_vrsPureOpaqueEmissive("render_vrsPureOpaqueEmissive", 0);
ZConfigInt g_render_vrsTransparent("render_vrsTransparent", 0);
ZConfigInt g_render_vrsCrowd("render_vrsCrowd", 0);
ZConfigInt g_render_vrsScatter("render_vrsScatter", 0);
ZConfigInt g_render_vrsWaterRefractive("render_vrsWaterRefractive", 0);
ZConfigInt g_render_vrsEnabledWithClip("render_vrsEnabledWithClip", 0);
ZConfigInt g_render_vrsEnabledWithDisableDiscard("render_vrsEnabledWithDisableDiscard", 0);
ZConfigInt g_render_vrsAlternateClip("render_vrsAlternateClip", 0);
ZConfigInt g_render_vrsUseRateImage("render_vrsUseRateImage", 0);
ZConfigInt g_render_vrsCombiner("render_vrsCombiner", 0);
ZConfigFloat g_render_vrsSobelThreshold("render_vrsSobelThreshold", 0.3f);

// Dynamic resolution and render timing.
ZConfigInt g_render_resolutionScalePresetMode("render_resolutionScalePresetMode", 0);
ZConfigInt g_render_resolutionScaleActive("render_resolutionScaleActive", 0);
ZConfigInt g_render_resolutionScaleTargetFps("render_resolutionScaleTargetFps", 60);
ZConfigInt g_render_resolutionScaleBucketsUp("render_resolutionScaleBucketsUp", 10);
ZConfigInt g_render_resolutionScaleBucketsDown("render_resolutionScaleBucketsDown", 0);
ZConfigFloat g_render_resolutionScaleSafetyUpScalePrc("render_resolutionScaleSafetyUpScalePrc", 8.0f);
ZConfigFloat g_render_resolutionScaleSafetyDownScalePrc("render_resolutionScaleSafetyDownScalePrc", 8.0f);
ZConfigFloat g_render_resolutionScalePrcUp("render_resolutionScalePrcUp", 30.0f);
ZConfigFloat g_render_resolutionScalePrcDown("render_resolutionScalePrcDown", 30.0f);
ZConfigInt g_render_resolutionScaleHorizontalOnly("render_resolutionScaleHorizontalOnly", 0);
ZConfigInt g_render_resolutionScaleReprojectionUpscale("render_resolutionScaleReprojectionUpscale", 1);
ZConfigFloat g_render_ResolutionScaleConstant("render_ResolutionScaleConstant", 0.5f);
ZConfigFloat g_render_ResolutionScaleLinear("render_ResolutionScaleLinear", 0.5f);
ZConfigInt g_render_times("render_times", 1);
ZConfigInt g_render_timesLerp("render_timesLerp", 1);
ZConfigInt g_render_timesLimit("render_timesLimit", 10);
ZConfigInt g_render_scorpio60FPS("render_scorpio60FPS", 0);
ZConfigInt g_render_Neo60FPS("render_Neo60FPS", 0);
