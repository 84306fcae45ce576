#include "game/utilities/ZGraphicsSettingsManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/configvars/ConfigCommandText.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/IApplication.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/CharBuffer.h"
#include "runtime/core/string/ZStringFormat.h"

ZGraphicsSettingsManager* g_pGraphicsSettingsManager = nullptr;

namespace {

// ---- level tables ------------------------------------------------------------------------------

constexpr ZString kMinimum = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MINIMUMGRAPHICS"_zs;
constexpr ZString kLow = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_LOWGRAPHICS"_zs;
constexpr ZString kNormal = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MORMALGRAPHICS"_zs;
constexpr ZString kMedium = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MEDIUMGRAPHICS"_zs;
constexpr ZString kHigh = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_HIGHGRAPHICS"_zs;
constexpr ZString kUltra = "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_ULTRAGRAPHICS"_zs;
constexpr ZString kOff = "EUI_TEXT_COMMON_OFF"_zs;
constexpr ZString kOn = "EUI_TEXT_COMMON_ON"_zs;

const SQualityValueOption kShadowLevels[] = {{0, kMinimum}, {1, kLow}, {2, kMedium}, {3, kHigh}, {4, kUltra}};
const SQualityValueOption kTextureLevels[] = {{0, kLow}, {1, kNormal}, {2, kHigh}};
const SQualityValueOption kFilterLevels[] = {
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_TRILINEAR"_zs},      {2, "EUI_TEXT_OPTIONS_GRAPHICS_ANSIOTROPIC_2X"_zs},
    {4, "EUI_TEXT_OPTIONS_GRAPHICS_ANSIOTROPIC_4X"_zs}, {8, "EUI_TEXT_OPTIONS_GRAPHICS_ANSIOTROPIC_8X"_zs},
    {16, "EUI_TEXT_OPTIONS_GRAPHICS_ANSIOTROPIC_16X"_zs},
};
const SQualityValueOption kAmbientOcclusionLevels[] = {{0, kOff}, {1, kMinimum}, {2, kLow}, {3, kMedium}, {4, kHigh}, {5, kUltra}};
const SQualityValueOption kThreeLevels[] = {{0, kLow}, {1, kMedium}, {2, kHigh}};
const SQualityValueOption kAntiAliasingLevels[] = {
    {0, "EUI_TEXT_OPTIONS_GRAPHICS_ANTIALIASING_OFF"_zs},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_ANTIALIASING_ON"_zs},
};
const SQualityValueOption kDetailLevels[] = {{0, kLow}, {1, kMedium}, {2, kHigh}, {3, kUltra}};
const SQualityValueOption kOffToHighLevels[] = {{0, kOff}, {1, kLow}, {2, kMedium}, {3, kHigh}};
const SQualityValueOption kSharpeningLevels[] = {
    {0, kOff},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_SHARPENING_WEAK"_zs},
    {2, "EUI_TEXT_OPTIONS_GRAPHICS_SHARPENING_MODERATE"_zs},
    {3, "EUI_TEXT_OPTIONS_GRAPHICS_SHARPENING_STRONG"_zs},
};
const SQualityValueOption kSimulationLevels[] = {
    {0, "EUI_TEXT_OPTIONS_GRAPHICS_SIMULATION_OPTION_BASE"_zs},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_SIMULATION_OPTION_BETTER"_zs},
};
const SQualityValueOption kLowHighLevels[] = {{0, kLow}, {1, kHigh}};
const SQualityValueOption kOffOnLevels[] = {{0, kOff}, {1, kOn}};
const SQualityValueOption kShadingRateLevels[] = {
    {0, kOff},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_QUALITY"_zs},
    {2, "EUI_TEXT_OPTIONS_GRAPHICS_PERFORMANCE"_zs},
    {3, "EUI_TEXT_OPTIONS_GRAPHICS_ULTRA_PERFORMANCE"_zs},
};
const SQualityValueOption kUpscalerLevels[] = {
    {0, "EUI_TEXT_OPTIONS_GRAPHICS_SSAA_OFF_TITLE"_zs},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_SSAA_INTEL_TITLE"_zs},
    {2, "EUI_TEXT_OPTIONS_GRAPHICS_SSAA_NVIDIA_TITLE"_zs},
    {3, "EUI_TEXT_OPTIONS_GRAPHICS_SSAA_AMD_TITLE"_zs},
};
const SQualityValueOption kDisplayModes[] = {
    {0, "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MENU_ITEM_WINDOWED"_zs},
    {1, "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MENU_ITEM_FULLSCREEN"_zs},
    {2, "EUI_TEXT_OPTIONS_GRAPHICS_DISPLAY_MENU_ITEM_EXCLUSIVE"_zs},
};

struct SLevelTable {
    const SQualityValueOption* m_pOptions;
    int32_t m_nCount;
};

template <size_t N>
constexpr SLevelTable Levels(const SQualityValueOption (&options)[N]) {
    return {options, static_cast<int32_t>(N)};
}

const SLevelTable kLevelTables[eQuality_Count] = {
    Levels(kShadowLevels),      Levels(kTextureLevels),   Levels(kFilterLevels),     Levels(kAmbientOcclusionLevels),
    Levels(kThreeLevels),       Levels(kAntiAliasingLevels), Levels(kDetailLevels), Levels(kOffToHighLevels),
    Levels(kSharpeningLevels),  Levels(kThreeLevels),     Levels(kSimulationLevels), {nullptr, 0},
    {nullptr, 0},               Levels(kOffToHighLevels), Levels(kLowHighLevels),    Levels(kOffOnLevels),
    Levels(kOffToHighLevels),   Levels(kShadingRateLevels), Levels(kOffOnLevels),   Levels(kOffOnLevels),
    Levels(kOffOnLevels),       Levels(kUpscalerLevels),  Levels(kUpscalerLevels),   {nullptr, 0},
};

// ---- profiles ----------------------------------------------------------------------------------

// The built-in quality profiles, one level per quality row (the profile row itself unused).
constexpr int32_t kFixedProfiles[4][eQuality_Count] = {
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 1000, 1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    {1, 1, 2, 1, 0, 1, 1, 1, 2, 0, 0, 1000, 1000, 2, 1, 0, 2, 1, 0, 0, 0, 0, 1, 0},
    {1, 1, 2, 3, 1, 1, 1, 2, 2, 0, 0, 1000, 1000, 2, 1, 1, 3, 0, 0, 0, 0, 0, 2, 0},
    {3, 1, 4, 5, 2, 1, 3, 3, 2, 2, 0, 1000, 1000, 3, 1, 1, 3, 0, 0, 0, 0, 0, 3, 0},
};

// The levels of the budget tiers of DetectCustomQuality, by tier. Rows 4, 5, 9, 10, 12, 15 and 23
// are not taken from here.
constexpr int32_t kBudgetTierCount = 6;
constexpr int32_t kBudgetTiers[kBudgetTierCount][eQuality_Count] = {
    {1, 0, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    {2, 1, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 1, 1, 0, 0, 0, 0, 2, 0},
    {2, 1, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 1, 1, 0, 0, 0, 0, 2, 0},
    {3, 2, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 1, 1, 0, 0, 0, 0, 2, 0},
    {3, 2, 2, 3, 0, 0, 1, 0, 2, 0, 0, 1000, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 3, 0},
};
constexpr int32_t kTierRows[] = {eQuality_ShadowQuality, eQuality_TextureResolution, eQuality_TextureFilter,
                                 eQuality_ASSAOQuality, eQuality_LevelOfDetail, eQuality_MotionBlur,
                                 eQuality_SharpeningStrength, eQuality_SuperSampling, eQuality_ReflectionQuality,
                                 eQuality_AtmosphericQuality, eQuality_SSRQuality, eQuality_VRSProfile,
                                 eQuality_RTEnabled, eQuality_RTShadowQuality, eQuality_RTReflectionQuality,
                                 eQuality_SSAAMethod, eQuality_SSAAQuality};

// Video memory in MB that a shadow or texture class costs.
int32_t ShadowCostMB(int32_t level) { return level == 1 ? 64 : level == 2 ? 150 : level == 3 ? 252 : 16; }
int32_t TextureCostMB(int32_t level) { return level == 1 ? 1024 : level == 2 ? 1536 : 512; }

// ---- helpers -----------------------------------------------------------------------------------

uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

IApplication* CurrentApplication() { return GetModuleManager()->GetApplication(); }

// The application option of key: when its text is not empty, value becomes its decimal number.
// Returns whether the option was given.
bool ApplyOption(const ZString& key, int32_t& value) {
    if (key.IsEmpty()) return false;
    IApplication* application = CurrentApplication();
    if (application == nullptr) return false;
    const ZString text = application->GetOption(key);
    if (text.IsEmpty()) return false;
    char digits[32];
    const uint32_t length = text.Length() < sizeof(digits) - 1 ? text.Length() : uint32_t(sizeof(digits) - 1);
    memcpy(digits, text.CStr(), length);
    digits[length] = '\0';
    value = ParseConfigInt(digits);
    return true;
}

int32_t& Row(int32_t index) { return g_aDisplaySettings[index].m_nValue; }

template <typename T>
bool Contains(const TArray<T>& array, const T& value) {
    for (uint32_t i = 0; i < array.Size(); ++i) {
        if (array[i] == value) return true;
    }
    return false;
}

} // namespace

const SQualityValueOption* GetQualityValueOptions(int32_t row, int32_t& count) {
    if (row < 0 || row >= eQuality_Count) {
        count = 0;
        return nullptr;
    }
    count = kLevelTables[row].m_nCount;
    return kLevelTables[row].m_pOptions;
}

const SQualityValueOption* GetDisplayModeOptions(int32_t& count) {
    count = static_cast<int32_t>(std::size(kDisplayModes));
    return kDisplayModes;
}

// ---- the store for one load or save -----------------------------------------------------------

struct ZGraphicsSettingsManager::SStoreSession {
    SStoreSession(IGraphicsSettingsStore* store, bool wanted = true)
        : m_pStore(store), m_bOpen(wanted && store != nullptr && store->Open()) {}
    ~SStoreSession() {
        if (m_bOpen) m_pStore->Close();
    }
    SStoreSession(const SStoreSession&) = delete;
    SStoreSession& operator=(const SStoreSession&) = delete;

