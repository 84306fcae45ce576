#pragma once
// Anti-aliasing and the three upscalers that can run after the scene is drawn (XeSS, DLSS, FSR),
// with the plain super-sampling factor. Technique numbers of render_AdaptiveSupersamplingTechnique:
// 0 none (temporal anti-aliasing only), 1 XeSS, 2 DLSS, 3 FSR; an AI upscaler is active when the
// technique is 1 or 2 and render_AdaptiveSupersamplingSupressed is 0. The graphics settings
// commands choose technique and quality; the render device records which upscalers can run; the
// upscaler code writes back its scale and consumes the one-shot requests.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigString.h"

// ---- upscalers and anti-aliasing -----------------------------------------------------------------

// Render device and VR output, Render graph, Render frame, Render passes and ray tracing: the
// upscaler in use (numbers above; set by SSAAMethod_Callback)
extern ZConfigInt g_render_AdaptiveSupersamplingTechnique;
// same subsystems: non-zero suspends the XeSS or DLSS upscaler so that temporal anti-aliasing runs
// instead; the upscaler code sets it when the chosen upscaler cannot run
extern ZConfigInt g_render_AdaptiveSupersamplingSupressed;
// Render passes and ray tracing, Render device and VR output: a request to re-create the
// upscaler's feature object; the upscaler run reads it and sets it back to 0
extern ZConfigInt g_render_AdaptiveSupersamplingResetFeature;
// written by the upscaler code with the horizontal render scale that it chose; Render frame sizes
// the render targets with it
extern ZConfigFloat g_render_AdaptiveSupersamplingScaleX;
// as above, vertical
extern ZConfigFloat g_render_AdaptiveSupersamplingScaleY;
// Render device and VR output sets it at start-up when DLSS can run; Render passes and ray tracing
// only runs DLSS while it is non-zero
extern ZConfigInt g_render_DlssSupported;
// Render device and VR output: DLSS quality mode passed when DLSS chooses its render size (set by
// SSAAQuality_Callback)
extern ZConfigInt g_render_DlssPerfQualityValue;
// Render passes and ray tracing, Render device and VR output: DLSS sharpening strength
extern ZConfigFloat g_render_DlssSharpness;
// Render frame adds 1 every frame while an AI upscaler is active; Render graph takes the camera's
// sub-pixel jitter from a base-2 and base-3 Halton sequence at index (counter modulo 72) while
// DLSS is active
extern ZConfigInt g_render_DlssJitterCounter;
// as above for XeSS, with a sequence of 32 (temporal anti-aliasing alone uses the camera's own
// counter modulo 8)
extern ZConfigInt g_render_XessJitterCounter;
// Render device and VR output sets it at start-up when XeSS initialises (and back to 0 when it
// fails); Render passes and ray tracing only runs XeSS while it is non-zero
extern ZConfigInt g_render_XessSupported;
// Render passes and ray tracing, Render device and VR output: XeSS quality mode (set by
// SSAAQuality_Callback)
extern ZConfigInt g_render_XessPerfQualityValue;
// Render device and VR output: XeSS network model; a change re-creates the XeSS context
extern ZConfigInt g_render_XessNetworkValue;
// Render device and VR output: XeSS initialisation flags; a change re-creates the context
extern ZConfigInt g_render_XessConfig;
// Render device and VR output: non-zero turns XeSS profiling on
extern ZConfigInt g_render_XessProfiling;
// Render device and VR output: a request to dump the XeSS inputs of the next Xess_DumpSize frames
// into XessDumpingFolder; the XeSS run sets it back to 0
extern ZConfigInt g_render_XessExport;
// Render device and VR output writes the XeSS library's version text into it at start-up
extern ZConfigString g_XessVersionNumber;
// Render device and VR output: folder that receives XeSS dumps
extern ZConfigString g_XessDumpingFolder;
// Render device and VR output: number of frames in one XeSS dump
extern ZConfigInt g_Xess_DumpSize;
// Render device and VR output: non-zero tells XeSS that depth is stored inverted
extern ZConfigInt g_Xess_InvertDepth;
// Render passes and ray tracing: non-zero gives XeSS the renderer's own velocity buffer
extern ZConfigInt g_Xess_CustomVelocity;
// Render graph: non-zero makes the camera check the R11G11B10 colour format when XeSS is in use
extern ZConfigInt g_render_XessCheckR11G11B10;
// Render graph, Render frame: non-zero runs FSR; the render scale is 1 divided by 2.0, 1.7, 1.5 or
// 1.3 for FSR quality 1, 2, 3, 4 (set by SSAAMethod_Callback)
extern ZConfigInt g_render_FsrEnable;
// Render frame: FSR quality 1 to 4, clamped into that range when read (set by
// SSAAQuality_Callback)
extern ZConfigInt g_render_FsrPerfQualityValue;
// Render graph: super-sampling applies only while non-zero; the graphics settings manager sets it
// from its own state
extern ZConfigInt g_render_SuperSamplingEnabled;
// Render graph, Render frame, Render passes and ray tracing: render resolution factor; a change
// re-creates the box-reflection targets (set by SuperSampling_Callback)
extern ZConfigFloat g_render_SuperSampleFactor;
// Render graph: non-zero lets temporal anti-aliasing upsample when the render scale is below 1
extern ZConfigInt g_render_TAA_Upsample;
// Render graph (post-filter chain): non-zero runs FXAA
extern ZConfigInt g_render_FXAA;
// Render graph (post-filter chain): non-zero runs SMAA, which takes precedence over FXAA
extern ZConfigInt g_render_SMAA;
