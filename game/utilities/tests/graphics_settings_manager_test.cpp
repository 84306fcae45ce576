// The graphics settings manager: loading from the store and the options, the first-start
// migration, display changes through the queue, quality profiles, the custom quality of a machine,
// limits and report texts.
#include <gtest/gtest.h>

#include <string>

#include "game/utilities/ZGraphicsSettingsManager.h"
#include "game/utilities/ZMemoryGraphicsSettingsStore.h"
#include "runtime/core/configvars/RenderConfigVars.h"
#include "runtime/core/configvars/UpscalerConfigVars.h"
#include "runtime/core/configvars/tests/ConfigVarsTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"

namespace {

// The test application (options and properties) with readers for plain strings.
class ZTestApplication : public ZScopedTestApplication {
public:
    std::string Property(const char* name) {
        const ZString value = GetProperty(ZString::FromCString(name));
        return std::string(value.CStr(), value.Length());
    }
    void Option(const char* name, const char* value) { SetOption(ZString::FromCString(name), ZString::FromCString(value)); }
};

constexpr uint64_t kGB = 1024ull * 1024ull * 1024ull;

SAdapterDisplayMode Mode(int32_t width, int32_t height, int32_t refresh) {
    return SAdapterDisplayMode{width, height, refresh, 0, 0, 0, 0, 0, 0};
}

// One adapter with one 2560 x 1440 output at (100, 50) on the desktop.
SGraphicsAdapterList MakeAdapters(uint16_t vendor, uint64_t videoMemory, int32_t intelTier = 0) {
    SGraphicsAdapterList adapters;
    adapters.m_aAdapters.PushBack(SAdapterDescription{"Test Adapter"_zs, videoMemory, vendor, 0x1234, intelTier});
    SAdapterOutput output{7, 100, 2660, 50, 1490, 0, 0, {}};
    const SAdapterDisplayMode modes[] = {Mode(800, 600, 60),    Mode(1280, 720, 60),   Mode(1600, 900, 60),  Mode(1920, 1080, 60),
                                         Mode(1920, 1080, 144), Mode(2560, 1440, 60), Mode(2560, 1440, 144), Mode(3840, 2160, 30)};
    for (const SAdapterDisplayMode& mode : modes) output.m_aModes.PushBack(mode);
    adapters.m_aOutputs.PushBack(output);
    return adapters;
}

// The monitor of the output above (597 x 336 mm, 2560 x 1440 at 144 Hz). Built out of line: the
// compiler's bounds check cannot see that a new array of these records never stores inline.
[[gnu::noinline]] TArray<SMonitorInfo> OneMonitor() {
    TArray<SMonitorInfo> monitors;
    monitors.PushBack(MakeMonitorInfo(7, 597, 336, 2560, 1440, 144));
    return monitors;
}

class GraphicsSettingsManager : public ::testing::Test {
protected:
    GraphicsSettingsManager() { ResetGraphicsSettingsTables(); }

    // A manager that knows the machine, not yet initialised.
    ZGraphicsSettingsManager& Make(uint16_t vendor = kVendorNVIDIA, uint64_t videoMemory = 8 * kGB) {
        m_pManager = std::make_unique<ZGraphicsSettingsManager>(&m_Store);
        m_pManager->SetAdapterList(MakeAdapters(vendor, videoMemory));
        m_pManager->SetMonitors(OneMonitor());
        SGraphicsHardwareSurvey survey;
        strcpy(survey.m_szProcessorVendor, "TestVendor");
        survey.m_nProcessorCount = 8;
        survey.m_fTotalMemoryGB = 16.0f;
        m_pManager->SetHardwareSurvey(survey);
        return *m_pManager;
    }
    ZGraphicsSettingsManager& Start(uint16_t vendor = kVendorNVIDIA, uint64_t videoMemory = 8 * kGB) {
        ZGraphicsSettingsManager& manager = Make(vendor, videoMemory);
        manager.Initialize();
        return manager;
    }
    static int32_t Display(int32_t row) { return g_aDisplaySettings[row].m_nValue; }
    static int32_t Quality(int32_t row) { return g_aQualitySettings[row].m_nValue; }

