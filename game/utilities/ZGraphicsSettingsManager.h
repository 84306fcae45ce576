#pragma once
// The one owner of the player's display and quality settings. It keeps both in the static tables
// of GraphicsSettingsTables.h, loads them from the settings store (IGraphicsSettingsStore) and
// from application options, applies them (the quality rows through their _Callback commands and
// render variables, the display rows through render_vsync, render_AspectWbyH and the window) and
// stores them again. Console commands and the window's message thread queue display changes
// under the manager's lock; the main thread applies them once per frame (OnFrameUpdate).
//
// The settings_ console commands reach the manager through IGraphicsSettingsCommandTarget, which
// the manager installs while it lives. The process's manager is g_pGraphicsSettingsManager.
//
// Start-up order, which decides which source wins: Initialize (the store and the defaults, then
// the application options read inside the loads), then the command line's console commands
// (quality commands store their result at once; display commands are queued), then
// ProcessPendingChanges.
//
// Not done here yet: arranging the game window and the render destination for a display change
// (the window and the renderer do not exist yet), so the applied aspect ratio is 0; following the
// window to the monitor it is on.
#include <cstdint>

#include "game/utilities/GraphicsAdapterInfo.h"
#include "game/utilities/IGraphicsSettingsStore.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/configvars/GraphicsSettingsCommands.h"
#include "runtime/core/configvars/GraphicsSettingsTables.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"

struct SResolution {
    int32_t m_nWidth;  // or the x of an aspect-ratio choice
    int32_t m_nHeight; // or its y
    bool operator==(const SResolution&) const = default;
};

struct SDisplayChange {
    uint32_t m_nIndex; // display row
    uint32_t m_nValue; // an int32, or the bits of a float in the float queue
};

// One level of a quality setting: the value handed to its command or variable and the text id
// that labels the level in the menus.
struct SQualityValueOption {
    int32_t m_nValue;
    ZString m_sTextId;
};

// The level table of a quality row (all rows but SuperSampling and Gamma); count is 0 for those.
const SQualityValueOption* GetQualityValueOptions(int32_t row, int32_t& count);
// The choices of the display mode (the argument of settings_SetFullscreenOption).
const SQualityValueOption* GetDisplayModeOptions(int32_t& count);

class ZGraphicsSettingsManager : public IComponentInterface, public IGraphicsSettingsCommandTarget {
public:
    static constexpr int32_t kProfileRowCount = 5; // four built-in quality profiles and the custom one

