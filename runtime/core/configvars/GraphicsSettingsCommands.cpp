#include "runtime/core/configvars/GraphicsSettingsCommands.h"

#include <cstring>

#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/configvars/ConfigCommandText.h"
#include "runtime/core/configvars/GraphicsSettingsTables.h"

namespace {

std::atomic<IGraphicsSettingsCommandTarget*> s_pCommandTarget{nullptr};
SDisplayGammaState s_DisplayGamma;

// The first argument, or null when the command was given none. A null word reads as empty.
const char* FirstArgument(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr) return nullptr;
    return argv[1] != nullptr ? argv[1] : "";
}

bool ReadInt(int32_t argc, const char* const* argv, int32_t& value) {
    const char* text = FirstArgument(argc, argv);
    if (text == nullptr) return false;
    value = ParseConfigInt(text);
    return true;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

void QueueDisplay(uint32_t index, int32_t value) {
    if (IGraphicsSettingsCommandTarget* target = GetGraphicsSettingsCommandTarget()) target->QueueDisplayChange(index, value);
}

void StoreQualityLevel(int32_t row, int32_t value) {
    g_aQualitySettings[row].m_nValue = value;
    if (IGraphicsSettingsCommandTarget* target = GetGraphicsSettingsCommandTarget()) target->OnQualitySettingChanged();
}

// ---- settings_ commands ------------------------------------------------------------------------

void SetResolution(int32_t argc, const char* const* argv, void*) {
    const char* text = FirstArgument(argc, argv);
    if (text == nullptr) return;
    // The text split at every 'x': the first two parts are the width and the height. atoi stops
    // at the first 'x', so each part is read in place.
    const char* separator = strchr(text, 'x');
    if (separator == nullptr) return;
    const int32_t width = ParseConfigInt(text);
    const int32_t height = ParseConfigInt(separator + 1);
    QueueDisplay(eDisplay_ResolutionWidth, width);
    QueueDisplay(eDisplay_ResolutionHeight, height);
}

void SetFullscreenOption(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (!ReadInt(argc, argv, n) || n < 0 || n > 2) return;
    // 0 windowed, 1 full screen in a borderless window, 2 exclusive full screen.
    QueueDisplay(eDisplay_Fullscreen, n != 0 ? 1 : 0);
    QueueDisplay(eDisplay_ExclusiveFullscreen, n == 2 ? 1 : 0);
}

template <int32_t Row, int32_t Min, int32_t Max>
void QueueDisplayRow(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (!ReadInt(argc, argv, n) || n < Min || n > Max) return;
    QueueDisplay(Row, n);
}

template <int32_t Row, int32_t Min, int32_t Max>
void SetQualityLevel(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (!ReadInt(argc, argv, n) || n < Min || n > Max) return;
    StoreQualityLevel(Row, n);
}

// A decimal number read as a double, narrowed to float, multiplied by 1000 in single precision and
// truncated toward zero.
template <int32_t Row, int32_t Min, int32_t Max>
void SetQualityThousandths(int32_t argc, const char* const* argv, void*) {
    const char* text = FirstArgument(argc, argv);
    if (text == nullptr) return;
    const float thousandths = ParseConfigFloat(text) * 1000.0f;
    // Not a number, or beyond what an integer holds: out of range as well.
    if (!(thousandths > -2147483648.0f && thousandths < 2147483648.0f)) return;
    const int32_t v = static_cast<int32_t>(thousandths);
    if (v < Min || v > Max) return;
    StoreQualityLevel(Row, v);
}

// ---- _Callback commands ------------------------------------------------------------------------

void SetIntVariable(const char* name, int32_t argc, const char* const* argv) {
    int32_t n;
    if (ReadInt(argc, argv, n)) ExecuteConfigCommandInt(name, n);
}

void SetClampedIntVariable(const char* name, int32_t low, int32_t high, int32_t argc, const char* const* argv) {
    int32_t n;
    if (ReadInt(argc, argv, n)) ExecuteConfigCommandInt(name, Clamp(n, low, high));
}

void ShadowQualityCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_ShadowMapQuality", argc, argv);
}

void TextureQualityCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("ts_Quality", argc, argv);
}

void ASSAOQualityCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr int32_t kDisable[6] = {1, 0, 0, 0, 0, 0};
    static constexpr int32_t kEnabled[6] = {0, 1, 1, 1, 1, 1};
    static constexpr int32_t kLevel[6] = {0, 0, 1, 2, 3, 4};
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    n = Clamp(n, 0, 5);
    ExecuteConfigCommandInt("render_disableSSAO", kDisable[n]);
    ExecuteConfigCommandInt("render_ASSAOEnabled", kEnabled[n]);
    ExecuteConfigCommandInt("render_fASSAOQualityLevel", kLevel[n]);
}

void MirrorCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr float kMirrors[3] = {0.0f, 1.0f, 1.0f};
    static constexpr float kIncreasedQuality[3] = {0.0f, 0.0f, 1.0f};
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    n = Clamp(n, 0, 2);
    ExecuteConfigCommandFloat("render_enablePCMirrors", kMirrors[n]);
    ExecuteConfigCommandFloat("render_increaseMirrorQuality", kIncreasedQuality[n]);
}

void AntiAliasingCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_EnableTAA", argc, argv);
}

void LODCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr float kLOD[4] = {0.9f, 1.0f, 2.0f, 3.0f};
    static constexpr float kFoliage[4] = {1.0f, 1.25f, 1.5f, 2.0f};
    static constexpr float kGate[4] = {0.9f, 1.0f, 1.1f, 1.2f};
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    n = Clamp(n, 0, 3);
    ExecuteConfigCommandFloat("PC_AmplifierLOD", kLOD[n]);
    ExecuteConfigCommandFloat("PC_AmplifierFoliage", kFoliage[n]);
    ExecuteConfigCommandFloat("PC_AmplifierGate", kGate[n]);
}

void MotionBlurCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr float kTaps[4] = {0.0f, 4.0f, 16.0f, 64.0f};
    int32_t n;
    if (ReadInt(argc, argv, n)) ExecuteConfigCommandFloat("render_MotionBlurTaps", kTaps[Clamp(n, 0, 3)]);
}

void SharpeningCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr float kStrength[4] = {0.0f, 0.6f, 0.8f, 1.0f};
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    ExecuteConfigCommand("render_SharpenEnable", n > 0 ? "1" : "0");
    ExecuteConfigCommandFloat("render_SharpenStrength", kStrength[Clamp(n, 0, 3)]);
}

void SuperSamplingCallback(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (ReadInt(argc, argv, n)) ExecuteConfigCommandFloat("render_SuperSampleFactor", static_cast<float>(n) * 0.001f);
}

void GammaCallback(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (ReadInt(argc, argv, n)) ExecuteConfigCommandFloat("render_Gamma", static_cast<float>(Clamp(n, 800, 1200)) * 0.001f);
}

void ReflectionQualityCallback(int32_t argc, const char* const* argv, void*) {
    SetClampedIntVariable("render_ReflectionQuality", 0, 3, argc, argv);
}

void AtmosphericQualityCallback(int32_t argc, const char* const* argv, void*) {
    SetClampedIntVariable("render_AtmosphericScatteringQuality", 0, 1, argc, argv);
}

void ScreenspaceShadowsCallback(int32_t argc, const char* const* argv, void*) {
    SetClampedIntVariable("render_ContactShadowsPC", 0, 1, argc, argv);
}

void SSRQualityCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_SSRQuality", argc, argv);
}

void VRSProfileCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_vrsProfile", argc, argv);
}

void RTEnabledCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("raytracing_Enable", argc, argv);
}

void RTShadowEnabledCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_enableRaytracedShadows", argc, argv);
}

void RTReflectionsEnabledCallback(int32_t argc, const char* const* argv, void*) {
    SetIntVariable("render_enableRaytracedReflections", argc, argv);
}

void SSAAMethodCallback(int32_t argc, const char* const* argv, void*) {
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    ExecuteConfigCommandInt("render_AdaptiveSupersamplingTechnique", n);
    ExecuteConfigCommand("render_FsrEnable", n == 3 ? "1" : "0");
}

