#include "runtime/core/configvars/UpscalerConfigVars.h"

// Upscalers and anti-aliasing.
ZConfigInt g_render_AdaptiveSupersamplingTechnique("render_AdaptiveSupersamplingTechnique", 0);
ZConfigInt g_render_AdaptiveSupersamplingSupressed("render_AdaptiveSupersamplingSupressed", 0);
ZConfigInt g_render_AdaptiveSupersamplingResetFeature("render_AdaptiveSupersamplingResetFeature", 0);
ZConfigFloat g_render_AdaptiveSupersamplingScaleX("render_AdaptiveSupersamplingScaleX", 1.0f);
ZConfigFloat g_render_AdaptiveSupersamplingScaleY("render_AdaptiveSupersamplingScaleY", 1.0f);
ZConfigInt g_render_DlssSupported("render_DlssSupported", 0);
ZConfigInt g_render_DlssPerfQualityValue("render_DlssPerfQualityValue", 2);
ZConfigFloat g_render_DlssSharpness("render_DlssSharpness", 1.0f);
ZConfigInt g_render_DlssJitterCounter("render_DlssJitterCounter", 0);
ZConfigInt g_render_XessJitterCounter("render_XessJitterCounter", 0);
ZConfigInt g_render_XessSupported("render_XessSupported", 0);
ZConfigInt g_render_XessPerfQualityValue("render_XessPerfQualityValue", 1);
ZConfigInt g_render_XessNetworkValue("render_XessNetworkValue", 0);
ZConfigInt g_render_XessConfig("render_XessConfig", 1);
ZConfigInt g_render_XessProfiling("render_XessProfiling", 0);
ZConfigInt g_render_XessExport("render_XessExport", 0);
ZConfigString g_XessVersionNumber("XESS Version Number", "");
ZConfigString g_XessDumpingFolder("XessDumpingFolder", "");
ZConfigInt g_Xess_DumpSize("Xess_DumpSize", 64);
ZConfigInt g_Xess_InvertDepth("Xess_InvertDepth", 1);
ZConfigInt g_Xess_CustomVelocity("Xess_CustomVelocity", 1);
ZConfigInt g_render_XessCheckR11G11B10("render_XessCheckR11G11B10", 1);
ZConfigInt g_render_FsrEnable("render_FsrEnable", 0);
ZConfigInt g_render_FsrPerfQualityValue("render_FsrPerfQualityValue", 2);
ZConfigInt g_render_SuperSamplingEnabled("render_SuperSamplingEnabled", 1);
ZConfigFloat g_render_SuperSampleFactor("render_SuperSampleFactor", 1.0f);
ZConfigInt g_render_TAA_Upsample("render_TAA_Upsample", 0);
ZConfigInt g_render_FXAA("render_FXAA", 0);
ZConfigInt g_render_SMAA("render_SMAA", 0);