    bool IsOpen() const { return m_bOpen; }
    bool Read(const ZString& name, int32_t& value) {
        uint32_t stored;
        if (!m_bOpen || name.IsEmpty() || !m_pStore->ReadValue(name.CStr(), stored)) return false;
        value = static_cast<int32_t>(stored);
        return true;
    }
    // The stored value, or fallback when there is none.
    int32_t ReadOr(const ZString& name, int32_t fallback) {
        int32_t value = fallback;
        Read(name, value);
        return value;
    }
    void WriteNumber(const ZString& name, int32_t value) {
        if (m_bOpen && !name.IsEmpty()) m_pStore->WriteNumber(name.CStr(), static_cast<uint32_t>(value));
    }
    void WriteBinary(const ZString& name, int32_t bits) {
        if (m_bOpen && !name.IsEmpty()) m_pStore->WriteBinary(name.CStr(), static_cast<uint32_t>(bits));
    }

    IGraphicsSettingsStore* m_pStore;
    bool m_bOpen;
};

// ---- construction ------------------------------------------------------------------------------

ZGraphicsSettingsManager::ZGraphicsSettingsManager(IGraphicsSettingsStore* store)
    : m_pStore(store),
      m_hWnd(0),
      m_bApplyRequested(false),
      m_bSaveRequested(false),
      m_bInitialized(false),
      m_bOverrideSafeguard(false),
      m_bForcePlacement(true),
      m_fUIScaleX(1.0f),
      m_fUIScaleY(1.0f),
      m_nMaxResolutionIndex(-1),
      m_nMaxShadowQuality(-1),
      m_bSupersamplingAllowed(true),
      m_pPreviousCommandTarget(nullptr),
      m_bIsCommandTarget(false) {
    memcpy(m_aProfileRows, kFixedProfiles, sizeof(kFixedProfiles));
    memcpy(m_aProfileRows[kQualityProfileCustom], kFixedProfiles[0], sizeof(kFixedProfiles[0]));
    SetMonitors(TArray<SMonitorInfo>());
    if (g_pGraphicsSettingsManager == nullptr) g_pGraphicsSettingsManager = this;
    if (GetGraphicsSettingsCommandTarget() == nullptr) {
        SetGraphicsSettingsCommandTarget(this);
        m_bIsCommandTarget = true;
    }
}

ZGraphicsSettingsManager::~ZGraphicsSettingsManager() {
    if (m_bIsCommandTarget && GetGraphicsSettingsCommandTarget() == this) SetGraphicsSettingsCommandTarget(nullptr);
    if (g_pGraphicsSettingsManager == this) g_pGraphicsSettingsManager = nullptr;
}

ZVariantRef ZGraphicsSettingsManager::GetTypedSelf() { return {TypeOf<ZGraphicsSettingsManager>(), this}; }

int32_t ZGraphicsSettingsManager::Release() {
    DeleteObject(this);
    return 0;
}

void* ZGraphicsSettingsManager::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kInterfaces[] = {
        {TypeOf<ZGraphicsSettingsManager>(), 0},
        {nullptr, 0},
    };
    return QueryInterfaceTable(this, kInterfaces, type);
}