    SConfigValueSnapshot m_Snapshot;
    ZTestApplication m_Application;
    ZMemoryGraphicsSettingsStore m_Store;
    std::unique_ptr<ZGraphicsSettingsManager> m_pManager;
};

TEST_F(GraphicsSettingsManager, WithoutAKnownDesktopTheDefaultWindowHasThePreferredSizeAtTheOrigin) {
    m_pManager = std::make_unique<ZGraphicsSettingsManager>(&m_Store); // no adapter, output or monitor
    m_pManager->Initialize();
    EXPECT_EQ(Display(eDisplay_WindowWidth), 1280);
    EXPECT_EQ(Display(eDisplay_WindowHeight), 720);
    EXPECT_EQ(Display(eDisplay_WindowPosX), 0);
    EXPECT_EQ(Display(eDisplay_WindowPosY), 0);
    EXPECT_EQ(m_Store.Get("WindowWidth"), 1280u);
}

TEST_F(GraphicsSettingsManager, DisplayRowsReadAsCurrentOrAppliedValues) {
    ZGraphicsSettingsManager& manager = Start();
    manager.QueueDisplayChange(eDisplay_WindowWidth, 1600);
    manager.ProcessPendingChanges();
    EXPECT_EQ(manager.GetDisplaySetting(eDisplay_WindowWidth, false), 1600);
    EXPECT_EQ(manager.GetDisplaySetting(eDisplay_WindowWidth, true), 1920); // not applied before the frame
    manager.OnFrameUpdate();
    EXPECT_EQ(manager.GetDisplaySetting(eDisplay_WindowWidth, true), 1600);
    EXPECT_EQ(manager.GetDisplaySetting(-1, false), 0);
    EXPECT_EQ(manager.GetDisplaySetting(eDisplay_Count, true), 0);
}

TEST_F(GraphicsSettingsManager, FirstStartMigratesThenLoadsTheDefaults) {
    ZGraphicsSettingsManager& manager = Start();
    EXPECT_EQ(g_pGraphicsSettingsManager, &manager);
    EXPECT_EQ(GetGraphicsSettingsCommandTarget(), &manager);
    EXPECT_EQ(m_Store.Get("FixVersion"), 2u);
    EXPECT_EQ(m_Store.Get("Refreshrate"), 0u);

    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 2560);
    EXPECT_EQ(Display(eDisplay_ResolutionHeight), 1440);
    EXPECT_EQ(Display(eDisplay_Fullscreen), 1);
    EXPECT_EQ(Display(eDisplay_VSync), 1);
    EXPECT_EQ(Display(eDisplay_VSyncInterval), 1);
    EXPECT_EQ(Display(eDisplay_HDR), 1);
    // The default window: 1920 wide on a desktop wider than 1920 with more than 2 GB, 16:9, centred.
    EXPECT_EQ(Display(eDisplay_WindowWidth), 1920);
    EXPECT_EQ(Display(eDisplay_WindowHeight), 1080);
    EXPECT_EQ(Display(eDisplay_WindowPosX), (2560 - 1920) / 2);
    EXPECT_EQ(Display(eDisplay_WindowPosY), (1440 - 1080) / 2);
    EXPECT_EQ(g_render_stereoConvergence.m_fValue, 3.0f);
    EXPECT_EQ(g_render_stereoSeparation.m_fValue, 0.03f);

    // An NVIDIA adapter with 8 GB starts on profile 2; the migrated "ShadowQuality" (1) matches it.
    EXPECT_EQ(Quality(eQuality_QualityProfile), 2);
    for (int32_t i = 0; i < eQuality_QualityProfile; ++i) EXPECT_EQ(Quality(i), manager.GetProfileRow(2)[i]) << i;
    EXPECT_EQ(m_Store.Get("QualityProfile"), 2u);
    EXPECT_EQ(m_Store.Get("ShadowQuality"), 1u);
    // The loaded levels reached the renderer.
    EXPECT_EQ(g_render_ShadowMapQuality.m_nValue, 1);
    EXPECT_EQ(g_render_anisoLevelPC.m_nValue, 4);
    EXPECT_EQ(g_render_fASSAOQualityLevel.m_nValue, 2);
    EXPECT_EQ(g_render_vsync.m_nValue, 1);
    // What was applied was saved.
    EXPECT_EQ(m_Store.Get("ResolutionWidth"), 2560u);
    EXPECT_EQ(m_Store.Get("Adapter"), uint32_t(kVendorNVIDIA) * 65536u + 0x1234u);
    EXPECT_EQ(m_Store.GetKind("Stereo_Depth"), ZMemoryGraphicsSettingsStore::eKind_Binary);
    EXPECT_FALSE(m_Store.Has("Stereoscopic"));
    EXPECT_FALSE(m_Store.IsOpen());
}