    // Without a store every load takes the defaults and every save writes nothing. Becomes the
    // process's manager and the settings commands' target when there is none yet.
    explicit ZGraphicsSettingsManager(IGraphicsSettingsStore* store);
    ~ZGraphicsSettingsManager() override;
    ZGraphicsSettingsManager(const ZGraphicsSettingsManager&) = delete;
    ZGraphicsSettingsManager& operator=(const ZGraphicsSettingsManager&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // ---- what the manager knows of the machine (before Initialize) -----------------------
    void SetAdapterList(const SGraphicsAdapterList& adapters) { m_Adapters = adapters; }
    // An empty list stands as one all-zero monitor.
    void SetMonitors(const TArray<SMonitorInfo>& monitors);
    // The processor and memory part of the survey; the adapter part comes from the adapter list.
    void SetHardwareSurvey(const SGraphicsHardwareSurvey& survey) { m_Survey = survey; }
    const SGraphicsAdapterList& GetAdapterList() const { return m_Adapters; }
    const TArray<SMonitorInfo>& GetMonitors() const { return m_aMonitors; }

    // ---- life ---------------------------------------------------------------------------------
    // Once: reads "OverrideSafeguard", migrates old stored values, loads, applies and saves the
    // display settings, then loads, applies and saves the quality settings.
    void Initialize();
    bool IsInitialized() const { return m_bInitialized; }
    // The application clears the mark before it closes the window at exit.
    void SetInitialized(bool initialized) { m_bInitialized = initialized; }
    void SetWindowHandle(uint64_t window) { m_hWnd = window; }
    uint64_t GetWindowHandle() const { return m_hWnd; }

    // ---- display settings -----------------------------------------------------------------------
    void LoadDisplaySettings(bool readStore);
    void SaveDisplaySettings();
    // Copies the current display rows into their applied values and sets render_AspectWbyH,
    // render_vsync and render_SuperSamplingEnabled; rebuilds the report texts.
    void ApplyDisplaySettings();
    // A display row's current value, or with `applied` the value last applied; read under the
    // lock (callable from any thread, as the window's message thread does). 0 outside the table.
    int32_t GetDisplaySetting(int32_t index, bool applied) const;
    // Under the lock: appends to the change queues (callable from any thread).
    void QueueDisplayChange(uint32_t index, int32_t value) override;
    void QueueDisplayFloatChange(uint32_t index, float value);
    // Takes the queued changes into the display rows (see the source for the order).
    void ProcessPendingChanges();
    // Every frame on the main thread: process the queues, then apply and save when requested.
    void OnFrameUpdate();
    // The menus' "apply" and "restore defaults" ask for an apply at the next frame.
    void RequestApply() { m_bApplyRequested = true; }
    void BuildResolutionList();
    void BuildRefreshRateList();
    // The stored refresh rate when offered, else the highest offered one, 60 when none.
    int32_t GetRefreshRateChoice() const;
    // The aspect choice of row 9 when one is chosen; otherwise the first monitor's aspect.
    float GetRenderAspectRatio() const;
    const TArray<SResolution>& GetResolutions() const { return m_aResolutions; }
    const TArray<int32_t>& GetRefreshRates() const { return m_aRefreshRates; }
    const TArray<SResolution>& GetAspectRatios() const { return m_aAspectRatios; }
    bool IsFullscreen() const { return g_aDisplaySettings[eDisplay_Fullscreen].m_nValue != 0; }

    // ---- quality settings -----------------------------------------------------------------------
    // Fills the quality rows from a profile (the hardware's, the stored one or the option
    // "QUALITY_PROFILE"), the stored or detected custom levels and the rows' options; every level
    // is limited to its row. Then applies and saves.
    void LoadQualitySettings(bool readStore);
    // Runs each quality row's command or variable with the row's renderer level.
    void ApplyQualitySettings();
    void SaveQualitySettings();
    // After a level changed: the profile becomes the first built-in row the levels match, or custom.
    void MatchQualityProfile();
    void UpdateQualityProfile() { MatchQualityProfile(); }
    // Fills the custom profile from the video memory budget of the machine.
    void DetectCustomQuality();
    // IGraphicsSettingsCommandTarget: MatchQualityProfile, ApplyQualitySettings, SaveQualitySettings.
    void OnQualitySettingChanged() override;
    // The built-in profile chosen for the adapter of a first start.
    int32_t GetHardwareDefaultProfile() const;
    const int32_t* GetProfileRow(int32_t profile) const { return m_aProfileRows[profile]; }
    int32_t GetSimulationQuality() const { return g_aQualitySettings[eQuality_SimulationQuality].m_nValue; }

    // ---- limits of the settings pages ---------------------------------------------------------
    int32_t GetMaxResolutionIndex() const { return m_nMaxResolutionIndex; }
    int32_t GetMaxShadowQuality() const { return m_nMaxShadowQuality; }
    bool IsSupersamplingAllowed() const { return m_bSupersamplingAllowed; }
    int32_t GetMaxTextureQuality() const;
    bool IsSafeguardOverridden() const { return m_bOverrideSafeguard; }
    float GetUIScaleX() const { return m_fUIScaleX; }
    float GetUIScaleY() const { return m_fUIScaleY; }

    // ---- machine facts and reports --------------------------------------------------------------
    // Video memory of the adapter chosen by the "Adapter" row, in GB; 0 when there is none.
    float GetAdapterVideoMemoryGB() const;
    // The monitor record of a handle, else the first one.
    const SMonitorInfo& FindMonitorInfo(uint64_t monitor) const;
    void GetHardwareSurvey(SGraphicsHardwareSurvey& survey) const;
    // "System Info:" followed by processor, memory and adapter lines; out is unchanged when
    // nothing could be printed.
    void BuildSystemInfoText(ZString& out) const;
    // "Graphics Settings:" followed by one " name = value" line per display and quality row.
    void BuildSettingsInfoText(ZString& out) const;
    // Stores both texts as the application's properties "SettingsInfo" and "SystemInfo".
    void UpdateReportTexts();

private:
    struct SStoreSession; // the opened store for one load or save
    const SAdapterOutput* ChosenOutput() const;
    const SAdapterDescription* ChosenAdapter() const;
    void ApplyFixVersion();
    // The profile becomes the first built-in row that the levels match (when findBuiltIn); when
    // none does, the custom one, which takes the levels.
    void SetProfileFromLevels(bool findBuiltIn);
    bool FindResolution(int32_t width, int32_t height) const;

    IGraphicsSettingsStore* m_pStore;
    uint64_t m_hWnd;
    SGraphicsAdapterList m_Adapters;
    SGraphicsHardwareSurvey m_Survey;
    TArray<SMonitorInfo> m_aMonitors;
    TArray<SResolution> m_aResolutions;
    TArray<int32_t> m_aRefreshRates;
    TArray<SResolution> m_aAspectRatios;
    mutable platform::RecursiveMutex m_csLock;
    TArray<SDisplayChange> m_aPendingChanges;
    TArray<SDisplayChange> m_aPendingFloatChanges;
    bool m_bApplyRequested;
    bool m_bSaveRequested;
    bool m_bInitialized;
    bool m_bOverrideSafeguard;
    bool m_bForcePlacement;
    float m_fUIScaleX;
    float m_fUIScaleY;
    int32_t m_nMaxResolutionIndex;
    int32_t m_nMaxShadowQuality;
    bool m_bSupersamplingAllowed;
    int32_t m_aProfileRows[kProfileRowCount][eQuality_Count];
    IGraphicsSettingsCommandTarget* m_pPreviousCommandTarget;
    bool m_bIsCommandTarget;
};

// The process's graphics settings manager, or null while there is none.
extern ZGraphicsSettingsManager* g_pGraphicsSettingsManager;
