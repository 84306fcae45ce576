#pragma once
// The renderer's switches other than upscaling, variable-rate shading and dynamic resolution:
// lighting and HDR, shadows, reflections, ambient occlusion, level of detail, particles, texture
// streaming, output and device. Many are set by the graphics settings commands from the user's
// settings (GraphicsSettingsCommands.h); a few are rewritten by the render code every frame.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"

// ---- lighting, shadows, reflections and ambient occlusion ----------------------------------------

// Render resources: HDR output is used when this is non-zero and the display and the HDR setting
// allow it
extern ZConfigInt g_render_UseHDR;
// Render graph (post-filter chain) and Render frame: maximum HDR output brightness; a UI option's
// change listener (UI options) sets it to the option's value clamped to 4 to 50
extern ZConfigFloat g_render_HDRMax;
// Render resources, Render graph, Render frame: distance cut-off for emissive surfaces; the box-
// reflection update multiplies it by 10 while it renders reflections and restores it afterwards
extern ZConfigFloat g_render_emissiveFadeCutoff;
// Render graph: non-zero restricts the global (sun) shadows to the cascaded shadow maps
extern ZConfigInt g_render_CSMOnlyGlobalShadows;
// Render graph: non-zero skips shadow-map rendering (main view and box reflections)
extern ZConfigInt g_render_forcedisableshadow;
// Render graph, Render scene and visibility, Render entities: non-zero lets geometry and lights
// marked for the high-end shadow setting cast and receive those shadows
extern ZConfigInt g_render_enablePCShadows;
// Render frame, Materials and primitives: shadow-map quality 0 to 4 (set by
// ShadowQuality_Callback)
extern ZConfigInt g_render_ShadowMapQuality;
// set by ScreenspaceShadows_Callback (0 or 1); otherwise read only by name (config variable
// entities and conditions)
extern ZConfigInt g_render_ContactShadowsPC;
// Materials and primitives: non-zero uses ray-traced shadows (set by RTShadowEnabled_Callback)
extern ZConfigInt g_render_enableRaytracedShadows;
// Render frame, Materials and primitives: non-zero uses ray-traced reflections (set by
// RTReflectionsEnabled_Callback)
extern ZConfigInt g_render_enableRaytracedReflections;
// Render device and VR output: ray tracing on; the device sets it to 1 when the application option
// "ForceEnableRayTracing" is on and copies it into its frame state at frame start; also read by
// the game utilities (set by RTEnabled_Callback)
extern ZConfigInt g_raytracing_Enable;
// Render graph, Render entities (mirror entities), Materials and primitives, Particles: reflection
// quality 0 to 3 (set by ReflectionQuality_Callback)
extern ZConfigInt g_render_ReflectionQuality;
// Render graph, Render entities (mirror entities), Particles: non-zero makes mirror entities
// render their reflections (set by Mirror_Callback)
extern ZConfigInt g_render_enablePCMirrors;
// Render graph, Materials and primitives, Render passes and ray tracing: screen-space reflection
// quality 0 to 3 (set by SSRQuality_Callback)
extern ZConfigInt g_render_SSRQuality;
// Render frame, Render passes and ray tracing: edge length of box-reflection cube faces; a change
// re-creates the reflection targets
extern ZConfigInt g_render_BoxReflectionResolution;
// Render frame, Render passes and ray tracing: resolution at which box reflections are rendered
// before reduction
extern ZConfigInt g_render_BoxReflectionRenderResolution;
// Render frame, Render passes and ray tracing: non-zero compresses box reflections to BC6; the
// device sets it to 0 when the application option "DisableBoxReflectionUseBC6" is on
extern ZConfigInt g_render_BoxReflectionUseBC6;
// Render graph, Render frame, Render scene and visibility, Materials and primitives, Render passes
// and ray tracing: atmospheric scattering quality 0 or 1, choosing between the scattering
// evaluation paths (set by AtmosphericQuality_Callback)
extern ZConfigInt g_render_AtmosphericScatteringQuality;
// Render graph (post-filter chain): non-zero turns screen-space ambient occlusion off (set by
// ASSAOQuality_Callback)
extern ZConfigInt g_render_disableSSAO;
// Render graph, Render scene and visibility: non-zero runs the adaptive ambient-occlusion pass
// (set by ASSAOQuality_Callback)
extern ZConfigInt g_render_ASSAOEnabled;
// Render scene and visibility: adaptive ambient-occlusion quality level 0 to 4 (set by
// ASSAOQuality_Callback)
extern ZConfigInt g_render_fASSAOQualityLevel;
// Render scene and visibility: radius of the adaptive ambient-occlusion pass
extern ZConfigFloat g_render_fASSAORadius;
// Render scene and visibility: occlusion multiplier of the pass
extern ZConfigFloat g_render_fASSAOShadowMultiplier;
// Render scene and visibility: occlusion power of the pass
extern ZConfigFloat g_render_fASSAOShadowPower;
// Render scene and visibility: distance where the occlusion starts to fade in
extern ZConfigFloat g_render_fASSAOFadeInFrom;
// Render scene and visibility: distance where the fade-in ends
extern ZConfigFloat g_render_fASSAOFadeInTo;
// Render scene and visibility: distance where the occlusion starts to fade out
extern ZConfigFloat g_render_fASSAOFadeOutFrom;
// Render scene and visibility: distance where the fade-out ends
extern ZConfigFloat g_render_fASSAOFadeOutTo;