TEST_F(GraphicsSettingsManager, MigratesOnlyOnce) {
    m_Store.Set("FixVersion", 2);
    m_Store.Set("Refreshrate", 144);
    m_Store.Set("ShadowQuality", 3);
    m_Store.Set("QualityProfile", 4);
    Start();
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 3);
    EXPECT_EQ(Display(eDisplay_Refreshrate), 144);
}

TEST_F(GraphicsSettingsManager, ResolutionOptionCentresTheWindowOnTheChosenMonitor) {
    m_Application.Option("RESOLUTION", "1600x900");
    Start();
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 1600);
    EXPECT_EQ(Display(eDisplay_WindowWidth), 1600);
    EXPECT_EQ(Display(eDisplay_ResolutionHeight), 900);
    EXPECT_EQ(Display(eDisplay_WindowHeight), 900);
    EXPECT_EQ(Display(eDisplay_WindowPosX), (2560 - 1600) / 2 + 100);
    EXPECT_EQ(Display(eDisplay_WindowPosY), (1440 - 900) / 2 + 50);
}

TEST_F(GraphicsSettingsManager, StoredDisplayValuesAreCorrectedAtLoad) {
    m_Store.Set("FixVersion", 2);
    m_Store.Set("VSyncInterval", 5);
    m_Store.Set("Monitor", 9);
    m_Store.Set("Aspectratio", 12);
    m_Store.Set("ResolutionWidth", 1000);
    m_Store.Set("ResolutionHeight", 1000);
    m_Store.Set("WindowWidth", 0);
    Start();
    EXPECT_EQ(Display(eDisplay_VSyncInterval), 1);
    EXPECT_EQ(Display(eDisplay_Monitor), 0);
    EXPECT_EQ(Display(eDisplay_Aspectratio), 4);
    // An unlisted resolution becomes the last listed one; the window size takes the resolution.
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 3840);
    EXPECT_EQ(Display(eDisplay_ResolutionHeight), 2160);
    EXPECT_EQ(Display(eDisplay_WindowWidth), 3840);
}

TEST_F(GraphicsSettingsManager, StoredAdapterWordOrIndexSelectsTheAdapter) {
    SGraphicsAdapterList adapters;
    adapters.m_aAdapters.PushBack(SAdapterDescription{"A"_zs, kGB, kVendorAMD, 0x10, 0});
    adapters.m_aAdapters.PushBack(SAdapterDescription{"B"_zs, kGB, kVendorNVIDIA, 0x20, 0});
    struct Case { uint32_t stored; int32_t index; };
    const Case cases[] = {{uint32_t(kVendorNVIDIA) * 65536u + 0x20, 1}, {1, 1}, {7, 0}, {uint32_t(kVendorAMD) * 65536u + 0x10, 0}};
    for (const Case& c : cases) EXPECT_EQ(ResolveAdapterIndex(adapters, c.stored), c.index) << c.stored;
}

TEST_F(GraphicsSettingsManager, MonitorAspectRatiosSnapToCommonRatios) {
    struct Case { int32_t width; int32_t height; float aspect; };
    const Case cases[] = {{531, 299, 1.78f}, {510, 287, 1.78f}, {474, 296, 1.6f}, {600, 337, 1.78f},
                          {700, 300, 700.0f / 300.0f}, {376, 301, 1.25f}, {400, 300, 1.333333f}, {0, 0, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(SnapMonitorAspectRatio(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

TEST_F(GraphicsSettingsManager, NoMonitorAndNoOutputStillLoadSafely) {
    ZGraphicsSettingsManager manager(&m_Store);
    manager.Initialize();
    EXPECT_EQ(manager.GetMonitors().Size(), 1u);
    EXPECT_EQ(manager.GetRefreshRateChoice(), 60);
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 0);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 0);
}

TEST_F(GraphicsSettingsManager, UnavailableStoreUsesDefaultsAndWritesNothing) {
    m_Store.SetUnavailable(true);
    Start();
    EXPECT_EQ(m_Store.GetValueCount(), 0);
    EXPECT_EQ(Display(eDisplay_Fullscreen), 1);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 2);
}

// ---- display changes ---------------------------------------------------------------------------

TEST_F(GraphicsSettingsManager, SettingsCommandsQueueDisplayChangesForTheNextFrame) {
    ZGraphicsSettingsManager& manager = Start();
    ExecuteConfigCommand("settings_SetResolution", "1920x1080");
    ExecuteConfigCommand("settings_SetFullscreenOption", "2");
    ExecuteConfigCommand("settings_SetVSyncInterval", "2");
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 2560);

    manager.OnFrameUpdate();
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 1920);
    EXPECT_EQ(Display(eDisplay_ResolutionHeight), 1080);
    EXPECT_EQ(Display(eDisplay_Fullscreen), 1);
    EXPECT_EQ(Display(eDisplay_ExclusiveFullscreen), 1);
    EXPECT_EQ(g_aDisplaySettings[eDisplay_ResolutionWidth].m_nAppliedValue, 1920);
    EXPECT_EQ(m_Store.Get("ResolutionWidth"), 1920u);
    EXPECT_EQ(m_Store.Get("ExclusiveFullscreen"), 1u);
    EXPECT_EQ(g_render_vsync.m_nValue, 2);
    // Exclusive full screen offers the refresh rates of the chosen mode.
    EXPECT_EQ(manager.GetRefreshRates().Size(), 2u);
    EXPECT_EQ(manager.GetRefreshRateChoice(), 144);

    ExecuteConfigCommand("settings_vsync", "0");
    manager.OnFrameUpdate();
    EXPECT_EQ(g_render_vsync.m_nValue, 0);

    // A size the monitor does not list is replaced by the largest listed one.
    ExecuteConfigCommand("settings_SetResolution", "1234x567");
    manager.OnFrameUpdate();
    EXPECT_EQ(Display(eDisplay_ResolutionWidth), 3840);
}