void ZGraphicsSettingsManager::SetMonitors(const TArray<SMonitorInfo>& monitors) {
    m_aMonitors = monitors;
    if (m_aMonitors.Size() == 0) m_aMonitors.PushBack(SMonitorInfo{});
}

// ---- machine facts -----------------------------------------------------------------------------

const SAdapterOutput* ZGraphicsSettingsManager::ChosenOutput() const {
    const uint32_t count = m_Adapters.m_aOutputs.Size();
    if (count == 0) return nullptr;
    const int32_t monitor = Row(eDisplay_Monitor);
    return &m_Adapters.m_aOutputs[(monitor >= 0 && uint32_t(monitor) < count) ? uint32_t(monitor) : 0];
}

const SAdapterDescription* ZGraphicsSettingsManager::ChosenAdapter() const {
    const int32_t index = Row(eDisplay_Adapter);
    if (index < 0 || uint32_t(index) >= m_Adapters.m_aAdapters.Size()) return nullptr;
    return &m_Adapters.m_aAdapters[uint32_t(index)];
}

float ZGraphicsSettingsManager::GetAdapterVideoMemoryGB() const {
    const SAdapterDescription* adapter = ChosenAdapter();
    return adapter != nullptr ? static_cast<float>(static_cast<double>(adapter->m_nDedicatedVideoMemory) / 1073741824.0) : 0.0f;
}

const SMonitorInfo& ZGraphicsSettingsManager::FindMonitorInfo(uint64_t monitor) const {
    for (uint32_t i = 0; i < m_aMonitors.Size(); ++i) {
        if (m_aMonitors[i].m_hMonitor == monitor) return m_aMonitors[i];
    }
    return m_aMonitors[0];
}

void ZGraphicsSettingsManager::GetHardwareSurvey(SGraphicsHardwareSurvey& survey) const {
    survey = m_Survey;
    survey.m_szAdapterName[0] = '\0';
    survey.m_fVideoMemoryGB = 0.0f;
    const SAdapterDescription* adapter = ChosenAdapter();
    if (adapter == nullptr) {
        survey.m_szDriverVersion[0] = '\0';
        return;
    }
    const uint32_t length = std::min<uint32_t>(adapter->m_sName.Length(), sizeof(survey.m_szAdapterName) - 1);
    memcpy(survey.m_szAdapterName, adapter->m_sName.CStr(), length);
    survey.m_szAdapterName[length] = '\0';
    survey.m_fVideoMemoryGB = GetAdapterVideoMemoryGB();
}

int32_t ZGraphicsSettingsManager::GetMaxTextureQuality() const { return g_ts_MaxQuality.m_nValue; }

// ---- start-up ----------------------------------------------------------------------------------

void ZGraphicsSettingsManager::Initialize() {
    if (m_bInitialized) return;
    m_bOverrideSafeguard = false;
    {
        SStoreSession store(m_pStore);
        m_bOverrideSafeguard = store.ReadOr("OverrideSafeguard"_zs, 0) != 0;
    }
    ApplyFixVersion();
    LoadDisplaySettings(true);
    ApplyDisplaySettings();
    SaveDisplaySettings();
    LoadQualitySettings(true);
    m_bInitialized = true;
    // The loads above ran before the manager counted as initialised, so neither the limits of the
    // settings pages nor the render variables of the loaded quality levels were set: do both now,
    // or the stored settings would reach the renderer only after the first settings command.
    BuildResolutionList();
    ApplyQualitySettings();
}

void ZGraphicsSettingsManager::ApplyFixVersion() {
    SStoreSession store(m_pStore);
    if (!store.IsOpen()) return;
    const int32_t fixVersion = store.ReadOr("FixVersion"_zs, 0);
    if (fixVersion == 2) return;
    store.WriteNumber("FixVersion"_zs, 2);
    if (fixVersion < 1) store.WriteNumber("Refreshrate"_zs, 0);
    if (fixVersion < 2) {
        const uint32_t shadow = static_cast<uint32_t>(store.ReadOr("ShadowQuality"_zs, 0));
        store.WriteNumber("ShadowQuality"_zs, static_cast<int32_t>(shadow + 1u));
    }
}

