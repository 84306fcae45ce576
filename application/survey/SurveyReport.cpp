#include "application/survey/SurveyReport.h"

#include <utility>

#include "runtime/core/reflection/ZDynamicObject.h"

namespace {

// Each setter stores the member under its key and returns the object, so that a section reads
// as one chain of calls.
class Section {
public:
    explicit Section(ZDynamicObject& object) : m_Object(object) {}

    Section& Str(const char* key, const ZString& value) {
        ZDynamicObject member = ZDynamicObject::FromString(value);
        m_Object.SetByName(key, member);
        return *this;
    }
    Section& Num(const char* key, double value) {
        ZDynamicObject member = ZDynamicObject::FromNumber(value);
        m_Object.SetByName(key, member);
        return *this;
    }
    Section& Int(const char* key, int32_t value) { return Num(key, double(value)); }
    Section& Real(const char* key, float value) { return Num(key, double(value)); }
    Section& Bool(const char* key, bool value) {
        ZDynamicObject member = ZDynamicObject::FromBool(value);
        m_Object.SetByName(key, member);
        return *this;
    }
    Section& Obj(const char* key, ZDynamicObject& value) {
        m_Object.SetByName(key, value);
        return *this;
    }

private:
    ZDynamicObject& m_Object;
};

ZDynamicObject GpuObject(const SGpuSurvey& gpus, const SGpuAdapterRecord& adapter) {
    ZDynamicObject object(3);
    ZDynamicObject directX(6);
    Section(directX)
        .Str("Manufacturer", adapter.m_sManufacturer)
        .Str("Name", adapter.m_sName)
        .Str("VendorID", adapter.m_sVendorId)
        .Str("DeviceID", adapter.m_sDeviceId)
        .Str("SubsysID", adapter.m_sSubsysId)
        .Num("VRAM", adapter.m_fVramMiB);
    Section(object).Obj("DirectX", directX);
    if (adapter.m_bIsNvidia) {
        ZDynamicObject nvidia(11);
        Section(nvidia)
            .Str("Name", adapter.m_sVendorName)
            .Num("VRAM", adapter.m_fVendorVram)
            .Str("GPU Driver", adapter.m_sDriver)
            .Str("Form Factor", adapter.m_sFormFactor)
            .Int("Core Clock", adapter.m_nCoreClock)
            .Int("Memory Clock", adapter.m_nMemoryClock)
            .Int("Shader Clock", adapter.m_nShaderClock)
            .Int("Compute Units", adapter.m_nComputeUnits)
            .Int("Shader Units", adapter.m_nShaderUnits)
            .Num("Teraflops", adapter.m_fTeraflops)
            .Int("Number of Connected Displays", adapter.m_nConnectedDisplays);
        Section(object).Obj("Nvidia", nvidia);
    } else if (adapter.m_bIsAmd) {
        ZDynamicObject amd(13);
        Section(amd)
            .Str("Radeon Software", adapter.m_sRadeonSoftware)
            .Str("GPU Driver", adapter.m_sDriver)
            .Str("Name", adapter.m_sVendorName)
            .Num("VRAM", adapter.m_fVendorVram)
            .Bool("Primary GPU", adapter.m_bPrimary)
            .Int("Number of Crossfire GPUs", gpus.m_nCrossfireGpus)
            .Int("Core Clock", adapter.m_nCoreClock)
            .Int("Memory Clock", adapter.m_nMemoryClock)
            .Int("Shader Clock", adapter.m_nShaderClock)
            .Int("Compute Units", adapter.m_nComputeUnits)
            .Int("Shader Units", adapter.m_nShaderUnits)
            .Num("Teraflops", adapter.m_fTeraflops)
            .Int("Number of Connected Displays", adapter.m_nConnectedDisplays);
        Section(object).Obj("AMD", amd);
    }
    return object;
}

ZDynamicObject MonitorObject(const SMonitorRecord& monitor) {
    ZDynamicObject object(16);
    ZDynamicObject manufacturer(5);
    Section(manufacturer)
        .Str("Name", monitor.m_sManufacturerCode)
        .Str("Product Code", monitor.m_sProductCode)
        .Int("Diagonal Size", monitor.m_nDiagonalInches)
        .Int("Native Horizontal Resolution", monitor.m_nNativeWidth)
        .Int("Native Vertical Resolution", monitor.m_nNativeHeight);
    ZDynamicObject windows(7);
    Section(windows)
        .Int("Current Horizontal Resolution", monitor.m_nCurrentWidth)
        .Int("Backup Horizontal Resolution", monitor.m_nModeWidth)
        .Int("Current Vertical Resolution", monitor.m_nCurrentHeight)
        .Int("Backup Vertical Resolution", monitor.m_nModeHeight)
        .Int("Refresh Rate", monitor.m_nRefreshRate)
        .Num("Aspect Ratio", monitor.m_fAspectRatio)
        .Int("DPI", monitor.m_nDpi);
    Section(object).Obj("Manufacturer", manufacturer).Obj("Windows", windows);
    if (monitor.m_bHasNvidia) {
        ZDynamicObject nvidia(9);
        Section(nvidia)
            .Str("EDID Tag", monitor.m_sNvTimingName)
            .Int("Display Horizontal Resolution", monitor.m_nNvDisplayWidth)
            .Int("Display Vertical Resolution", monitor.m_nNvDisplayHeight)
            .Int("Desktop Horizontal Resolution", monitor.m_nNvDesktopWidth)
            .Int("Desktop Vertical Resolution", monitor.m_nNvDesktopHeight)
            .Num("Aspect Ratio", monitor.m_fNvAspectRatio)
            .Int("Refresh Rate", monitor.m_nNvRefreshRate)
            .Int("Refresh Rate1k", monitor.m_nNvRefreshRate1k)
            .Bool("ST2048HDR", monitor.m_bNvSt2084);
        Section(object)
            .Obj("Nvidia", nvidia)
            .Bool("Traditional HDR", monitor.m_bNvTraditionalHdr)
            .Bool("DolbyVision HDR", monitor.m_bNvDolbyVision)
            .Bool("EDR", monitor.m_bNvEdr)
            .Bool("Traditional SDR", monitor.m_bNvTraditionalSdr)
            .Str("Display Screen Type", monitor.m_sNvScreenType)
            .Str("Connector Type", monitor.m_sNvConnector)
            .Str("Color Format", monitor.m_sNvColorFormat)
            .Str("TV Format", monitor.m_sNvTvFormat)
            .Bool("SLI Focus", monitor.m_bNvSliFocus)
            .Bool("Portrait Mode", monitor.m_bNvPortrait);
    }
    if (monitor.m_bHasAmd) {
        ZDynamicObject amd(10);
        Section(amd)
            .Int("Max Horizontal Resolution", monitor.m_nAmdMaxWidth)
            .Int("Max Vertical Resolution", monitor.m_nAmdMaxHeight)
            .Int("Max Refresh Rate", monitor.m_nAmdMaxRefreshRate)
            .Int("Current Horizontal Resolution", monitor.m_nAmdCurrentWidth)
            .Int("Current Vertical Resolution", monitor.m_nAmdCurrentHeight)
            .Int("Current Refresh Rate", monitor.m_nAmdCurrentRefreshRate)
            .Bool("HDR10", monitor.m_bAmdHdr10)
            .Bool("Dolby Vision", monitor.m_bAmdDolbyVision)
            .Bool("Freesync v1", monitor.m_bAmdFreesync)
            .Bool("Freesync HDR", monitor.m_bAmdFreesyncHdr);
        Section(object).Obj("AMD", amd);
    }
    return object;
}

} // namespace