void SSAAQualityCallback(int32_t argc, const char* const* argv, void*) {
    static constexpr int32_t kXess[4] = {1, 2, 3, 4};
    static constexpr int32_t kDlss[4] = {3, 0, 1, 2};
    static constexpr int32_t kFsr[4] = {1, 2, 3, 4};
    int32_t n;
    if (!ReadInt(argc, argv, n)) return;
    n = Clamp(n, 0, 3);
    ExecuteConfigCommandInt("render_XessPerfQualityValue", kXess[n]);
    ExecuteConfigCommandInt("render_DlssPerfQualityValue", kDlss[n]);
    ExecuteConfigCommandInt("render_FsrPerfQualityValue", kFsr[n]);
}

void RenderGamma(int32_t argc, const char* const* argv, void*) {
    const char* text = FirstArgument(argc, argv);
    if (text == nullptr) return;
    s_DisplayGamma.m_fGamma.store(ParseConfigFloat(text), std::memory_order_release);
    s_DisplayGamma.m_nChanged.exchange(1, std::memory_order_acq_rel);
}

} // namespace

IGraphicsSettingsCommandTarget* SetGraphicsSettingsCommandTarget(IGraphicsSettingsCommandTarget* target) {
    return s_pCommandTarget.exchange(target, std::memory_order_acq_rel);
}

IGraphicsSettingsCommandTarget* GetGraphicsSettingsCommandTarget() {
    return s_pCommandTarget.load(std::memory_order_acquire);
}

SDisplayGammaState& GetDisplayGammaState() { return s_DisplayGamma; }

// settings_ commands.
ZConfigCommandCB g_settings_SetResolution("settings_SetResolution", &SetResolution);
ZConfigCommandCB g_settings_SetFullscreenOption("settings_SetFullscreenOption", &SetFullscreenOption);
ZConfigCommandCB g_settings_vsync("settings_vsync", &QueueDisplayRow<eDisplay_VSync, 0, 1>);
ZConfigCommandCB g_settings_SetVSyncInterval("settings_SetVSyncInterval", &QueueDisplayRow<eDisplay_VSyncInterval, 1, 2>);
ZConfigCommandCB g_settings_SetHDR("settings_SetHDR", &QueueDisplayRow<eDisplay_HDR, 0, 1>);
ZConfigCommandCB g_settings_SetShadowQuality("settings_SetShadowQuality", &SetQualityLevel<eQuality_ShadowQuality, 0, 4>);
ZConfigCommandCB g_settings_SetTextureQuality("settings_SetTextureQuality", &SetQualityLevel<eQuality_TextureResolution, 0, 2>);
ZConfigCommandCB g_settings_SetTextureFilter("settings_SetTextureFilter", &SetQualityLevel<eQuality_TextureFilter, 0, 4>);
ZConfigCommandCB g_settings_SetASSAOQuality("settings_SetASSAOQuality", &SetQualityLevel<eQuality_ASSAOQuality, 0, 5>);
ZConfigCommandCB g_settings_SetAntialiasing("settings_SetAntialiasing", &SetQualityLevel<eQuality_AntiAliasing, 0, 1>);
ZConfigCommandCB g_settings_SetDetailLOD("settings_SetDetailLOD", &SetQualityLevel<eQuality_LevelOfDetail, 0, 3>);
ZConfigCommandCB g_settings_SetMotionBlur("settings_SetMotionBlur", &SetQualityLevel<eQuality_MotionBlur, 0, 3>);
ZConfigCommandCB g_settings_SetSharpening("settings_SetSharpening", &SetQualityLevel<eQuality_SharpeningStrength, 0, 3>);
ZConfigCommandCB g_settings_SetSimulationQuality("settings_SetSimulationQuality", &SetQualityLevel<eQuality_SimulationQuality, 0, 1>);
ZConfigCommandCB g_settings_SetSuperSampling("settings_SetSuperSampling", &SetQualityThousandths<eQuality_SuperSampling, 500, 4000>);
ZConfigCommandCB g_settings_SetGamma("settings_SetGamma", &SetQualityThousandths<eQuality_Gamma, 500, 2000>);
ZConfigCommandCB g_settings_SetReflectionQuality("settings_SetReflectionQuality", &SetQualityLevel<eQuality_ReflectionQuality, 0, 3>);
ZConfigCommandCB g_settings_SetAtmosphericQuality("settings_SetAtmosphericQuality", &SetQualityLevel<eQuality_AtmosphericQuality, 0, 1>);
ZConfigCommandCB g_settings_SetScreenspaceShadows("settings_SetScreenspaceShadows", &SetQualityLevel<eQuality_ScreenspaceShadows, 0, 1>);
ZConfigCommandCB g_settings_SetSSRQuality("settings_SetSSRQuality", &SetQualityLevel<eQuality_SSRQuality, 0, 3>);
ZConfigCommandCB g_settings_SetVRSProfile("settings_SetVRSProfile", &SetQualityLevel<eQuality_VRSProfile, 0, 3>);
ZConfigCommandCB g_settings_RTEnabled("settings_RTEnabled", &SetQualityLevel<eQuality_RTEnabled, 0, 1>);
ZConfigCommandCB g_settings_RTShadowEnabled("settings_RTShadowEnabled", &SetQualityLevel<eQuality_RTShadowQuality, 0, 1>);
ZConfigCommandCB g_settings_RTReflectionEnabled("settings_RTReflectionEnabled", &SetQualityLevel<eQuality_RTReflectionQuality, 0, 1>);
ZConfigCommandCB g_settings_SetSSAAMethod("settings_SetSSAAMethod", &SetQualityLevel<eQuality_SSAAMethod, 0, 3>);
ZConfigCommandCB g_settings_SetSSAAQuality("settings_SetSSAAQuality", &SetQualityLevel<eQuality_SSAAQuality, 0, 3>);