TEST_F(GraphicsSettingsManager, RepeatedChangesWithinAFrameStartFromTheSavedValues) {
    ZGraphicsSettingsManager& manager = Start();
    manager.QueueDisplayChange(eDisplay_Fullscreen, 0);
    manager.QueueDisplayChange(eDisplay_Fullscreen, 0);
    manager.QueueDisplayChange(99, 5); // outside the table: dropped
    manager.QueueDisplayFloatChange(eDisplay_StereoStrength, 0.5f);
    manager.OnFrameUpdate();
    EXPECT_EQ(Display(eDisplay_Fullscreen), 0);
    EXPECT_EQ(g_render_stereoSeparation.m_fValue, 0.5f);
    EXPECT_EQ(m_Store.GetKind("Stereo_Strength"), ZMemoryGraphicsSettingsStore::eKind_Binary);
    // Windowed, the aspect choice is not used and the render aspect comes from the monitor.
    EXPECT_FLOAT_EQ(manager.GetRenderAspectRatio(), 1.78f);
}

TEST_F(GraphicsSettingsManager, SmallAdaptersAreLimitedUnlessTheSafeguardIsOverridden) {
    {
        ZGraphicsSettingsManager& manager = Start(kVendorAMD, 3 * kGB);
        const SResolution& maxOffered = manager.GetResolutions()[uint32_t(manager.GetMaxResolutionIndex())];
        EXPECT_LE(maxOffered.m_nWidth, 2560);
        EXPECT_LT(manager.GetMaxResolutionIndex(), static_cast<int32_t>(manager.GetResolutions().Size()) - 1);
        EXPECT_EQ(manager.GetMaxShadowQuality(), 1);
        EXPECT_FALSE(manager.IsSupersamplingAllowed());
        m_pManager.reset();
    }
    ResetGraphicsSettingsTables();
    m_Store.Clear();
    m_Store.Set("OverrideSafeguard", 1);
    ZGraphicsSettingsManager& manager = Start(kVendorAMD, 3 * kGB);
    EXPECT_TRUE(manager.IsSafeguardOverridden());
    EXPECT_EQ(manager.GetMaxResolutionIndex(), static_cast<int32_t>(manager.GetResolutions().Size()) - 1);
    EXPECT_EQ(manager.GetMaxShadowQuality(), 4);
    EXPECT_TRUE(manager.IsSupersamplingAllowed());
}

// ---- quality settings --------------------------------------------------------------------------

