// Monitors, graphics adapters and the survey report's layout.
#include <gtest/gtest.h>

#include "application/survey/DisplaySurvey.h"
#include "application/survey/SurveyReport.h"
#include "application/survey/tests/SurveyTestSupport.h"

namespace {

using survey_test::AddDrmCard;
using survey_test::BoolAt;
using survey_test::Keys;
using survey_test::MakeEdid;
using survey_test::NumberAt;
using survey_test::S;
using survey_test::SurveyFixture;
using survey_test::TextAt;

platform::SDesktopDisplay MakeDesktop(const char* name, int width, int height, bool mode = true) {
    platform::SDesktopDisplay display;
    display.m_sName = name;
    display.m_nWidth = width;
    display.m_nHeight = height;
    display.m_bHasMode = mode;
    display.m_nModeWidth = width;
    display.m_nModeHeight = height;
    display.m_nRefreshRate = 144;
    return display;
}

using DisplaySurvey = SurveyFixture;

TEST_F(DisplaySurvey, MonitorsGetTheirSizesFromTheirEdid) {
    m_Tree.File("/sys/class/drm/card0-DP-1/status", "connected\n");
    m_Tree.Bytes("/sys/class/drm/card0-DP-1/edid", MakeEdid("GSM", 0x5B08, 53, 30, 2560, 1440, "LG ULTRAGEAR"));
    std::vector<uint8_t> shortEdid = MakeEdid("DEL", 1, 60, 34, 3840, 2160);
    shortEdid.resize(127);
    m_Tree.File("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    m_Tree.Bytes("/sys/class/drm/card0-HDMI-A-1/edid", shortEdid);
    m_Tree.File("/sys/class/drm/card0-DP-2/status", "disconnected\n");
    m_aDesktop = {MakeDesktop("LG ULTRAGEAR", 2560, 1440), MakeDesktop("HDMI-1", 3840, 2160),
                 MakeDesktop("Virtual-1", 1024, 768, false)};

    SDisplaySurvey display;
    EXPECT_TRUE(capture_monitor_edids(display)); // a short EDID is only recorded
    EXPECT_EQ(S(display.m_sError), "EDID wrong size: 127");
    ASSERT_EQ(display.m_aEdidMonitors.Size(), 2u);
    EXPECT_EQ(S(display.m_aEdidMonitors[0].m_sInterfacePath), "card0-DP-1");
    EXPECT_EQ(display.m_aEdidMonitors[0].m_nNativeWidth, 2560);
    EXPECT_EQ(display.m_aEdidMonitors[0].m_nNativeHeight, 1440);
    EXPECT_EQ(display.m_aEdidMonitors[1].m_nWidthCm, 0);

    EXPECT_FALSE(capture_display_settings(display)); // the third monitor's mode is unknown
    EXPECT_EQ(S(display.m_sError), "The current display mode of \"Virtual-1\" is unknown");
    ASSERT_EQ(display.m_aDisplays.Size(), 3u);
    const SMonitorRecord& lg = display.m_aDisplays[0];
    EXPECT_EQ(S(lg.m_sManufacturerCode), "GSM");
    EXPECT_EQ(S(lg.m_sProductCode), "5B08");
    EXPECT_EQ(S(lg.m_sDeviceName), "LG ULTRAGEAR");
    EXPECT_EQ(lg.m_nDiagonalInches, 24);
    EXPECT_DOUBLE_EQ(lg.m_fAspectRatio, 1.77);
    EXPECT_EQ(lg.m_nDpi, 123);
    EXPECT_EQ(lg.m_nRefreshRate, 144);
    // Joined, but its EDID was too short: sizes and codes stay empty.
    const SMonitorRecord& hdmi = display.m_aDisplays[1];
    EXPECT_EQ(hdmi.m_nDiagonalInches, 0);
    EXPECT_EQ(hdmi.m_fAspectRatio, 0.0);
    EXPECT_EQ(S(hdmi.m_sManufacturerCode), "");
    EXPECT_EQ(hdmi.m_nCurrentWidth, 3840);
    // No connector at all.
    const SMonitorRecord& virtual1 = display.m_aDisplays[2];
    EXPECT_EQ(S(virtual1.m_sProductCode), "");
    EXPECT_EQ(S(virtual1.m_sDeviceName), "");
    EXPECT_EQ(virtual1.m_nModeWidth, 0);
    EXPECT_EQ(virtual1.m_nCurrentWidth, 1024);
}

TEST_F(DisplaySurvey, AnImageWithoutHeightHasNoAspectRatio) {
    m_Tree.File("/sys/class/drm/card0-DP-1/status", "connected\n");
    m_Tree.Bytes("/sys/class/drm/card0-DP-1/edid", MakeEdid("GSM", 1, 53, 0, 2560, 1440));
    m_aDesktop = {MakeDesktop("DP-1", 2560, 1440)};
    SDisplaySurvey display;
    ASSERT_TRUE(capture_monitor_edids(display));
    ASSERT_TRUE(capture_display_settings(display));
    EXPECT_EQ(display.m_aDisplays[0].m_fAspectRatio, 0.0);
    EXPECT_EQ(display.m_aDisplays[0].m_nDiagonalInches, 21);
}

TEST_F(DisplaySurvey, WithoutDisplayDriversThereAreNoConnectorsAndADesktopThatFailsIsAFailure) {
    m_bHasDesktop = false;
    SDisplaySurvey display;
    EXPECT_TRUE(capture_monitor_edids(display));  // no /sys/class/drm: nothing to survey
    EXPECT_EQ(display.m_aEdidMonitors.Size(), 0u);
    EXPECT_EQ(S(display.m_sError), "");
    m_Tree.File("/sys/class/drm", "not a folder\n");
    EXPECT_FALSE(capture_monitor_edids(display));
    EXPECT_EQ(S(display.m_sError), "Listing the display connectors failed with error code: 20");
    EXPECT_FALSE(capture_display_settings(display));
    EXPECT_EQ(S(display.m_sError), "Listing the desktop's monitors failed: no display");
    EXPECT_EQ(display.m_aDisplays.Size(), 0u);
}

TEST_F(DisplaySurvey, AdaptersAreCountedPerVendor) {
    AddDrmCard(m_Tree, "card0", "0000:01:00.0", 0x10de, 0x2684, 0x88c2);
    AddDrmCard(m_Tree, "card1", "0000:02:00.0", 0x1002, 0x744c, 0x88c2);
    AddDrmCard(m_Tree, "card2", "0000:03:00.0", 0x10de, 0x2704, 0x88c2);
    AddDrmCard(m_Tree, "card3", "0000:00:02.0", 0x8086, 0xa780, 0x88c2);
    AddDrmCard(m_Tree, "card4", "0000:04:00.0", 0x1af4, 0x1050, 0x88c2);
    m_Tree.File("/sys/devices/pci0000:00/0000:02:00.0/mem_info_vram_total", "25753026560\n");
    SGpuSurvey gpus;
    ASSERT_TRUE(capture_gpu_adapters(gpus));
    ASSERT_EQ(gpus.m_aAdapters.Size(), 5u);
    const char* manufacturers[] = {"Nvidia", "AMD", "Nvidia", "Intel", "Unknown"};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(S(gpus.m_aAdapters[i].m_sManufacturer), manufacturers[i]);
    EXPECT_EQ(gpus.m_aAdapters[0].m_nNvidiaIndex, 0);
    EXPECT_EQ(gpus.m_aAdapters[2].m_nNvidiaIndex, 1);
    EXPECT_EQ(gpus.m_aAdapters[1].m_nAmdIndex, 0);
    EXPECT_TRUE(gpus.m_aAdapters[0].m_bIsNvidia);
    EXPECT_TRUE(gpus.m_aAdapters[1].m_bIsAmd);
    EXPECT_EQ(S(gpus.m_aAdapters[0].m_sVendorId), "10de");
    EXPECT_EQ(S(gpus.m_aAdapters[0].m_sDeviceId), "2684");
    EXPECT_EQ(S(gpus.m_aAdapters[0].m_sSubsysId), "88c21043");
    EXPECT_EQ(gpus.m_aAdapters[1].m_fVramMiB, 24560.0);
    // The vendors' driver interfaces do not exist here.
    SDisplaySurvey display;
    EXPECT_FALSE(capture_nvidia_info(gpus, 0, 0, display.m_aDisplays));
    EXPECT_FALSE(capture_amd_info(gpus, 0, 1, display.m_aDisplays));

    // No display drivers: no adapters, and nothing failed; a folder that can't be listed fails.
    survey_test::SurveyTree empty;
    SetHardwareSurveyRoot(empty.Root().c_str());
    SGpuSurvey none;
    EXPECT_TRUE(capture_gpu_adapters(none));
    EXPECT_EQ(none.m_aAdapters.Size(), 0u);
    empty.File("/sys/class/drm", "not a folder\n");
    EXPECT_FALSE(capture_gpu_adapters(none));
    EXPECT_EQ(S(none.m_sError), "Listing the graphics adapters failed with error code: 20");
}

// ---- the report ------------------------------------------------------------------------------------

TEST(SurveyReport, EverySectionInItsOrderEvenWhenNothingWasRead) {
    SHardwareSurvey survey;
    ZDynamicObject report;
    BuildSurveyReport(survey, report);
    EXPECT_EQ(Keys(report), (std::vector<std::string>{"Chassis", "CPU", "Memory", "GPU", "Disk Drive", "Network",
                                                      "Display", "Audio", "Bios", "System", "OS",
                                                      "Windows Experience"}));
    EXPECT_EQ(Keys(report.Get("Chassis"_zs)), (std::vector<std::string>{"Form Factor", "Motherboard"}));
    EXPECT_EQ(Keys(report.Get("CPU"_zs)),
              (std::vector<std::string>{"Manufacturer", "Backup Manufacturer", "ID", "Name", "Backup Name",
                                        "Architecture", "Physical Cores", "Logical Cores", "Clock Speed",
                                        "Max Clock Speed"}));
    EXPECT_EQ(Keys(report.Get("Memory"_zs)),
              (std::vector<std::string>{"Physical Memory Total", "Physical Memory Usage", "Physical Memory Available",
                                        "Clock Speed", "Part Number", "Number of Sticks", "All sticks same size"}));
    EXPECT_TRUE(report.Get("GPU"_zs).IsArray());
    EXPECT_EQ(report.Get("GPU"_zs).Size(), 0u);
    EXPECT_EQ(Keys(report.Get("Disk Drive"_zs)),
              (std::vector<std::string>{"Total Size", "Total Free Space", "Model Number", "Drive Type",
                                        "Internal or External", "PNP ID"}));
    EXPECT_EQ(Keys(report.Get("Display"_zs)), (std::vector<std::string>{"Monitors"}));
    EXPECT_EQ(Keys(report.Get("Audio"_zs)), (std::vector<std::string>{"Default Device", "Default Form Factor", "Cards"}));
    EXPECT_EQ(Keys(report.Get("OS"_zs)),
              (std::vector<std::string>{"Manufacturer", "Version", "SKU", "Caption", "Architecture", "Build Number",
                                        "Language", "Locale", "Country Code", "Time Zone (minutes from GMT)"}));
    EXPECT_EQ(Keys(report.Get("Windows Experience"_zs)),
              (std::vector<std::string>{"CPU", "D3D", "Disk", "Graphics", "Memory", "WinSPRLevel"}));
    EXPECT_EQ(TextAt(report, "Chassis.Motherboard.Name"), "");
    EXPECT_EQ(NumberAt(report, "CPU.Physical Cores"), 0.0);
    EXPECT_EQ(BoolAt(report, "Memory.All sticks same size"), 0);
}

TEST(SurveyReport, ValuesKeepTheirTypes) {
    SHardwareSurvey survey;
    survey.m_system.m_fWinSatCpu = 7.9f;
    survey.m_system.m_fMemoryTotalMiB = 32768.0;
    survey.m_system.m_fDriveSizeGiB = 931.51;
    survey.m_system.m_nTimeZoneMinutes = -300;
    survey.m_system.m_bMultipleNetworkAdapters = true;
    SSurveyDevice card;
    card.m_sManufacturer = "Intel"_zs;
    card.m_sName = "HDA Intel PCH"_zs;
    card.m_sDeviceId = "PCI#VEN_8086"_zs;
    survey.m_system.m_aSoundDevices.PushBack(card);
    survey.m_system.m_aPnpDevices.PushBack(card);
    survey.m_system.m_sError = "left out"_zs;

    ZDynamicObject report;
    BuildSurveyReport(survey, report);
    EXPECT_EQ(NumberAt(report, "Windows Experience.CPU"), 7.900000095367432);
    EXPECT_EQ(NumberAt(report, "Memory.Physical Memory Total"), 32768.0);
    EXPECT_EQ(NumberAt(report, "Disk Drive.Total Size"), 931.51);
    EXPECT_EQ(NumberAt(report, "OS.Time Zone (minutes from GMT)"), -300.0);
    EXPECT_EQ(BoolAt(report, "Network.Multiple Adapters Enabled"), 1);
    const ZDynamicObject& cards = report.Get("Audio"_zs).Get("Cards"_zs);
    ASSERT_EQ(cards.Size(), 1u);
    EXPECT_EQ(Keys(cards.At(0)), (std::vector<std::string>{"Manufacturer", "Name", "Device ID"}));
    EXPECT_EQ(TextAt(cards.At(0), "Device ID"), "PCI#VEN_8086");
    // Neither the errors nor the PnP devices are part of it.
    const std::string text = S(report.ToString());
    EXPECT_EQ(text.find("left out"), std::string::npos);
    EXPECT_EQ(text.find("PnP"), std::string::npos);
}

TEST(SurveyReport, VendorSectionsFollowTheAdapterAndMonitorFlags) {
    SHardwareSurvey survey;
    SGpuAdapterRecord plain;
    plain.m_sManufacturer = "Intel"_zs;
    SGpuAdapterRecord nvidia;
    nvidia.m_bIsNvidia = true;
    nvidia.m_nShaderUnits = 16384;
    SGpuAdapterRecord amd;
    amd.m_bIsAmd = true;
    amd.m_bPrimary = true;
    survey.m_gpus.m_aAdapters.PushBack(plain);
    survey.m_gpus.m_aAdapters.PushBack(nvidia);
    survey.m_gpus.m_aAdapters.PushBack(amd);
    survey.m_gpus.m_nCrossfireGpus = 2;
    SMonitorRecord monitor;
    monitor.m_bHasNvidia = true;
    monitor.m_bNvPortrait = true;
    monitor.m_bHasAmd = true;
    survey.m_display.m_aDisplays.PushBack(monitor);
    survey.m_display.m_aDisplays.PushBack(SMonitorRecord());

    ZDynamicObject report;
    BuildSurveyReport(survey, report);
    const ZDynamicObject& gpus = report.Get("GPU"_zs);
    ASSERT_EQ(gpus.Size(), 3u);
    EXPECT_EQ(Keys(gpus.At(0)), (std::vector<std::string>{"DirectX"}));
    EXPECT_EQ(Keys(gpus.At(0).Get("DirectX"_zs)),
              (std::vector<std::string>{"Manufacturer", "Name", "VendorID", "DeviceID", "SubsysID", "VRAM"}));
    EXPECT_EQ(Keys(gpus.At(1)), (std::vector<std::string>{"DirectX", "Nvidia"}));
    EXPECT_EQ(NumberAt(gpus.At(1), "Nvidia.Shader Units"), 16384.0);
    EXPECT_EQ(Keys(gpus.At(2)), (std::vector<std::string>{"DirectX", "AMD"}));
    EXPECT_EQ(NumberAt(gpus.At(2), "AMD.Number of Crossfire GPUs"), 2.0);
    EXPECT_EQ(BoolAt(gpus.At(2), "AMD.Primary GPU"), 1);

    const ZDynamicObject& monitors = report.Get("Display"_zs).Get("Monitors"_zs);
    ASSERT_EQ(monitors.Size(), 2u);
    EXPECT_EQ(Keys(monitors.At(0)),
              (std::vector<std::string>{"Manufacturer", "Windows", "Nvidia", "Traditional HDR", "DolbyVision HDR", "EDR",
                                        "Traditional SDR", "Display Screen Type", "Connector Type", "Color Format",
                                        "TV Format", "SLI Focus", "Portrait Mode", "AMD"}));
    EXPECT_EQ(BoolAt(monitors.At(0), "Portrait Mode"), 1);
    EXPECT_EQ(Keys(monitors.At(0).Get("Windows"_zs)),
              (std::vector<std::string>{"Current Horizontal Resolution", "Backup Horizontal Resolution",
                                        "Current Vertical Resolution", "Backup Vertical Resolution", "Refresh Rate",
                                        "Aspect Ratio", "DPI"}));
    EXPECT_EQ(Keys(monitors.At(1)), (std::vector<std::string>{"Manufacturer", "Windows"}));
}

} // namespace