// Commands run by the quality apply, and the render manager's gamma.
ZConfigCommandCB g_ShadowQuality_Callback("ShadowQuality_Callback", &ShadowQualityCallback);
ZConfigCommandCB g_TextureQuality_Callback("TextureQuality_Callback", &TextureQualityCallback);
ZConfigCommandCB g_ASSAOQuality_Callback("ASSAOQuality_Callback", &ASSAOQualityCallback);
ZConfigCommandCB g_Mirror_Callback("Mirror_Callback", &MirrorCallback);
ZConfigCommandCB g_AntiAliasing_Callback("AntiAliasing_Callback", &AntiAliasingCallback);
ZConfigCommandCB g_LOD_Callback("LOD_Callback", &LODCallback);
ZConfigCommandCB g_MotionBlur_Callback("MotionBlur_Callback", &MotionBlurCallback);
ZConfigCommandCB g_Sharpening_Callback("Sharpening_Callback", &SharpeningCallback);
ZConfigCommandCB g_SuperSampling_Callback("SuperSampling_Callback", &SuperSamplingCallback);
ZConfigCommandCB g_Gamma_Callback("Gamma_Callback", &GammaCallback);
ZConfigCommandCB g_ReflectionQuality_Callback("ReflectionQuality_Callback", &ReflectionQualityCallback);
ZConfigCommandCB g_AtmosphericQuality_Callback("AtmosphericQuality_Callback", &AtmosphericQualityCallback);
ZConfigCommandCB g_ScreenspaceShadows_Callback("ScreenspaceShadows_Callback", &ScreenspaceShadowsCallback);
ZConfigCommandCB g_SSRQuality_Callback("SSRQuality_Callback", &SSRQualityCallback);
ZConfigCommandCB g_VRSProfile_Callback("VRSProfile_Callback", &VRSProfileCallback);
ZConfigCommandCB g_RTEnabled_Callback("RTEnabled_Callback", &RTEnabledCallback);
ZConfigCommandCB g_RTShadowEnabled_Callback("RTShadowEnabled_Callback", &RTShadowEnabledCallback);
ZConfigCommandCB g_RTReflectionsEnabled_Callback("RTReflectionsEnabled_Callback", &RTReflectionsEnabledCallback);
ZConfigCommandCB g_SSAAMethod_Callback("SSAAMethod_Callback", &SSAAMethodCallback);
ZConfigCommandCB g_SSAAQuality_Callback("SSAAQuality_Callback", &SSAAQualityCallback);
ZConfigCommandCB g_render_Gamma("render_Gamma", &RenderGamma);
