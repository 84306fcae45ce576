// The survey's steps over a scripted source and a fake machine: what each stores, and how
// failures are recorded without stopping the survey.
#include <gtest/gtest.h>

#include <unistd.h>

#include "application/survey/DisplaySurvey.h"
#include "application/survey/HardwareSurvey.h"
#include "application/survey/SurveyReport.h"
#include "application/survey/tests/SurveyTestSupport.h"
#include "platform/os/Paths.h"
#include "runtime/core/jobs/JobQueue.h"

namespace {

using platform::ESurveyNamespace;
using platform::SSurveyValue;
using survey_test::Object;
using survey_test::S;
using survey_test::Str;
using survey_test::SurveyFixture;

using SurveySteps = SurveyFixture;

TEST_F(SurveySteps, WithoutTheSourceEveryQueryStepFailsOnceAndTheReportStillHasTheDisplays) {
    m_Source.SetAvailable(false);
    m_Tree.File("/sys/class/drm/card0-DP-1/status", "connected\n");
    m_Tree.Bytes("/sys/class/drm/card0-DP-1/edid", survey_test::MakeEdid("DEL", 0x4123, 53, 30, 2560, 1440));
    m_Tree.File("/sys/devices/pci0000:00/0000:01:00.0/vendor", "0x10de\n");
    m_Tree.File("/sys/devices/pci0000:00/0000:01:00.0/device", "0x2684\n");
    m_Tree.Link("/sys/class/drm/card0/device", "../../../devices/pci0000:00/0000:01:00.0");
    platform::SDesktopDisplay desktop;
    desktop.m_sName = "DP-1";
    desktop.m_nWidth = 2560;
    desktop.m_nHeight = 1440;
    desktop.m_bHasMode = true;
    m_aDesktop = {desktop};

    SHardwareSurvey survey;
    EXPECT_TRUE(CollectHardwareSurvey(survey));
    const std::vector<std::string> expected = {
        "capture_cpu_info: Failed to create WMI instance.",     "capture_chassis_info: Failed to create WMI instance.",
        "capture_drive_info: Failed to create WMI instance.",   "capture_mobo_info: Failed to create WMI instance.",
        "capture_bios_info: Failed to create WMI instance.",    "capture_vm_info: Failed to create WMI instance.",
        "capture_mem_info: Failed to create WMI instance.",     "capture_network_info: Failed to create WMI instance.",
        "capture_os_info: Failed to create WMI instance.",      "capture_pnp_devices: Failed to create WMI instance.",
        "capture_audio_devices: Failed to create WMI instance.", "capture_win_experience: Failed to create WMI instance.",
    };
    EXPECT_EQ(ErrorMessages(), expected);
    EXPECT_EQ(S(survey.m_system.m_sError), "Failed to create WMI instance.");
    EXPECT_EQ(survey.m_system.m_nResult, platform::kSurveyErrorFailed);

    ZDynamicObject report;
    BuildSurveyReport(survey, report);
    const ZDynamicObject& gpus = report.Get("GPU"_zs);
    ASSERT_EQ(gpus.Size(), 1u);
    EXPECT_EQ(survey_test::TextAt(gpus.At(0), "DirectX.VendorID"), "10de");
    const ZDynamicObject& monitors = report.Get("Display"_zs).Get("Monitors"_zs);
    ASSERT_EQ(monitors.Size(), 1u);
    EXPECT_EQ(survey_test::NumberAt(monitors.At(0), "Manufacturer.Diagonal Size"), 24.0);
}

TEST_F(SurveySteps, TheProcessorKeepsItsSpeedsUnlessTheyOverflow) {
    AddObject("Win32_Processor", Object({{"Architecture", SSurveyValue::UInt16(9)},
                                         {"CurrentClockSpeed", SSurveyValue::UInt32(0x80000000u)},
                                         {"MaxClockSpeed", SSurveyValue::UInt32(5573)},
                                         {"Manufacturer", Str("AuthenticAMD")},
                                         {"Name", Str("AMD Ryzen 7 7700X 8-Core Processor ")},
                                         {"ProcessorId", Str("178BFBFF00A60F12")}}));
    SSystemSurvey system;
    EXPECT_TRUE(capture_cpu_info(system));
    EXPECT_EQ(S(system.m_sCpuArchitecture), "x64");
    EXPECT_EQ(system.m_nCpuClockSpeed, 0);
    EXPECT_EQ(system.m_nCpuMaxClockSpeed, 5573);
    EXPECT_EQ(S(system.m_sCpuName), "AMD Ryzen 7 7700X 8-Core Processor");
    EXPECT_EQ(S(system.m_sCpuId), "178BFBFF00A60F12");
    EXPECT_EQ(S(system.m_sError), "Error, cpu_current_speed overflow!");
    EXPECT_EQ(ErrorMessages(), (std::vector<std::string>{"capture_cpu_info: Error, cpu_current_speed overflow!"}));
    EXPECT_EQ(GetHardwareSurveyErrors()[0].m_nResult, 0);
#if defined(__x86_64__)
    // The identification instruction's texts.
    EXPECT_EQ(system.m_sCpuVendor.Length(), 12u);
    EXPECT_FALSE(system.m_sCpuBrand.IsEmpty());
#endif
}

TEST_F(SurveySteps, ChassisTypesNameDesktopsAndLaptops) {
    struct {
        uint16_t type;
        const char* name;
    } const cases[] = {{3, "Desktop"}, {8, "Laptop"}, {9, "Laptop"}, {10, "Laptop"}, {11, "Laptop"}, {1, ""}, {31, ""}};
    for (const auto& c : cases) {
        platform::ScriptedSurveySource source;
        platform::ScopedSurveySource scope(&source);
        source.AddObject(ESurveyNamespace::Cimv2, "Win32_SystemEnclosure",
                         Object({{"ChassisTypes", SSurveyValue::UInt16Array({c.type, 3})}}));
        SSystemSurvey system;
        EXPECT_TRUE(capture_chassis_info(system));
        EXPECT_EQ(S(system.m_sChassisFormFactor), c.name) << c.type;
    }
}

platform::SSurveyObject Stick(const char* capacity, uint32_t speed, const char* part) {
    return Object({{"Capacity", SSurveyValue::Text(capacity, platform::kCimUInt64)},
                   {"ConfiguredClockSpeed", SSurveyValue::UInt32(speed)},
                   {"PartNumber", Str(part)}});
}

TEST_F(SurveySteps, MemorySticksOfDifferentSizesAreReported) {
    m_Tree.File("/proc/meminfo", "MemTotal: 33554432 kB\nMemAvailable: 8388608 kB\n");
    struct {
        std::vector<const char*> capacities;
        bool same;
    } const cases[] = {
        {{"8589934592", "17179869184"}, false},
        {{"8589934592", "8589934592"}, true},
        {{"17179869184"}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        platform::ScriptedSurveySource source;
        platform::ScopedSurveySource scope(&source);
        source.DeclareClass(ESurveyNamespace::Cimv2, "Win32_PhysicalMemory");
        for (const char* capacity : c.capacities)
            source.AddObject(ESurveyNamespace::Cimv2, "Win32_PhysicalMemory", Stick(capacity, 4800, "KF548C38"));
        SSystemSurvey system;
        EXPECT_TRUE(capture_mem_info(system));
        EXPECT_EQ(system.m_bMemorySticksSameSize, c.same);
        EXPECT_EQ(system.m_nMemorySticks, int32_t(c.capacities.size()));
        EXPECT_EQ(system.m_fMemoryTotalMiB, 32768.0);
        EXPECT_EQ(system.m_fMemoryAvailableMiB, 8192.0);
        EXPECT_EQ(system.m_fMemoryUsedMiB, 24576.0);
        EXPECT_EQ(system.m_nMemoryClockSpeed, c.capacities.empty() ? 0 : 4800);
    }
    // A capacity that cannot be read leaves the flag as it was.
    platform::ScriptedSurveySource source;
    platform::ScopedSurveySource scope(&source);
    source.AddObject(ESurveyNamespace::Cimv2, "Win32_PhysicalMemory", Object({{"PartNumber", Str("X")}}));
    SSystemSurvey system;
    EXPECT_TRUE(capture_mem_info(system));
    EXPECT_FALSE(system.m_bMemorySticksSameSize);
}

TEST_F(SurveySteps, TheNetworkTypeIsThatOfTheFirstEnabledAdapter) {
    m_Tree.File("/sys/class/net/enp1s0/ifindex", "2\n");
    m_Tree.File("/sys/class/net/enp1s0/type", "1\n");
    m_Tree.File("/sys/class/net/wlp2s0/ifindex", "3\n");
    m_Tree.File("/sys/class/net/wlp2s0/type", "1\n");
    m_Tree.Folder("/sys/class/net/wlp2s0/wireless");
    const char* kClass = "Win32_NetworkAdapterConfiguration";
    AddObject(kClass, Object({{"IPEnabled", SSurveyValue::Boolean(false)}, {"SettingID", Str("docker0")}}));
    AddObject(kClass, Object({{"IPEnabled", SSurveyValue::Boolean(true)}, {"SettingID", Str("WLP2S0")}}));
    AddObject(kClass, Object({{"IPEnabled", SSurveyValue::Boolean(true)}, {"SettingID", Str("enp1s0")}}));
    SSystemSurvey system;
    EXPECT_TRUE(capture_network_info(system));
    EXPECT_TRUE(system.m_bMultipleNetworkAdapters);
    EXPECT_EQ(S(system.m_sNetworkAdapterType), "Wireless");

    // Without the adapter list the step fails and says so.
    survey_test::SurveyTree empty;
    SetHardwareSurveyRoot(empty.Root().c_str());
    SSystemSurvey other;
    EXPECT_FALSE(capture_network_info(other));
    EXPECT_EQ(S(other.m_sError), "Listing the network adapters failed");
    EXPECT_NE(other.m_nResult, 0);
}

TEST_F(SurveySteps, TheDriveIsFollowedFromFileSystemToPhysicalDisk) {
    m_Tree.File("/proc/self/mounts", "/dev/sda2 / ext4 rw 0 0\n");
    AddObject("Win32_LogicalDisk", Object({{"DeviceID", Str("/")},
                                           {"Size", SSurveyValue::UInt64(1000204886016ull)},
                                           {"FreeSpace", SSurveyValue::UInt64(107374182400ull + 5368709ull)}}));
    m_Source.AddAssociator(ESurveyNamespace::Cimv2, "Win32_LogicalDisk", "DeviceID", "/", "Win32_DiskPartition",
                           Object({{"DeviceID", Str("sda2")}}));
    m_Source.AddAssociator(ESurveyNamespace::Cimv2, "Win32_DiskPartition", "DeviceID", "sda2", "Win32_DiskDrive",
                           Object({{"SerialNumber", Str("S5STNF0R123")},
                                   {"MediaType", Str("Fixed hard disk media")},
                                   {"Model", Str("Samsung SSD 870")},
                                   {"PNPDeviceID", Str("SCSI\\DISK&VEN_SAMSUNG\\4&1")}}));
    AddObject("MSFT_PhysicalDisk", Object({{"SerialNumber", Str("S5STNF0R123")}, {"MediaType", SSurveyValue::UInt16(4)}}),
              ESurveyNamespace::Storage);
    AddObject("MSFT_PhysicalDisk", Object({{"SerialNumber", Str("OTHER")}, {"MediaType", SSurveyValue::UInt16(3)}}),
              ESurveyNamespace::Storage);

    SSystemSurvey system;
    EXPECT_TRUE(capture_drive_info(system)) << S(system.m_sError);
    EXPECT_DOUBLE_EQ(system.m_fDriveSizeGiB, 931.51);
    EXPECT_DOUBLE_EQ(system.m_fDriveFreeGiB, 100.0);
    EXPECT_EQ(S(system.m_sDriveModel), "Samsung SSD 870");
    EXPECT_EQ(S(system.m_sDrivePnpId), "SCSI#DISK&VEN_SAMSUNG#4&1");
    EXPECT_EQ(S(system.m_sDriveMediaType), "Fixed hard disk media");
    EXPECT_EQ(S(system.m_sDriveType), "SSD");
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(SurveySteps, ADriveWithoutSizesKeepsThemAtZeroAndAFailedQueryStopsTheStep) {
    m_Tree.File("/proc/self/mounts", "/dev/sda2 / ext4 rw 0 0\n");
    AddObject("Win32_LogicalDisk", Object({{"DeviceID", Str("/")}, {"Size", Str("")}}));
    m_Source.DeclareClass(ESurveyNamespace::Cimv2, "Win32_DiskPartition");
    m_Source.FailClass(ESurveyNamespace::Cimv2, "Win32_DiskDrive", int32_t(0x80041001));
    SSystemSurvey system;
    EXPECT_FALSE(capture_drive_info(system));
    EXPECT_EQ(system.m_fDriveSizeGiB, 0.0);
    EXPECT_EQ(system.m_fDriveFreeGiB, 0.0);
    EXPECT_EQ(S(system.m_sError), "WMI Query failed");
    EXPECT_EQ(system.m_nResult, int32_t(0x80041001));
    EXPECT_EQ(ErrorMessages(), (std::vector<std::string>{"capture_drive_info: WMI Query failed"}));
}

TEST_F(SurveySteps, TheOperatingSystemWithSkuAndTimeZone) {
    AddObject("Win32_OperatingSystem",
              Object({{"Version", Str("6.1.0-18-amd64")}, {"OSArchitecture", Str("64-bit")},
                      {"Manufacturer", Str("Debian GNU/Linux")}, {"OSLanguage", SSurveyValue::UInt32(1033)},
                      {"OperatingSystemSKU", SSurveyValue::UInt32(101)}, {"Locale", Str("en-US")},
                      {"Caption", Str("Debian GNU/Linux 12 (bookworm)")}, {"CountryCode", Str("1")},
                      {"CurrentTimeZone", SSurveyValue::SInt16(-300)}, {"BuildNumber", Str("#1 SMP")}}));
    SSystemSurvey system;
    EXPECT_TRUE(capture_os_info(system));
    EXPECT_EQ(S(system.m_sOsSku), "Windows Home");
    EXPECT_EQ(system.m_nTimeZoneMinutes, -300);
    EXPECT_EQ(system.m_nOsLanguage, 1033);
    EXPECT_EQ(S(system.m_sOsCaption), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(S(system.m_sOsBuildNumber), "#1 SMP");

    for (uint32_t sku : {5u, 200u}) {
        platform::ScriptedSurveySource source;
        platform::ScopedSurveySource scope(&source);
        source.AddObject(ESurveyNamespace::Cimv2, "Win32_OperatingSystem",
                         Object({{"OperatingSystemSKU", SSurveyValue::UInt32(sku)}}));
        SSystemSurvey other;
        other.m_sOsSku = "before"_zs;
        EXPECT_TRUE(capture_os_info(other));
        EXPECT_EQ(S(other.m_sOsSku), "") << sku;
    }
}

TEST_F(SurveySteps, ExperienceScoresOnlyFromACompletedAssessment) {
    auto scores = [](uint32_t state) {
        return Object({{"CPUScore", SSurveyValue::Real32(7.9f)}, {"D3DScore", SSurveyValue::Real32(9.9f)},
                       {"DiskScore", SSurveyValue::Real32(8.1f)}, {"GraphicsScore", SSurveyValue::Real32(6.5f)},
                       {"MemoryScore", SSurveyValue::Real32(7.2f)}, {"WinSPRLevel", SSurveyValue::Real32(6.5f)},
                       {"WinSATAssessmentState", SSurveyValue::UInt32(state)}});
    };
    AddObject("Win32_WinSAT", scores(1));
    SSystemSurvey system;
    EXPECT_TRUE(capture_win_experience(system));
    EXPECT_EQ(system.m_fWinSatCpu, 7.9f);
    EXPECT_EQ(system.m_fWinSatLevel, 6.5f);

    platform::ScriptedSurveySource source;
    platform::ScopedSurveySource scope(&source);
    source.AddObject(ESurveyNamespace::Cimv2, "Win32_WinSAT", scores(2));
    SSystemSurvey other;
    EXPECT_TRUE(capture_win_experience(other));
    EXPECT_EQ(other.m_fWinSatCpu, 0.0f);
    EXPECT_EQ(other.m_fWinSatD3D, 0.0f);
}

TEST_F(SurveySteps, DevicesAndTheDefaultSoundDevice) {
    AddObject("Win32_PnPEntity", Object({{"Manufacturer", Str("Intel")}, {"Name", Str("Audio")},
                                         {"DeviceID", Str("PCI\\VEN_8086&DEV_7A50\\3")}}));
    AddObject("Win32_PnPEntity", Object({{"Name", Str("Unknown device")}}));
    AddObject("Win32_SoundDevice", Object({{"Manufacturer", Str("Intel")}, {"ProductName", Str("HDA Intel PCH")},
                                           {"PNPDeviceID", Str("PCI\\VEN_8086&DEV_7A50\\3")}}));
    m_Tree.File("/proc/asound/cards", " 0 [PCH ]: HDA-Intel - HDA Intel PCH\n");
    SSystemSurvey system;
    EXPECT_TRUE(capture_pnp_devices(system));
    ASSERT_EQ(system.m_aPnpDevices.Size(), 2u);
    EXPECT_EQ(S(system.m_aPnpDevices[0].m_sDeviceId), "PCI\\VEN_8086&DEV_7A50\\3");
    EXPECT_EQ(S(system.m_aPnpDevices[1].m_sManufacturer), "");
    EXPECT_TRUE(capture_audio_devices(system));
    ASSERT_EQ(system.m_aSoundDevices.Size(), 1u);
    EXPECT_EQ(S(system.m_aSoundDevices[0].m_sDeviceId), "PCI#VEN_8086&DEV_7A50#3");
    EXPECT_EQ(S(system.m_aSoundDevices[0].m_sName), "HDA Intel PCH");
    EXPECT_TRUE(capture_audio_endpoint(system));
    EXPECT_EQ(S(system.m_sAudioDefaultDevice), "HDA Intel PCH");
    EXPECT_EQ(S(system.m_sAudioDefaultFormFactor), "");

    survey_test::SurveyTree empty;
    SetHardwareSurveyRoot(empty.Root().c_str());
    SSystemSurvey silent;
    EXPECT_FALSE(capture_audio_endpoint(silent));
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(SurveySteps, CoresCountTwoLogicalProcessorsPerSharedCore) {
    m_Tree.File("/sys/devices/system/cpu/online", "0-3\n");
    const char* siblings[] = {"0-1", "0-1", "2", "3"};
    for (int cpu = 0; cpu < 4; ++cpu) {
        const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology";
        m_Tree.File(folder + "/core_cpus_list", std::string(siblings[cpu]) + "\n");
        m_Tree.File(folder + "/physical_package_id", "0\n");
    }
    SSystemSurvey system;
    ASSERT_TRUE(capture_core_count(system));
    EXPECT_EQ(system.m_nPhysicalCores, 3);
    EXPECT_EQ(system.m_nLogicalCores, 4);

    survey_test::SurveyTree empty;
    SetHardwareSurveyRoot(empty.Root().c_str());
    SSystemSurvey none;
    EXPECT_FALSE(capture_core_count(none));
    EXPECT_EQ(none.m_nPhysicalCores, 0);
}

TEST_F(SurveySteps, TheJobKeepsItsReport) {
    m_Source.SetAvailable(false);
    m_bHasDesktop = false;
    const uint64_t job = SubmitHardwareSurveyJob();
    JqWaitJob(job);
    ZDynamicObject report;
    ASSERT_TRUE(GetHardwareSurveyReport(report));
    EXPECT_EQ(survey_test::Keys(report).size(), 12u);
    // No display drivers in the fake machine: no connectors, which is no failure.
    const std::vector<std::string> errors = ErrorMessages();
    ASSERT_GE(errors.size(), 1u);
    EXPECT_EQ(errors[0], ": Listing the desktop's monitors failed: no display");
}

TEST(HardwareSurveyLine, NamesEachFailedStepAndCountsNothingElse) {
    auto failure = [](const char* context, const char* message) {
        SSurveyError error;
        error.m_sContext = ZString::FromCString(context);
        error.m_sMessage = ZString::FromCString(message);
        return error;
    };
    TArray<SSurveyError> failures;
    EXPECT_EQ(S(DescribeHardwareSurvey(1, 2, failures)), "hardware survey finished (1 graphics adapter(s), 2 monitor(s))");
    failures.PushBack(failure("", "Listing the desktop's monitors failed: the desktop's video system is not running"));
    EXPECT_EQ(S(DescribeHardwareSurvey(0, 0, failures)),
              "hardware survey finished (0 graphics adapter(s), 0 monitor(s)); a step failed: Listing the desktop's "
              "monitors failed: the desktop's video system is not running");
    failures.PushBack(failure("capture_mem_info", "mem_speed value overflow!"));
    EXPECT_EQ(S(DescribeHardwareSurvey(0, 0, failures)),
              "hardware survey finished (0 graphics adapter(s), 0 monitor(s)); steps that failed: Listing the "
              "desktop's monitors failed: the desktop's video system is not running; capture_mem_info: mem_speed "
              "value overflow!");
}

} // namespace

namespace {

// The machine this test runs on, through the system's own source.
TEST(HardwareSurveyOnThisMachine, GivesAReportWithTheBasicFacts) {
    SetHardwareSurveyRoot(nullptr);
    ClearHardwareSurveyErrors();
    RunHardwareSurvey();
    ZDynamicObject report;
    ASSERT_TRUE(GetHardwareSurveyReport(report));
    EXPECT_EQ(survey_test::Keys(report).size(), 12u);
    EXPECT_GE(survey_test::NumberAt(report, "CPU.Logical Cores"), 1.0);
    EXPECT_GE(survey_test::NumberAt(report, "CPU.Logical Cores"), survey_test::NumberAt(report, "CPU.Physical Cores"));
    EXPECT_GT(survey_test::NumberAt(report, "Memory.Physical Memory Total"), 0.0);
    EXPECT_FALSE(survey_test::TextAt(report, "OS.Version").empty());
    EXPECT_GT(survey_test::NumberAt(report, "Disk Drive.Total Size"), 0.0);
    // Only the display steps may fail here (no desktop in a test); every query step works.
    const TArray<SSurveyError> errors = GetHardwareSurveyErrors();
    for (uint32_t i = 0; i < errors.Size(); ++i) EXPECT_TRUE(errors[i].m_sContext.IsEmpty()) << S(errors[i].m_sMessage);
    ClearHardwareSurveyErrors();
}

} // namespace