// ---- display settings --------------------------------------------------------------------------

void ZGraphicsSettingsManager::LoadDisplaySettings(bool readStore) {
    SStoreSession store(m_pStore, readStore);
    auto read = [&](int32_t index, int32_t fallback) { Row(index) = store.ReadOr(g_aDisplaySettings[index].m_sName, fallback); };

    read(eDisplay_Monitor, 0);
    ApplyOption(g_aDisplaySettings[eDisplay_Monitor].m_sOptionKey, Row(eDisplay_Monitor));

    const SAdapterOutput* output = ChosenOutput();
    const int32_t desktopLeft = output != nullptr ? output->m_nLeft : 0;
    const int32_t desktopTop = output != nullptr ? output->m_nTop : 0;
    const int32_t desktopWidth = output != nullptr ? output->GetDesktopWidth() : 0;
    const int32_t desktopHeight = output != nullptr ? output->GetDesktopHeight() : 0;
    const SMonitorInfo& monitor = FindMonitorInfo(output != nullptr ? output->m_hMonitor : 0);
    // The monitor's own proportions give the default height; a monitor that reports no
    // resolution (the stand-in record when none was found) falls back to the desktop height
    // instead of dividing by zero.
    int32_t defaultHeight = desktopHeight;
    if (monitor.m_nHorizontalResolution > 0) {
        defaultHeight = static_cast<int32_t>(static_cast<double>(desktopWidth) * monitor.m_nVerticalResolution /
                                                 monitor.m_nHorizontalResolution + 0.5);
    }

    read(eDisplay_ResolutionWidth, desktopWidth);
    read(eDisplay_ResolutionHeight, defaultHeight);
    read(eDisplay_Refreshrate, 0);
    read(eDisplay_Fullscreen, 1);
    read(eDisplay_ExclusiveFullscreen, 0);
    read(eDisplay_VSync, 1);
    read(eDisplay_VSyncInterval, 1);
    if (Row(eDisplay_VSyncInterval) != 1 && Row(eDisplay_VSyncInterval) != 2) Row(eDisplay_VSyncInterval) = 1;
    read(eDisplay_Adapter, 0);
    read(eDisplay_Aspectratio, 0);

    // The default window: 1280 wide (1920 on a wide desktop with an adapter of more than 2 GB),
    // at most the desktop width less 16, in 16:9, centred.
    const int32_t adapterIndex = ResolveAdapterIndex(m_Adapters, static_cast<uint32_t>(Row(eDisplay_Adapter)));
    double adapterMemoryGB = 0.0;
    if (uint32_t(adapterIndex) < m_Adapters.m_aAdapters.Size()) {
        adapterMemoryGB = static_cast<double>(m_Adapters.m_aAdapters[uint32_t(adapterIndex)].m_nDedicatedVideoMemory) / 1073741824.0;
    }
    // Without a known desktop (no output enumerated) the window keeps the preferred size at the
    // origin rather than a negative size.
    const int32_t preferredWidth = (adapterMemoryGB > 2.0 && desktopWidth > 1920) ? 1920 : 1280;
    const int32_t defaultWindowWidth = desktopWidth > 0 ? std::max(std::min(preferredWidth, desktopWidth - 16), 1) : preferredWidth;
    const int32_t defaultWindowHeight = defaultWindowWidth * 9 / 16;
    read(eDisplay_WindowWidth, defaultWindowWidth);
    read(eDisplay_WindowHeight, defaultWindowHeight);
    read(eDisplay_WindowPosX, desktopWidth > 0 ? (desktopWidth - defaultWindowWidth) / 2 : 0);
    read(eDisplay_WindowPosY, desktopHeight > 0 ? (desktopHeight - defaultWindowHeight) / 2 : 0);
    read(eDisplay_StereoDepth, static_cast<int32_t>(FloatBits(3.0f)));
    read(eDisplay_StereoStrength, static_cast<int32_t>(FloatBits(0.03f)));
    read(eDisplay_WindowMaximized, 0);
    read(eDisplay_UseGdiCursor, 0);
    read(eDisplay_HDR, 1);
    Row(eDisplay_FocusLoss) = 0;

    for (int32_t index = eDisplay_Refreshrate; index < eDisplay_Count; ++index) {
        ApplyOption(g_aDisplaySettings[index].m_sOptionKey, Row(index));
    }
    Row(eDisplay_Stereoscopic) = 0;

    // "RESOLUTION" is width "x" height; it sets the resolution and a window of that size centred
    // on the chosen monitor.
    if (IApplication* application = CurrentApplication()) {
        const ZString resolution = application->GetOption("RESOLUTION"_zs);
        char text[64];
        const uint32_t length = std::min<uint32_t>(resolution.Length(), sizeof(text) - 1);
        memcpy(text, resolution.CStr(), length);
        text[length] = '\0';
        const char* separator = length > 1 ? strchr(text + 1, 'x') : nullptr;
        if (separator != nullptr) {
            const int32_t width = ParseConfigInt(text);
            const int32_t height = ParseConfigInt(separator + 1);
            Row(eDisplay_ResolutionWidth) = width;
            Row(eDisplay_WindowWidth) = width;
            Row(eDisplay_ResolutionHeight) = height;
            Row(eDisplay_WindowHeight) = height;
            Row(eDisplay_WindowPosX) = (desktopWidth - width) / 2 + desktopLeft;
            Row(eDisplay_WindowPosY) = (desktopHeight - height) / 2 + desktopTop;
        }
    }

    Row(eDisplay_Adapter) = ResolveAdapterIndex(m_Adapters, static_cast<uint32_t>(Row(eDisplay_Adapter)));
    if (uint32_t(Row(eDisplay_Adapter)) >= m_Adapters.m_aAdapters.Size()) Row(eDisplay_Adapter) = 0;

    if (m_aAspectRatios.Size() == 0) {
        const SResolution choices[] = {{0, 0}, {16, 9}, {16, 10}, {4, 3}, {5, 4}};
        for (const SResolution& choice : choices) m_aAspectRatios.PushBack(choice);
    }

    Row(eDisplay_Monitor) = std::clamp(Row(eDisplay_Monitor), 0, static_cast<int32_t>(m_aMonitors.Size()) - 1);
    if (Row(eDisplay_Fullscreen) != 0) {
        Row(eDisplay_Aspectratio) = std::clamp(Row(eDisplay_Aspectratio), 0, static_cast<int32_t>(m_aAspectRatios.Size()) - 1);
    } else {
        Row(eDisplay_Aspectratio) = 0;
    }

    BuildResolutionList();
    if (!FindResolution(Row(eDisplay_ResolutionWidth), Row(eDisplay_ResolutionHeight)) && m_aResolutions.Size() != 0) {
        const SResolution& last = m_aResolutions[m_aResolutions.Size() - 1];
        Row(eDisplay_ResolutionWidth) = last.m_nWidth;
        Row(eDisplay_ResolutionHeight) = last.m_nHeight;
    }
    if (Row(eDisplay_WindowWidth) <= 0) Row(eDisplay_WindowWidth) = Row(eDisplay_ResolutionWidth);
    if (Row(eDisplay_WindowHeight) <= 0) Row(eDisplay_WindowHeight) = Row(eDisplay_ResolutionHeight);
    BuildRefreshRateList();

    ExecuteConfigCommandFloat("render_stereoConvergence", BitsFloat(static_cast<uint32_t>(Row(eDisplay_StereoDepth))));
    ExecuteConfigCommandFloat("render_stereoSeparation", BitsFloat(static_cast<uint32_t>(Row(eDisplay_StereoStrength))));
}