// ---- detail, effects, output and device ----------------------------------------------------------

// Crowd simulation: non-zero makes crowd level of detail use the weighted distance
extern ZConfigInt g_render_useCrowdWeightedDistance;
// Crowd simulation (crowd render node and crowd actors): non-zero fades crowd actors between
// levels of detail
extern ZConfigInt g_render_crowdLodFadeEnable;
// Render graph: multiplies the camera's level-of-detail distance scale (set by LOD_Callback)
extern ZConfigFloat g_PC_AmplifierLOD;
// Render graph: multiplies the gate (portal) distance of the camera (set by LOD_Callback)
extern ZConfigFloat g_PC_AmplifierGate;
// Render graph, Render frame: multiplies foliage and scatter draw distances (set by LOD_Callback)
extern ZConfigFloat g_PC_AmplifierFoliage;
// Render graph writes it each frame from the scene's render-global settings; Render frame reads it
// as the LOD scale of ordinary geometry
extern ZConfigFloat g_render_LODScaleFactorNormal;
// as above, for linked (skinned) geometry
extern ZConfigFloat g_render_LODScaleFactorLinked;
// Render graph writes it each frame from the render-global settings; Particles scales every
// emitter's maximum visible distance by it
extern ZConfigFloat g_particle_EmitterMaxDistanceScale;
// Particles: base-2 logarithm of the largest particle texture-atlas slot, read when the particle
// manager is created (-1: the manager's own default)
extern ZConfigInt g_render_ParticleAtlasSlotMaxSizeLog2;
// Textures and streaming: texture quality level, limited to the number of levels that
// ts_MaxQuality allows (set by TextureQuality_Callback)
extern ZConfigInt g_ts_Quality;
// Textures and streaming writes the number of texture quality levels that the video memory allows;
// the UI options and the graphics settings manager read it to offer and limit texture quality
extern ZConfigInt g_ts_MaxQuality;
// Render device and VR output: anisotropic filtering level of the samplers, limited to 16 (set by
// the "TextureFilter" setting)
extern ZConfigInt g_render_anisoLevelPC;
// Hero character sets it to 1 and back to 0 around its own depth-of-field use; Render graph
// applies the camera's depth-of-field override while it is non-zero
extern ZConfigInt g_render_enableDOFOverride;
// named by the "Bokeh" setting, which sets it; otherwise read only by name (config variable
// entities and conditions)
extern ZConfigInt g_render_DepthOfFieldCS;
// Render graph, Render passes and ray tracing: motion-blur sample count; 0 turns motion blur off
// (set by MotionBlur_Callback)
extern ZConfigFloat g_render_MotionBlurTaps;
// Render frame: non-zero skips picture-in-picture renders; the picture-in-picture option (UI
// options) sets it
extern ZConfigInt g_render_disablePIP;
// Game utilities, timers and graphics settings (from the display setting "Stereo_Strength"),
// Render graph, Render passes and ray tracing: stereo eye separation
extern ZConfigFloat g_render_stereoSeparation;
// same subsystems: stereo convergence distance
extern ZConfigFloat g_render_stereoConvergence;
// Game utilities, timers and graphics settings: the graphics settings manager keeps it equal to
// the window's width divided by its height
extern ZConfigFloat g_render_AspectWbyH;
// Render device and VR output: non-zero makes present wait for vertical blank; set by the graphics
// settings manager from the "VSync" display setting, by the device to 1 when the application
// option "ForceVSync" is on, and by the UI controls' performance-test metrics collector entity to
// its mode (0 to 2) during a measurement
extern ZConfigInt g_render_vsync;
// Render graph: non-zero keeps all compute work on the graphics queue; the device sets it to 1
// when the application option "DisableAsyncCompute" is on
extern ZConfigInt g_render_DisableAsyncCompute;
// Menu elements (video memory information for the options menu): the warning threshold shown there
// is this percentage of the video memory budget, in MiB (budget in bytes × value / 100 / 2^20)
extern ZConfigInt g_render_GPUMemThreshold;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_render_debugwaitonsubmit;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_render_ShowInvalidShaderWarnings;