TEST_F(GraphicsSettingsManager, HardwareDefaultProfileFollowsVendorAndVideoMemory) {
    struct Case { uint16_t vendor; uint64_t memory; int32_t intelTier; int32_t profile; };
    const Case cases[] = {
        {kVendorNVIDIA, 8 * kGB, 0, 2}, {kVendorAMD, 4 * kGB, 0, 2},     {kVendorIntel, 4 * kGB, 1, 1}, {kVendorIntel, 4 * kGB, 2, 2},
        {0x5143, 8 * kGB, 0, 0},        {kVendorNVIDIA, 3 * kGB, 0, 1},  {kVendorIntel, 2 * kGB, 1, 1}, {kVendorAMD, 2 * kGB, 0, 0},
    };
    for (const Case& c : cases) {
        ZGraphicsSettingsManager manager(nullptr);
        manager.SetAdapterList(MakeAdapters(c.vendor, c.memory, c.intelTier));
        g_aDisplaySettings[eDisplay_Adapter].m_nValue = 0;
        EXPECT_EQ(manager.GetHardwareDefaultProfile(), c.profile) << c.vendor << " " << c.memory / kGB;
    }
}

TEST_F(GraphicsSettingsManager, StoredAndOptionLevelsAreClampedToTheirRows) {
    m_Store.Set("FixVersion", 2);
    m_Store.Set("QualityProfile", 4);
    m_Store.Set("ShadowQuality", 9);
    m_Store.Set("TextureFilter", 5);
    m_Store.Set("SuperSampling", 100);
    m_Store.Set("Gamma", 0xFFFFFFFFu);
    m_Store.Set("SSAO", 1);
    m_Application.Option("LOD", "17");
    Start();
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 4);
    EXPECT_EQ(Quality(eQuality_TextureFilter), 4);
    EXPECT_EQ(Quality(eQuality_SuperSampling), 500);
    EXPECT_EQ(Quality(eQuality_Gamma), 500);
    EXPECT_EQ(Quality(eQuality_ASSAOQuality), 3); // from the older "SSAO" value
    EXPECT_EQ(Quality(eQuality_LevelOfDetail), 3);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
    // The highest filter level is the highest anisotropy, never a value past the table.
    EXPECT_EQ(g_render_anisoLevelPC.m_nValue, 16);
    EXPECT_EQ(g_PC_AmplifierLOD.m_fValue, 3.0f);
    EXPECT_EQ(m_Store.Get("ShadowQuality"), 4u);
    EXPECT_EQ(m_Store.Get("Gamma"), 500u);
}

TEST_F(GraphicsSettingsManager, ProfileOptionAndStoredProfileAreLimited) {
    m_Store.Set("FixVersion", 2);
    m_Store.Set("QualityProfile", 7);
    Start();
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);

    m_pManager.reset();
    ResetGraphicsSettingsTables();
    m_Application.Option("QUALITY_PROFILE", "3");
    Start();
    EXPECT_EQ(Quality(eQuality_QualityProfile), 3);
    EXPECT_EQ(Quality(eQuality_ASSAOQuality), 5);
    EXPECT_EQ(g_render_ShadowMapQuality.m_nValue, 3);

    m_pManager.reset();
    ResetGraphicsSettingsTables();
    m_Application.Option("QUALITY_PROFILE", "-2");
    Start();
    EXPECT_EQ(Quality(eQuality_QualityProfile), 0);
}

TEST_F(GraphicsSettingsManager, ARowOptionMatchingAProfileKeepsThatProfile) {
    m_Application.Option("SHADOW_QUALITY", "1");
    Start();
    EXPECT_EQ(Quality(eQuality_QualityProfile), 2);
    m_pManager.reset();
    ResetGraphicsSettingsTables();
    m_Application.Option("SHADOW_QUALITY", "3");
    Start();
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 3);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
}

TEST_F(GraphicsSettingsManager, ChangingALevelMakesTheProfileCustomForGood) {
    ZGraphicsSettingsManager& manager = Start();
    ASSERT_EQ(Quality(eQuality_QualityProfile), 2);
    ExecuteConfigCommand("settings_SetShadowQuality", "4");
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 4);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
    EXPECT_EQ(manager.GetProfileRow(4)[eQuality_ShadowQuality], 4);
    EXPECT_EQ(g_render_ShadowMapQuality.m_nValue, 4);
    EXPECT_EQ(m_Store.Get("ShadowQuality"), 4u);
    EXPECT_EQ(m_Store.Get("QualityProfile"), 4u);

    ExecuteConfigCommand("settings_SetShadowQuality", "1");
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
    ExecuteConfigCommand("settings_SetShadowQuality", "5");
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 1);

    ExecuteConfigCommand("settings_SetGamma", "1.2");
    ZString settings;
    manager.BuildSettingsInfoText(settings);
    const std::string text(settings.CStr(), settings.Length());
    EXPECT_EQ(text.rfind("Graphics Settings:\n", 0), 0u);
    EXPECT_NE(text.find(" Gamma = 1.2"), std::string::npos) << text;
    EXPECT_NE(text.find(" ShadowQuality = 1\n"), std::string::npos);
    EXPECT_NE(text.find(" Stereo_Depth = 3"), std::string::npos);
    EXPECT_EQ(m_Application.Property("SettingsInfo"), text);
}