void ZGraphicsSettingsManager::SaveDisplaySettings() {
    for (SDisplaySettingRow& row : g_aDisplaySettings) row.m_nSavedValue = row.m_nAppliedValue;
    SStoreSession store(m_pStore);
    if (!store.IsOpen()) return;
    for (int32_t index = 0; index < eDisplay_Count; ++index) {
        const SDisplaySettingRow& row = g_aDisplaySettings[index];
        switch (index) {
        case eDisplay_Stereoscopic:
            break; // never stored: stereo starts off at every load
        case eDisplay_Adapter: {
            const uint32_t count = m_Adapters.m_aAdapters.Size();
            if (count == 0) {
                store.WriteNumber(row.m_sName, 0);
            } else {
                const uint32_t applied = static_cast<uint32_t>(row.m_nAppliedValue);
                const SAdapterDescription& adapter = m_Adapters.m_aAdapters[applied < count ? applied : 0];
                store.WriteNumber(row.m_sName, static_cast<int32_t>(adapter.GetVendorDeviceWord()));
            }
            break;
        }
        case eDisplay_StereoDepth:
        case eDisplay_StereoStrength:
            store.WriteBinary(row.m_sName, row.m_nAppliedValue);
            break;
        default:
            store.WriteNumber(row.m_sName, row.m_nAppliedValue);
            break;
        }
    }
}

int32_t ZGraphicsSettingsManager::GetDisplaySetting(int32_t index, bool applied) const {
    if (index < 0 || index >= eDisplay_Count) return 0;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_csLock);
    const SDisplaySettingRow& row = g_aDisplaySettings[index];
    return applied ? row.m_nAppliedValue : row.m_nValue;
}

void ZGraphicsSettingsManager::ApplyDisplaySettings() {
    {
        // The window's thread reads the applied values.
        platform::ScopedLock<platform::RecursiveMutex> guard(m_csLock);
        for (SDisplaySettingRow& row : g_aDisplaySettings) row.m_nAppliedValue = row.m_nValue;
    }

    // Without a window and a render destination to size, the render aspect ratio is 0.
    float aspect = 0.0f;
    if (aspect < 0.0f) aspect = 0.0f;
    ExecuteConfigCommandFloat("render_AspectWbyH", aspect);
    ExecuteConfigCommandInt("render_vsync", Row(eDisplay_VSync) != 0 ? Row(eDisplay_VSyncInterval) : 0);
    ExecuteConfigCommand("render_SuperSamplingEnabled", m_bSupersamplingAllowed ? "1" : "0");
    m_fUIScaleX = 1.0f;
    m_fUIScaleY = 1.0f;
    UpdateReportTexts();
}

void ZGraphicsSettingsManager::QueueDisplayChange(uint32_t index, int32_t value) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_csLock);
    m_aPendingChanges.PushBack(SDisplayChange{index, static_cast<uint32_t>(value)});
}

void ZGraphicsSettingsManager::QueueDisplayFloatChange(uint32_t index, float value) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_csLock);
    m_aPendingFloatChanges.PushBack(SDisplayChange{index, FloatBits(value)});
}