ZDynamicObject& BuildSurveyReport(const SHardwareSurvey& survey, ZDynamicObject& report) {
    const SSystemSurvey& system = survey.m_system;
    report = ZDynamicObject(12);
    Section top(report);

    ZDynamicObject motherboard(2);
    Section(motherboard).Str("Manufacturer", system.m_sBoardManufacturer).Str("Name", system.m_sBoardProduct);
    ZDynamicObject chassis(2);
    Section(chassis).Str("Form Factor", system.m_sChassisFormFactor).Obj("Motherboard", motherboard);
    top.Obj("Chassis", chassis);

    ZDynamicObject cpu(10);
    Section(cpu)
        .Str("Manufacturer", system.m_sCpuManufacturer)
        .Str("Backup Manufacturer", system.m_sCpuVendor)
        .Str("ID", system.m_sCpuId)
        .Str("Name", system.m_sCpuName)
        .Str("Backup Name", system.m_sCpuBrand)
        .Str("Architecture", system.m_sCpuArchitecture)
        .Int("Physical Cores", system.m_nPhysicalCores)
        .Int("Logical Cores", system.m_nLogicalCores)
        .Int("Clock Speed", system.m_nCpuClockSpeed)
        .Int("Max Clock Speed", system.m_nCpuMaxClockSpeed);
    top.Obj("CPU", cpu);

    ZDynamicObject memory(7);
    Section(memory)
        .Num("Physical Memory Total", system.m_fMemoryTotalMiB)
        .Num("Physical Memory Usage", system.m_fMemoryUsedMiB)
        .Num("Physical Memory Available", system.m_fMemoryAvailableMiB)
        .Int("Clock Speed", system.m_nMemoryClockSpeed)
        .Str("Part Number", system.m_sMemoryPartNumber)
        .Int("Number of Sticks", system.m_nMemorySticks)
        .Bool("All sticks same size", system.m_bMemorySticksSameSize);
    top.Obj("Memory", memory);

    ZDynamicObject gpus = ZDynamicObject::MakeArray(survey.m_gpus.m_aAdapters.Size());
    for (uint32_t i = 0; i < survey.m_gpus.m_aAdapters.Size(); ++i) {
        ZDynamicObject adapter = GpuObject(survey.m_gpus, survey.m_gpus.m_aAdapters[i]);
        gpus.AppendMoved(adapter);
    }
    top.Obj("GPU", gpus);

    ZDynamicObject disk(6);
    Section(disk)
        .Num("Total Size", system.m_fDriveSizeGiB)
        .Num("Total Free Space", system.m_fDriveFreeGiB)
        .Str("Model Number", system.m_sDriveModel)
        .Str("Drive Type", system.m_sDriveType)
        .Str("Internal or External", system.m_sDriveMediaType)
        .Str("PNP ID", system.m_sDrivePnpId);
    top.Obj("Disk Drive", disk);

    ZDynamicObject network(2);
    Section(network)
        .Str("Network Adapter", system.m_sNetworkAdapterType)
        .Bool("Multiple Adapters Enabled", system.m_bMultipleNetworkAdapters);
    top.Obj("Network", network);

    // A copy of the monitor list is taken first.
    const TArray<SMonitorRecord> displays = survey.m_display.m_aDisplays;
    ZDynamicObject monitors = ZDynamicObject::MakeArray(displays.Size());
    for (uint32_t i = 0; i < displays.Size(); ++i) {
        ZDynamicObject monitor = MonitorObject(displays[i]);
        monitors.AppendMoved(monitor);
    }
    ZDynamicObject display(1);
    Section(display).Obj("Monitors", monitors);
    top.Obj("Display", display);

    ZDynamicObject cards = ZDynamicObject::MakeArray(system.m_aSoundDevices.Size());
    for (uint32_t i = 0; i < system.m_aSoundDevices.Size(); ++i) {
        const SSurveyDevice& device = system.m_aSoundDevices[i];
        ZDynamicObject card(3);
        Section(card).Str("Manufacturer", device.m_sManufacturer).Str("Name", device.m_sName).Str("Device ID", device.m_sDeviceId);
        cards.AppendMoved(card);
    }
    ZDynamicObject audio(3);
    Section(audio)
        .Str("Default Device", system.m_sAudioDefaultDevice)
        .Str("Default Form Factor", system.m_sAudioDefaultFormFactor)
        .Obj("Cards", cards);
    top.Obj("Audio", audio);

    ZDynamicObject bios(3);
    Section(bios)
        .Str("Manufacturer", system.m_sBiosManufacturer)
        .Str("Name", system.m_sBiosName)
        .Str("Language", system.m_sBiosLanguage);
    top.Obj("Bios", bios);

    ZDynamicObject machine(2);
    Section(machine).Str("System Manufacturer", system.m_sSystemManufacturer).Str("System Model", system.m_sSystemModel);
    top.Obj("System", machine);

    ZDynamicObject os(10);
    Section(os)
        .Str("Manufacturer", system.m_sOsManufacturer)
        .Str("Version", system.m_sOsVersion)
        .Str("SKU", system.m_sOsSku)
        .Str("Caption", system.m_sOsCaption)
        .Str("Architecture", system.m_sOsArchitecture)
        .Str("Build Number", system.m_sOsBuildNumber)
        .Int("Language", system.m_nOsLanguage)
        .Str("Locale", system.m_sOsLocale)
        .Str("Country Code", system.m_sOsCountryCode)
        .Int("Time Zone (minutes from GMT)", system.m_nTimeZoneMinutes);
    top.Obj("OS", os);

    ZDynamicObject experience(6);
    Section(experience)
        .Real("CPU", system.m_fWinSatCpu)
        .Real("D3D", system.m_fWinSatD3D)
        .Real("Disk", system.m_fWinSatDisk)
        .Real("Graphics", system.m_fWinSatGraphics)
        .Real("Memory", system.m_fWinSatMemory)
        .Real("WinSPRLevel", system.m_fWinSatLevel);
    top.Obj("Windows Experience", experience);
    return report;
}