TEST_F(GraphicsSettingsManager, CustomQualityFollowsTheVideoMemoryBudget) {
    struct Case { uint64_t video; float system; int32_t processors; int32_t width; int32_t height; int32_t shadow; int32_t ssr; };
    const Case cases[] = {
        {8 * kGB, 16.0f, 8, 3840, 2160, 3, 2}, // every tier passes: tier 5
        {8 * kGB, 4.0f, 4, 3840, 2160, 3, 2},  // all pass, so the penalty does not apply
        {3 * kGB, 16.0f, 8, 1920, 1080, 1, 0}, // tier 2 fails, penalty 1: tier 1
        {0, 16.0f, 8, 1920, 1080, 1, 0},       // unknown video memory: tier 0
    };
    for (const Case& c : cases) {
        ResetGraphicsSettingsTables();
        ZGraphicsSettingsManager& manager = Start(kVendorNVIDIA, c.video);
        SGraphicsHardwareSurvey survey;
        survey.m_nProcessorCount = c.processors;
        survey.m_fTotalMemoryGB = c.system;
        manager.SetHardwareSurvey(survey);
        g_aDisplaySettings[eDisplay_ResolutionWidth].m_nValue = c.width;
        g_aDisplaySettings[eDisplay_ResolutionHeight].m_nValue = c.height;
        manager.DetectCustomQuality();
        const int32_t* custom = manager.GetProfileRow(4);
        // The shadow level is limited by the adapter's shadow limit (4, or 1 at 3 GB).
        EXPECT_EQ(custom[eQuality_ShadowQuality], std::min(c.shadow, manager.GetMaxShadowQuality())) << c.video / kGB;
        EXPECT_EQ(custom[eQuality_SSRQuality], c.ssr) << c.video / kGB;
        EXPECT_EQ(custom[eQuality_TextureResolution], 0); // texture streaming allows no more yet
        EXPECT_EQ(custom[eQuality_SimulationQuality], c.processors <= 4 ? 0 : 1);
        EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
        m_pManager.reset();
    }
}

TEST_F(GraphicsSettingsManager, ResetToDefaultsEndsInTheCustomProfile) {
    ZGraphicsSettingsManager& manager = Start();
    manager.LoadDisplaySettings(false);
    manager.LoadQualitySettings(false);
    EXPECT_EQ(Quality(eQuality_QualityProfile), 4);
    EXPECT_EQ(Quality(eQuality_ShadowQuality), 3);
    EXPECT_EQ(m_Store.Get("QualityProfile"), 4u);
}

TEST_F(GraphicsSettingsManager, SystemReportDescribesTheMachine) {
    ZGraphicsSettingsManager& manager = Start();
    ZString text;
    manager.BuildSystemInfoText(text);
    const std::string report(text.CStr(), text.Length());
    EXPECT_EQ(report.rfind("System Info:\n CPU Vendor: TestVendor\n", 0), 0u) << report;
    EXPECT_NE(report.find(" CPU Speed: -0.00GHz\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" GPU: Test Adapter\n GPU Driver: unknown\n GPU Memory: 8.00GB\n"), std::string::npos) << report;
    EXPECT_EQ(m_Application.Property("SystemInfo"), report);
}

TEST_F(GraphicsSettingsManager, LevelTablesCoverEveryLevelOfTheirRows) {
    for (int32_t row = 0; row < eQuality_QualityProfile; ++row) {
        int32_t count = 0;
        const SQualityValueOption* options = GetQualityValueOptions(row, count);
        if (row == eQuality_SuperSampling || row == eQuality_Gamma) {
            EXPECT_EQ(options, nullptr);
            continue;
        }
        EXPECT_EQ(count, g_aQualitySettings[row].m_nMax + 1) << row;
        EXPECT_FALSE(options[0].m_sTextId.IsEmpty());
    }
    int32_t count = 0;
    const SQualityValueOption* filter = GetQualityValueOptions(eQuality_TextureFilter, count);
    EXPECT_EQ(filter[4].m_nValue, 16);
    EXPECT_EQ(GetDisplayModeOptions(count)[2].m_nValue, 2);
}

} // namespace