void ZGraphicsSettingsManager::ProcessPendingChanges() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_csLock);
    const bool anyChange = m_aPendingChanges.Size() != 0 || m_aPendingFloatChanges.Size() != 0;
    if (!anyChange) return;
    if (m_bInitialized) {
        // Changes apply to what was last saved, so that two requests for the same change within
        // one frame change the mode once.
        for (SDisplaySettingRow& row : g_aDisplaySettings) row.m_nValue = row.m_nSavedValue;
        BuildResolutionList();
    }
    // Queued rows come from console commands and the window: an index outside the table is
    // dropped.
    for (uint32_t i = 0; i < m_aPendingChanges.Size(); ++i) {
        const SDisplayChange& change = m_aPendingChanges[i];
        if (change.m_nIndex < uint32_t(eDisplay_Count)) Row(int32_t(change.m_nIndex)) = static_cast<int32_t>(change.m_nValue);
    }
    m_aPendingChanges.Clear();
    for (uint32_t i = 0; i < m_aPendingFloatChanges.Size(); ++i) {
        const SDisplayChange& change = m_aPendingFloatChanges[i];
        if (change.m_nIndex >= uint32_t(eDisplay_Count)) continue;
        SDisplaySettingRow& row = g_aDisplaySettings[change.m_nIndex];
        row.m_nValue = static_cast<int32_t>(change.m_nValue);
        if (change.m_nIndex == uint32_t(eDisplay_StereoStrength)) {
            row.m_nAppliedValue = row.m_nValue;
            ExecuteConfigCommandFloat("render_stereoSeparation", BitsFloat(change.m_nValue));
        }
    }
    m_aPendingFloatChanges.Clear();
    BuildResolutionList();
    m_bApplyRequested = true;
    m_bSaveRequested = true;
}

void ZGraphicsSettingsManager::OnFrameUpdate() {
    ProcessPendingChanges();
    if (m_bApplyRequested) {
        m_bApplyRequested = false;
        ApplyDisplaySettings();
    }
    if (m_bSaveRequested) {
        m_bSaveRequested = false;
        SaveDisplaySettings();
    }
}

bool ZGraphicsSettingsManager::FindResolution(int32_t width, int32_t height) const {
    return Contains(m_aResolutions, SResolution{width, height});
}

void ZGraphicsSettingsManager::BuildResolutionList() {
    m_aResolutions.Clear();
    const SAdapterOutput* output = ChosenOutput();
    if (output != nullptr) {
        bool stereoFilter = false;
        if (Row(eDisplay_Stereoscopic) != 0) {
            bool anyStereo = false;
            for (uint32_t i = 0; i < output->m_aModes.Size(); ++i) anyStereo = anyStereo || output->m_aModes[i].m_nStereo != 0;
            if (anyStereo) stereoFilter = true;
            else Row(eDisplay_Stereoscopic) = 0;
        }
        const bool largeDesktop = output->GetDesktopWidth() >= 1280 && output->GetDesktopHeight() >= 720;
        TArray<SResolution> spanned;
        for (uint32_t i = 0; i < output->m_aModes.Size(); ++i) {
            const SAdapterDisplayMode& mode = output->m_aModes[i];
            if ((mode.m_nWidth < 1280 || mode.m_nHeight < 720) && largeDesktop) continue;
            if (stereoFilter && mode.m_nStereo != 4) continue;
            TArray<SResolution>& list = mode.m_nSpanned != 0 ? spanned : m_aResolutions;
            const SResolution size{mode.m_nWidth, mode.m_nHeight};
            if (!Contains(list, size)) list.PushBack(size);
        }
        for (uint32_t i = 0; i < spanned.Size(); ++i) m_aResolutions.PushBack(spanned[i]);
        if (m_aResolutions.Size() == 0) m_aResolutions.PushBack(SResolution{output->GetDesktopWidth(), output->GetDesktopHeight()});
    }
    if (!m_bInitialized) return;

    const int32_t count = static_cast<int32_t>(m_aResolutions.Size());
    m_nMaxResolutionIndex = count - 1;
    const bool guarded = !m_bOverrideSafeguard && GetAdapterVideoMemoryGB() <= 3.0f;
    if (!FindResolution(Row(eDisplay_ResolutionWidth), Row(eDisplay_ResolutionHeight))) {
        if (count != 0) {
            Row(eDisplay_ResolutionWidth) = m_aResolutions[uint32_t(count - 1)].m_nWidth;
            Row(eDisplay_ResolutionHeight) = m_aResolutions[uint32_t(count - 1)].m_nHeight;
        }
    } else if (guarded) {
        for (int32_t i = 0; i < count; ++i) {
            if (m_aResolutions[uint32_t(i)].m_nWidth > 2560 || m_aResolutions[uint32_t(i)].m_nHeight > 1600) {
                m_nMaxResolutionIndex = i - 1;
                break;
            }
        }
    }
    m_nMaxShadowQuality = guarded ? 1 : 4;
    m_bSupersamplingAllowed = !guarded;
    const bool fullscreen = Row(eDisplay_Fullscreen) != 0;
    const int64_t renderPixels = fullscreen ? int64_t(Row(eDisplay_ResolutionWidth)) * Row(eDisplay_ResolutionHeight)
                                            : int64_t(Row(eDisplay_WindowWidth)) * Row(eDisplay_WindowHeight);
    if (!m_bOverrideSafeguard && renderPixels > 4096000) {
        m_bSupersamplingAllowed = m_bSupersamplingAllowed && GetAdapterVideoMemoryGB() >= 6.0f;
    }
    BuildRefreshRateList();
}

void ZGraphicsSettingsManager::BuildRefreshRateList() {
    m_aRefreshRates.Clear();
    const SAdapterOutput* output = ChosenOutput();
    if (output != nullptr) {
        const bool stereoFilter = Row(eDisplay_Stereoscopic) != 0;
        if (Row(eDisplay_ExclusiveFullscreen) != 0) {
            for (uint32_t i = 0; i < output->m_aModes.Size(); ++i) {
                const SAdapterDisplayMode& mode = output->m_aModes[i];
                if (stereoFilter && mode.m_nStereo != 4) continue;
                if (mode.m_nWidth != Row(eDisplay_ResolutionWidth) || mode.m_nHeight != Row(eDisplay_ResolutionHeight)) continue;
                if (!Contains(m_aRefreshRates, mode.m_nRefreshRate)) m_aRefreshRates.PushBack(mode.m_nRefreshRate);
            }
            std::sort(m_aRefreshRates.Data(), m_aRefreshRates.Data() + m_aRefreshRates.Size());
        } else {
            m_aRefreshRates.PushBack(FindMonitorInfo(output->m_hMonitor).m_nRefreshRate);
        }
    }
    if (m_aRefreshRates.Size() == 0) m_aRefreshRates.PushBack(60);
}

