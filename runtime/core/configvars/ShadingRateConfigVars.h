#pragma once
// Variable-rate shading and dynamic resolution with the render timing of doubled frames; the
// renderer rewrites most of these from a profile or a mode.
//
// Shading-rate codes of the per-layer variables: 0 full rate; the profiles use 3 for the coarse
// rate. The profile applier of the render graph resets render_vrsSobelThreshold to 0.15 and the 16
// other integers of the first group (all but render_vrsProfile) to 0, then writes the profile's
// values for the device's shading-rate tier.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"

// ---- variable-rate shading -----------------------------------------------------------------------

// Render graph: the shading-rate profile 0 to 4 (0 off), ignored while an AI upscaler is active;
// the render graph's profile applier writes the other variables of this group from it (set by
// VRSProfile_Callback)
extern ZConfigInt g_render_vrsProfile;
// Render graph: shading rate of the opaque lit G-buffer pass for non-hair geometry
extern ZConfigInt g_render_vrsOpaqueLitNotHair;
// Render graph: shading rate of the opaque lit pass for hair
extern ZConfigInt g_render_vrsOpaqueLitHair;
// Render graph: shading rate of opaque lit geometry drawn with discard disabled
extern ZConfigInt g_render_vrsOpaqueLitDisableDiscard;
// Render graph: shading rate of the decal layer
extern ZConfigInt g_render_vrsDecals;
// Render graph: shading rate of the emissive decal layer ("RENDER_LAYER_DECAL_EMISSIVE")
extern ZConfigInt g_render_vrsDecalsEmissive;
// Render graph: shading rate of the emissive layer ("RENDER_LAYER_EMISSIVE")
extern ZConfigInt g_render_vrsEmissive;
// Render graph: shading rate of the pure opaque emissive layer ("PureOpaqueEmissive")
extern ZConfigInt g_render_vrsPureOpaqueEmissive;
// Render graph: shading rate of transparent geometry
extern ZConfigInt g_render_vrsTransparent;
// Render graph: shading rate of crowd drawing
extern ZConfigInt g_render_vrsCrowd;
// Render graph: shading rate of scatter (foliage) drawing
extern ZConfigInt g_render_vrsScatter;
// Render graph: shading rate of refractive water
extern ZConfigInt g_render_vrsWaterRefractive;
// Render resources (pass set-up): non-zero allows a coarse rate on passes that clip (alpha test)
extern ZConfigInt g_render_vrsEnabledWithClip;
// Render resources (pass set-up): non-zero allows a coarse rate on passes drawn with discard
// disabled
extern ZConfigInt g_render_vrsEnabledWithDisableDiscard;
// Render resources (pass set-up): non-zero uses the alternate rate for clipping passes
extern ZConfigInt g_render_vrsAlternateClip;
// Render graph: non-zero builds a shading-rate image with an edge filter and uses it
extern ZConfigInt g_render_vrsUseRateImage;
// Render graph: combiner mode between the per-draw rate and the rate image
extern ZConfigInt g_render_vrsCombiner;
// Render graph: edge threshold of the filter that builds the rate image
extern ZConfigFloat g_render_vrsSobelThreshold;

// ---- dynamic resolution and render timing --------------------------------------------------------

// Render frame: mode 2 applies the preset (the "preset:" values below) and switches dynamic
// resolution on; any other non-zero mode except 3 switches it off; 0 and 3 change nothing;
// applied once per change of mode; the VR devices (Render device and VR output) set 1 or 2
extern ZConfigInt g_render_resolutionScalePresetMode;
// Render frame: dynamic resolution scaling is on while non-zero
extern ZConfigInt g_render_resolutionScaleActive;
// Render frame: frame rate that dynamic resolution aims for; the VR devices set the headset's rate
extern ZConfigInt g_render_resolutionScaleTargetFps;
// Render frame: frames of headroom needed before the resolution steps up (preset: 0)
extern ZConfigInt g_render_resolutionScaleBucketsUp;
// Render frame: frames over budget before the resolution steps down (preset: 7)
extern ZConfigInt g_render_resolutionScaleBucketsDown;
// Render frame: safety margin in percent when stepping up (preset: 8.0; 12.0 in doubled-frame
// mode)
extern ZConfigFloat g_render_resolutionScaleSafetyUpScalePrc;
// Render frame: safety margin in percent when stepping down (preset: 8.0; 12.0 in doubled-frame
// mode)
extern ZConfigFloat g_render_resolutionScaleSafetyDownScalePrc;
// Render frame: step size in percent when stepping up (preset: 50.0)
extern ZConfigFloat g_render_resolutionScalePrcUp;
// Render frame: step size in percent when stepping down (preset: 50.0; 30.0 in doubled-frame mode)
extern ZConfigFloat g_render_resolutionScalePrcDown;
// Render frame: non-zero scales only the horizontal resolution (preset: 0)
extern ZConfigInt g_render_resolutionScaleHorizontalOnly;
// Render frame and the VR devices: non-zero upscales reprojected frames by the factor below
extern ZConfigInt g_render_resolutionScaleReprojectionUpscale;
// Render frame and the VR devices: constant term of the reprojection upscale factor
extern ZConfigFloat g_render_ResolutionScaleConstant;
// Render frame and the VR devices: linear term of the reprojection upscale factor
extern ZConfigFloat g_render_ResolutionScaleLinear;
// Render frame and the users of render time (water, materials, particles, VR present): renders per
// game frame; the render manager sets 1, or 2 in doubled-frame mode, and divides the render time
// step by it
extern ZConfigInt g_render_times;
// Render frame: non-zero interpolates transforms in the in-between render
extern ZConfigInt g_render_timesLerp;
// Materials and primitives (render timing): least milliseconds between the renders of one game
// frame in doubled-frame mode, waited out by spinning on the performance counter
extern ZConfigInt g_render_timesLimit;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_render_scorpio60FPS;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_render_Neo60FPS;