int32_t ZGraphicsSettingsManager::GetRefreshRateChoice() const {
    if (Contains(m_aRefreshRates, Row(eDisplay_Refreshrate))) return Row(eDisplay_Refreshrate);
    if (m_aRefreshRates.Size() == 0) return 60;
    return m_aRefreshRates[m_aRefreshRates.Size() - 1];
}

float ZGraphicsSettingsManager::GetRenderAspectRatio() const {
    const int32_t choice = Row(eDisplay_Aspectratio);
    if (choice != 0 && uint32_t(choice) < m_aAspectRatios.Size() && m_aAspectRatios[uint32_t(choice)].m_nHeight != 0) {
        const SResolution& ratio = m_aAspectRatios[uint32_t(choice)];
        return static_cast<float>(ratio.m_nWidth) / static_cast<float>(ratio.m_nHeight);
    }
    return m_aMonitors[0].m_fAspectRatio;
}

// ---- quality settings --------------------------------------------------------------------------

int32_t ZGraphicsSettingsManager::GetHardwareDefaultProfile() const {
    const float memory = GetAdapterVideoMemoryGB();
    const SAdapterDescription* adapter = ChosenAdapter();
    const uint16_t vendor = adapter != nullptr ? adapter->m_nVendorId : 0;
    const int32_t intelTier = adapter != nullptr ? adapter->m_nIntelTier : 0;
    if (memory > 3.0f) {
        if (vendor == kVendorIntel) return intelTier < 2 ? 1 : 2;
        if (vendor == kVendorAMD || vendor == kVendorNVIDIA) return 2;
        return 0;
    }
    if (memory > 2.0f) return 1;
    return (vendor == kVendorIntel && intelTier != 0) ? 1 : 0;
}

void ZGraphicsSettingsManager::LoadQualitySettings(bool readStore) {
    int32_t* custom = m_aProfileRows[kQualityProfileCustom];
    SQualitySettingRow& profile = g_aQualitySettings[eQuality_QualityProfile];
    profile.m_nValue = GetHardwareDefaultProfile();
    memcpy(custom, m_aProfileRows[profile.m_nValue], sizeof(m_aProfileRows[0]));

    if (readStore) {
        SStoreSession store(m_pStore);
        if (store.IsOpen()) {
            store.Read(profile.m_sName, profile.m_nValue);
            for (int32_t i = 0; i < eQuality_QualityProfile; ++i) store.Read(g_aQualitySettings[i].m_sName, custom[i]);
            int32_t oldAmbientOcclusion = 0;
            int32_t unused = 0;
            if (!store.Read(g_aQualitySettings[eQuality_ASSAOQuality].m_sName, unused) &&
                store.Read("SSAO"_zs, oldAmbientOcclusion)) {
                custom[eQuality_ASSAOQuality] = oldAmbientOcclusion != 0 ? 3 : 0;
            }
        }
    } else {
        DetectCustomQuality();
    }
    ApplyOption(profile.m_sOptionKey, profile.m_nValue);

    // Stored and detected levels are limited to their rows, the profile to its range.
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) custom[i] = ClampQualitySetting(i, custom[i]);
    profile.m_nValue = ClampQualitySetting(eQuality_QualityProfile, profile.m_nValue);
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) g_aQualitySettings[i].m_nValue = m_aProfileRows[profile.m_nValue][i];

    // A row's own application option overrides its level for this run, limited to the row; the
    // profile then names the built-in row that the levels match, else the custom one.
    bool overridden = false;
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) {
        SQualitySettingRow& row = g_aQualitySettings[i];
        if (ApplyOption(row.m_sOptionKey, row.m_nValue)) {
            row.m_nValue = ClampQualitySetting(i, row.m_nValue);
            overridden = true;
        }
    }
    if (overridden) SetProfileFromLevels(true);

    ApplyQualitySettings();
    SaveQualitySettings();
}

void ZGraphicsSettingsManager::ApplyQualitySettings() {
    if (!m_bInitialized) return;
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) {
        const SQualitySettingRow& row = g_aQualitySettings[i];
        if (row.m_sConfigName.IsEmpty()) continue;
        int32_t value = row.m_nValue;
        const SLevelTable& levels = kLevelTables[i];
        if (levels.m_nCount != 0) {
            // A level set from outside the checked paths still picks a level of the table.
            value = levels.m_pOptions[std::clamp(row.m_nValue, 0, levels.m_nCount - 1)].m_nValue;
        }
        ExecuteConfigCommandInt(row.m_sConfigName.CStr(), value);
    }
    UpdateReportTexts();
}

void ZGraphicsSettingsManager::SaveQualitySettings() {
    for (SQualitySettingRow& row : g_aQualitySettings) row.m_nSavedValue = row.m_nValue;
    SStoreSession store(m_pStore);
    if (!store.IsOpen()) return;
    const SQualitySettingRow& profile = g_aQualitySettings[eQuality_QualityProfile];
    store.WriteNumber(profile.m_sName, profile.m_nSavedValue);
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) store.WriteNumber(g_aQualitySettings[i].m_sName, g_aQualitySettings[i].m_nSavedValue);
}

void ZGraphicsSettingsManager::SetProfileFromLevels(bool findBuiltIn) {
    SQualitySettingRow& profile = g_aQualitySettings[eQuality_QualityProfile];
    for (int32_t p = 0; findBuiltIn && p < kQualityProfileCount; ++p) {
        bool same = true;
        for (int32_t i = 0; i < eQuality_QualityProfile && same; ++i) same = g_aQualitySettings[i].m_nValue == m_aProfileRows[p][i];
        if (same) {
            profile.m_nValue = p;
            return;
        }
    }
    int32_t* custom = m_aProfileRows[kQualityProfileCustom];
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) custom[i] = g_aQualitySettings[i].m_nValue;
    custom[eQuality_QualityProfile] = kQualityProfileCustom;
    profile.m_nValue = kQualityProfileCustom;
}

void ZGraphicsSettingsManager::MatchQualityProfile() {
    if (!m_bInitialized) return;
    // Once custom, the levels stay custom: only the custom row follows them.
    SetProfileFromLevels(g_aQualitySettings[eQuality_QualityProfile].m_nValue != kQualityProfileCustom);
}

void ZGraphicsSettingsManager::OnQualitySettingChanged() {
    MatchQualityProfile();
    ApplyQualitySettings();
    SaveQualitySettings();
}

void ZGraphicsSettingsManager::DetectCustomQuality() {
    SGraphicsHardwareSurvey survey;
    GetHardwareSurvey(survey);
    const int32_t videoMB = static_cast<int32_t>(survey.m_fVideoMemoryGB * 1024.0f);
    const int32_t systemMB = static_cast<int32_t>(survey.m_fTotalMemoryGB * 1024.0f);
    const int32_t width = Row(eDisplay_ResolutionWidth);
    const int32_t height = Row(eDisplay_ResolutionHeight);
    const int32_t processors = survey.m_nProcessorCount;

    int32_t tier = 0;
    if (width != 0 && height != 0 && processors != 0 && systemMB != 0 && videoMB != 0) {
        const int32_t penalty = 1 + (systemMB <= 8192 ? 1 : 0) + (processors <= 4 ? 1 : 0);
        const double budget = static_cast<double>((videoMB - 2048) / 2 + 2048) -
                              static_cast<double>(width) * static_cast<double>(height) * 0.000080108642578125;
        int32_t failed = -1;
        for (int32_t t = 0; t < kBudgetTierCount; ++t) {
            const int32_t cost = ShadowCostMB(kBudgetTiers[t][eQuality_ShadowQuality]) + TextureCostMB(kBudgetTiers[t][eQuality_TextureResolution]);
            if (budget - cost < 1250.0) {
                failed = t;
                break;
            }
        }
        if (failed < 0) tier = kBudgetTierCount - 1;
        else tier = failed > penalty ? failed - penalty : 0;
    }

    int32_t* custom = m_aProfileRows[kQualityProfileCustom];
    for (int32_t row : kTierRows) custom[row] = kBudgetTiers[tier][row];
    custom[eQuality_ShadowQuality] = std::max(0, std::min(custom[eQuality_ShadowQuality], m_nMaxShadowQuality));
    custom[eQuality_TextureResolution] = std::max(0, std::min(custom[eQuality_TextureResolution], GetMaxTextureQuality()));
    custom[eQuality_SimulationQuality] = processors <= 4 ? 0 : 1;
    g_aQualitySettings[eQuality_QualityProfile].m_nValue = kQualityProfileCustom;
}

// ---- reports -----------------------------------------------------------------------------------

void ZGraphicsSettingsManager::BuildSystemInfoText(ZString& out) const {
    SGraphicsHardwareSurvey survey;
    GetHardwareSurvey(survey);
    char text[512];
    const int length = snprintf(text, sizeof(text),
                                "System Info:\n CPU Vendor: %s\n CPU Brand: %s\n CPU Cores: %d\n CPU Speed: %3.2fGHz\n"
                                " System Memory: %3.2fGB / %3.2fGB\n GPU: %s\n GPU Driver: %s\n GPU Memory: %3.2fGB\n",
                                survey.m_szProcessorVendor, survey.m_szProcessorBrand, static_cast<int>(survey.m_nProcessorCount),
                                static_cast<double>(survey.m_fProcessorSpeedMHz) * 0.001, static_cast<double>(survey.m_fMemoryInUseGB),
                                static_cast<double>(survey.m_fTotalMemoryGB), survey.m_szAdapterName, survey.m_szDriverVersion,
                                static_cast<double>(survey.m_fVideoMemoryGB));
    if (length > 0) out = ZString::FromCString(text);
}

void ZGraphicsSettingsManager::BuildSettingsInfoText(ZString& out) const {
    GetTypeRegistry(); // the number formatting goes through the registered core types
    TArray<char> text;
    AppendBytes(text, "Graphics Settings:\n");
    auto append = [&](const ZString& line) { AppendBytes(text, line.CStr(), static_cast<int32_t>(line.Length())); };
    for (int32_t i = 0; i < eDisplay_Count; ++i) {
        const SDisplaySettingRow& row = g_aDisplaySettings[i];
        if (i == eDisplay_StereoDepth || i == eDisplay_StereoStrength) {
            append(ZString::FormatArgs(" {0} = {1}\n"_zs, row.m_sName, BitsFloat(static_cast<uint32_t>(row.m_nValue))));
        } else {
            append(ZString::FormatArgs(" {0} = {1}\n"_zs, row.m_sName, row.m_nValue));
        }
    }
    for (int32_t i = 0; i < eQuality_Count; ++i) {
        const SQualitySettingRow& row = g_aQualitySettings[i];
        if (i == eQuality_SuperSampling || i == eQuality_Gamma) {
            append(ZString::FormatArgs(" {0} = {1}\n"_zs, row.m_sName, static_cast<float>(row.m_nValue) * 0.001f));
        } else {
            append(ZString::FormatArgs(" {0} = {1}\n"_zs, row.m_sName, row.m_nValue));
        }
    }
    out = ZString::FromBytes(text.Data(), text.Size());
}

void ZGraphicsSettingsManager::UpdateReportTexts() {
    IApplication* application = CurrentApplication();
    if (application == nullptr) return;
    ZString settings;
    BuildSettingsInfoText(settings);
    application->SetProperty("SettingsInfo"_zs, settings);
    ZString system;
    BuildSystemInfoText(system);
    application->SetProperty("SystemInfo"_zs, system);
}
