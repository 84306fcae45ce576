#include "application/survey/HardwareSurvey.h"

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "application/survey/DisplaySurvey.h"
#include "application/survey/SurveyReport.h"
#include "application/survey/ZWmiQuery.h"
#include "platform/os/Paths.h"
#include "platform/os/Processor.h"
#include "platform/survey/HardwareFacts.h"
#include "platform/survey/WqlQuery.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZDynamicObject.h"

namespace {

constexpr uint8_t kSurveyQueue = 4;

// The process-wide values: made on first use and never destroyed, so that nothing releases
// strings while the process ends.
std::mutex g_SurveyLock;
ZDynamicObject* g_hardwareSurveyReport = nullptr;
TArray<SSurveyError>* g_hardwareSurveyErrors = nullptr;
std::atomic<bool> g_bSurveyFinished{false};

std::string g_sSurveyRoot;

ZString Text(const char* text) { return ZString::FromCString(text); }
ZString Text(const std::string& text) { return ZString::FromBytes(text.data(), uint32_t(text.size())); }

TArray<ZString> Names(std::initializer_list<const char*> names) {
    TArray<ZString> list;
    for (const char* name : names) list.PushBack(ZString::FromCString(name));
    return list;
}

// The query object's failure becomes the record's and is logged under the step's name.
bool Fail(SSystemSurvey& system, const char* step, const ZWmiQuery& query) {
    system.m_sError = query.m_sError;
    system.m_nResult = query.m_nResult;
    LogSurveyError(Text(step), query.m_sError, query.m_nResult);
    return false;
}

bool Fail(SSystemSurvey& system, const char* step, const ZString& message, int32_t result, bool keepResult) {
    system.m_sError = message;
    if (!keepResult) system.m_nResult = result;
    LogSurveyError(Text(step), message, result);
    return false;
}

bool ConnectAndQuery(ZWmiQuery& query, int32_t kind, const char* className, const TArray<ZString>& properties) {
    return query.Connect(kind) && query.Query(className, properties);
}

void StoreString(const ZWmiQuery& query, const char* name, ZString& field, bool anyCimType = false) {
    ZString value;
    if (query.GetString(0, Text(name), value, anyCimType)) field = value;
}

const char* NameOf(const std::pair<uint32_t, const char*>* table, size_t count, uint32_t value) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].first == value) return table[i].second;
    return "";
}

template <size_t N>
const char* NameOf(const std::pair<uint32_t, const char*> (&table)[N], uint32_t value) {
    return NameOf(table, N, value);
}

const std::pair<uint32_t, const char*> kArchitectures[] = {{0, "x86"},     {1, "MIPS"}, {2, "Alpha"}, {3, "PowerPC"},
                                                             {5, "ARM"},     {6, "ia64"}, {9, "x64"}};

const std::pair<uint32_t, const char*> kDriveTypes[] = {{0, "Unspecified"}, {3, "HDD"}, {4, "SSD"}, {5, "SCM"}};

const std::pair<uint32_t, const char*> kInterfaceTypes[] = {
    {1, "Other"},     {6, "Ethernet"}, {9, "Token_Ring"}, {23, "PPP"},       {24, "Loopback"},
    {37, "ATM"},      {71, "Wireless"}, {131, "Tunnel"},  {144, "Firewire"},
};

const std::pair<uint32_t, const char*> kFormFactors[] = {
    {0, "RemoteNetworkDevice"}, {1, "Speakers"}, {2, "LineLevel"}, {3, "Headphones"},
    {4, "Microphone"},          {5, "Headset"},  {6, "Handset"},   {7, "UnknownDigitalPassthrough"},
    {8, "SPDIF"},               {9, "HDMI"},     {10, "UnknownFormFactor"},
};

const std::pair<uint32_t, const char*> kOperatingSystemSkus[] = {
    {0, "Undefined"},
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Windows Server Standard Edition (Desktop Experience installation)"},
    {8, "Windows Server Datacenter Edition (Desktop Experience installation)"},
    {9, "Small Business Server Edition"},
    {10, "Enterprise Server Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Server Core Edition"},
    {13, "Standard Server Core Edition"},
    {14, "Enterprise Server Core Edition"},
    {17, "Web Server Edition"},
    {19, "Home Server Edition"},
    {20, "Storage Express Server Edition"},
    {21, "Windows Storage Server Standard Edition (Desktop Experience installation)"},
    {22, "Windows Storage Server Workgroup Edition (Desktop Experience installation)"},
    {23, "Storage Enterprise Server Edition"},
    {24, "Server For Small Business Edition"},
    {25, "Small Business Server Premium Edition"},
    {27, "Windows Enterprise Edition"},
    {28, "Windows Ultimate Edition"},
    {29, "Windows Server Web Server Edition (Server Core installation)"},
    {36, "Windows Server Standard Edition without Hyper-V"},
    {37, "Windows Server Datacenter Edition without Hyper-V (full installation)"},
    {38, "Windows Server Enterprise Edition without Hyper-V (full installation)"},
    {39, "Windows Server Datacenter Edition without Hyper-V (Server Core installation)"},
    {40, "Windows Server Standard Edition without Hyper-V (Server Core installation)"},
    {41, "Windows Server Enterprise Edition without Hyper-V (Server Core installation)"},
    {42, "Microsoft Hyper-V Server"},
    {43, "Storage Server Express Edition (Server Core installation)"},
    {44, "Storage Server Standard Edition (Server Core installation)"},
    {45, "Storage Server Workgroup Edition (Server Core installation)"},
    {46, "Storage Server Enterprise Edition (Server Core installation)"},
    {50, "Windows Server Essentials (Desktop Experience installation)"},
    {63, "Small Business Server Premium (Server Core installation)"},
    {64, "Windows Compute Cluster Server without Hyper-V"},
    {97, "Windows RT"},
    {101, "Windows Home"},
    {103, "Windows Professional with Media Center"},
    {104, "Windows Mobile"},
    {123, "Windows IoT (Internet of Things) Core"},
    {143, "Windows Server Datacenter Edition (Nano Server installation)"},
    {144, "Windows Server Standard Edition (Nano Server installation)"},
    {147, "Windows Server Datacenter Edition (Server Core installation)"},
    {148, "Windows Server Standard Edition(Server Core installation)"},
};

// A decimal byte count as the drive query gives it, in GiB to two decimals. False (nothing to
// store) when the text is no number of at most 2^63 - 1.
bool ParseGiB(const ZString& text, double& out) {
    if (text.IsEmpty() || text.Length() > 19) return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char c = text.CStr()[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > uint64_t(INT64_MAX)) return false;
    out = std::round(double(value) * (100.0 / 1073741824.0)) * 0.01;
    return true;
}

ZString Quoted(const ZString& value) { return Text(platform::QuoteWqlValue(std::string(value.CStr(), value.Length()))); }

} // namespace

// ---- the job ---------------------------------------------------------------------------------------

uint64_t SubmitHardwareSurveyJob() {
    return JqAdd([]() { RunHardwareSurvey(); }, kSurveyQueue, 1, 1, 0);
}

void RunHardwareSurvey() {
    SHardwareSurvey* survey = NewObject<SHardwareSurvey>();
    CollectHardwareSurvey(*survey);
    ZDynamicObject report;
    BuildSurveyReport(*survey, report);
    const uint32_t adapters = survey->m_gpus.m_aAdapters.Size();
    const uint32_t monitors = survey->m_display.m_aDisplays.Size();
    DeleteObject(survey);

    TArray<SSurveyError> failures;
    {
        std::lock_guard<std::mutex> guard(g_SurveyLock);
        if (g_hardwareSurveyReport == nullptr) g_hardwareSurveyReport = NewObject<ZDynamicObject>();
        *g_hardwareSurveyReport = std::move(report);
        if (g_hardwareSurveyErrors != nullptr) failures = *g_hardwareSurveyErrors;
    }
    g_bSurveyFinished.store(true);
    printf("vantor3: %s\n", DescribeHardwareSurvey(adapters, monitors, failures).CStr());
    fflush(stdout);
}

ZString DescribeHardwareSurvey(uint32_t adapters, uint32_t monitors, const TArray<SSurveyError>& failures) {
    char counts[96];
    snprintf(counts, sizeof counts, "hardware survey finished (%u graphics adapter(s), %u monitor(s))", adapters,
             monitors);
    ZString text = ZString::FromCString(counts);
    if (failures.IsEmpty()) return text;
    text = text + (failures.Size() == 1 ? "; a step failed: "_zs : "; steps that failed: "_zs);
    for (uint32_t i = 0; i < failures.Size(); ++i) {
        if (i > 0) text = text + "; "_zs;
        // The display steps log no step name: their message says what they were doing.
        const SSurveyError& failure = failures[i];
        text = text + (failure.m_sContext.IsEmpty() ? failure.m_sMessage : failure.m_sContext + ": "_zs + failure.m_sMessage);
    }
    return text;
}

bool CollectHardwareSurvey(SHardwareSurvey& survey) {
    if (!capture_monitor_edids(survey.m_display)) LogSurveyError(ZString(), survey.m_display.m_sError, 0);
    if (!capture_display_settings(survey.m_display)) LogSurveyError(ZString(), survey.m_display.m_sError, 0);
    (void)capture_gpu_adapters(survey.m_gpus);
    for (uint32_t i = 0; i < survey.m_gpus.m_aAdapters.Size(); ++i) {
        const SGpuAdapterRecord& adapter = survey.m_gpus.m_aAdapters[i];
        if (adapter.m_bIsNvidia) (void)capture_nvidia_info(survey.m_gpus, adapter.m_nNvidiaIndex, i, survey.m_display.m_aDisplays);
        if (survey.m_gpus.m_aAdapters[i].m_bIsAmd)
            (void)capture_amd_info(survey.m_gpus, survey.m_gpus.m_aAdapters[i].m_nAmdIndex, i, survey.m_display.m_aDisplays);
    }

    // The query helper needs no component runtime here: there is nothing to start before it.
    SSystemSurvey& system = survey.m_system;
    (void)capture_core_count(system);
    (void)capture_cpu_info(system);
    (void)capture_chassis_info(system);
    (void)capture_drive_info(system);
    (void)capture_mobo_info(system);
    (void)capture_bios_info(system);
    (void)capture_vm_info(system);
    (void)capture_mem_info(system);
    (void)capture_network_info(system);
    (void)capture_os_info(system);
    (void)capture_pnp_devices(system);
    (void)capture_audio_devices(system);
    (void)capture_win_experience(system);
    (void)capture_audio_endpoint(system);
    return true;
}

void LogSurveyError(const ZString& context, const ZString& message, int32_t result) {
    std::lock_guard<std::mutex> guard(g_SurveyLock);
    if (g_hardwareSurveyErrors == nullptr) g_hardwareSurveyErrors = NewObject<TArray<SSurveyError>>();
    SSurveyError entry;
    entry.m_sContext = context;
    entry.m_sMessage = message;
    entry.m_nResult = result;
    g_hardwareSurveyErrors->PushBack(std::move(entry));
}

bool GetHardwareSurveyReport(ZDynamicObject& out) {
    if (!g_bSurveyFinished.load()) return false;
    std::lock_guard<std::mutex> guard(g_SurveyLock);
    if (g_hardwareSurveyReport == nullptr) return false;
    out = *g_hardwareSurveyReport;
    return true;
}

TArray<SSurveyError> GetHardwareSurveyErrors() {
    std::lock_guard<std::mutex> guard(g_SurveyLock);
    return g_hardwareSurveyErrors != nullptr ? *g_hardwareSurveyErrors : TArray<SSurveyError>();
}

void ClearHardwareSurveyErrors() {
    std::lock_guard<std::mutex> guard(g_SurveyLock);
    if (g_hardwareSurveyErrors != nullptr) g_hardwareSurveyErrors->Clear();
}

void SetHardwareSurveyRoot(const char* root) { g_sSurveyRoot = root != nullptr ? root : ""; }

const std::string& GetHardwareSurveyRoot() { return g_sSurveyRoot; }

// ---- the steps ------------------------------------------------------------------------------------

bool capture_core_count(SSystemSurvey& system) {
    system.m_nPhysicalCores = 0;
    system.m_nLogicalCores = 0;
    std::vector<platform::LogicalProcessor> processors(platform::kMaxLogicalProcessors);
    const std::string sys = g_sSurveyRoot.empty() ? std::string() : g_sSurveyRoot + "/sys";
    const int32_t count = platform::GetLogicalProcessors(processors.data(), platform::kMaxLogicalProcessors,
                                                         sys.empty() ? nullptr : sys.c_str());
    if (count <= 0) return false;
    // Per physical core: one core, and two logical processors when it runs two threads.
    std::vector<int32_t> perCore;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t core = processors[size_t(i)].m_nCoreIndex;
        if (core < 0) continue;
        if (size_t(core) >= perCore.size()) perCore.resize(size_t(core) + 1, 0);
        ++perCore[size_t(core)];
    }
    for (int32_t threads : perCore) {
        if (threads == 0) continue;
        system.m_nPhysicalCores += 1;
        system.m_nLogicalCores += threads > 1 ? 2 : 1;
    }
    return true;
}

bool capture_cpu_info(SSystemSurvey& system) {
    // The processor identification instruction: vendor text and brand text.
    const platform::CpuidRegisters leaf0 = platform::Cpuid(0);
    char vendor[13] = {};
    memcpy(vendor, &leaf0.ebx, 4);
    memcpy(vendor + 4, &leaf0.edx, 4);
    memcpy(vendor + 8, &leaf0.ecx, 4);
    system.m_sCpuVendor = Text(vendor);
    const uint32_t highest = platform::Cpuid(0x80000000).eax;
    char brand[64] = {};
    for (uint32_t leaf = 0x80000000; leaf <= highest && leaf <= 0x80000004; ++leaf) {
        if (leaf < 0x80000002) continue;
        const platform::CpuidRegisters r = platform::Cpuid(leaf);
        char* at = brand + (leaf - 0x80000002) * 16;
        memcpy(at, &r.eax, 4);
        memcpy(at + 4, &r.ebx, 4);
        memcpy(at + 8, &r.ecx, 4);
        memcpy(at + 12, &r.edx, 4);
    }
    system.m_sCpuBrand = Text(brand).Trim();

    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_Processor",
                         Names({"Architecture", "CurrentClockSpeed", "Manufacturer", "MaxClockSpeed", "Name", "ProcessorId"})))
        return Fail(system, "capture_cpu_info", query);
    uint16_t architecture = 0;
    if (query.GetUInt16("Architecture"_zs, architecture)) system.m_sCpuArchitecture = Text(NameOf(kArchitectures, architecture));
    uint32_t speed = 0;
    if (query.GetUInt32("CurrentClockSpeed"_zs, speed)) {
        if (speed >= 0x80000000u) {
            system.m_sError = "Error, cpu_current_speed overflow!"_zs;
            system.m_nResult = 0;
            LogSurveyError("capture_cpu_info"_zs, system.m_sError, 0);
        } else {
            system.m_nCpuClockSpeed = int32_t(speed);
        }
    }
    if (query.GetUInt32("MaxClockSpeed"_zs, speed)) {
        if (speed >= 0x80000000u) {
            system.m_sError = "Error, cpu_max_speed overflow!"_zs;
            system.m_nResult = 0;
            LogSurveyError("capture_cpu_info"_zs, system.m_sError, 0);
        } else {
            system.m_nCpuMaxClockSpeed = int32_t(speed);
        }
    }
    StoreString(query, "Manufacturer", system.m_sCpuManufacturer);
    StoreString(query, "Name", system.m_sCpuName);
    StoreString(query, "ProcessorId", system.m_sCpuId);
    return true;
}

bool capture_chassis_info(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_SystemEnclosure", Names({"ChassisTypes"})))
        return Fail(system, "capture_chassis_info", query);
    uint16_t type = 0;
    if (query.GetChassisType(type)) {
        if (type == 3) system.m_sChassisFormFactor = "Desktop"_zs;
        else if (type >= 8 && type <= 11) system.m_sChassisFormFactor = "Laptop"_zs;
    }
    return true;
}

bool capture_drive_info(SSystemSurvey& system) {
    // The drive of the current folder: the file system it lies on, named by its mount point.
    errno = 0;
    const std::string folder = platform::GetCurrentFolder();
    if (folder.empty()) return Fail(system, "capture_drive_info", "GetCurrentDirectoryFailed!"_zs, errno, false);
    if (folder[0] != '/')
        return Fail(system, "capture_drive_info", "Drive path in unexpected format! "_zs + Text(folder), 0, true);
    const ZString drive = Text(platform::FindMountPoint(folder, g_sSurveyRoot));

    {
        ZWmiQuery query;
        if (!query.Connect(0) ||
            !query.RunQuery("SELECT Size,FreeSpace FROM Win32_LogicalDisk WHERE DeviceID="_zs + Quoted(drive),
                            Names({"Size", "FreeSpace"})))
            return Fail(system, "capture_drive_info", query);
        ZString text;
        double gib = 0.0;
        if (query.GetString(0, "Size"_zs, text, true) && ParseGiB(text, gib)) system.m_fDriveSizeGiB = gib;
        if (query.GetString(0, "FreeSpace"_zs, text, true) && ParseGiB(text, gib)) system.m_fDriveFreeGiB = gib;
    }
    ZString partition;
    {
        ZWmiQuery query;
        if (!query.Connect(0) ||
            !query.RunQuery("ASSOCIATORS OF {Win32_LogicalDisk.DeviceID="_zs + Quoted(drive) +
                                "} WHERE ResultClass=Win32_DiskPartition",
                            Names({"DeviceID"})))
            return Fail(system, "capture_drive_info", query);
        (void)query.GetString(0, "DeviceID"_zs, partition);
    }
    ZString serial;
    {
        ZWmiQuery query;
        if (!query.Connect(0) ||
            !query.RunQuery("ASSOCIATORS OF {Win32_DiskPartition.DeviceID="_zs + Quoted(partition) +
                                "} WHERE ResultClass=Win32_DiskDrive",
                            Names({"SerialNumber", "MediaType", "Model", "PNPDeviceID"})))
            return Fail(system, "capture_drive_info", query);
        StoreString(query, "Model", system.m_sDriveModel);
        ZString pnp;
        if (query.GetString(0, "PNPDeviceID"_zs, pnp)) system.m_sDrivePnpId = pnp.ReplaceChar('\\', '#');
        StoreString(query, "MediaType", system.m_sDriveMediaType);
        (void)query.GetString(0, "SerialNumber"_zs, serial);
    }
    {
        ZWmiQuery query;
        if (!query.Connect(1) ||
            !query.RunQuery("SELECT * FROM MSFT_PhysicalDisk WHERE SerialNumber = "_zs + Quoted(serial),
                            Names({"MediaType"})))
            return Fail(system, "capture_drive_info", query);
        uint16_t media = 0;
        if (query.GetUInt16("MediaType"_zs, media)) system.m_sDriveType = Text(NameOf(kDriveTypes, media));
    }
    return true;
}

bool capture_mobo_info(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_BaseBoard", Names({"Manufacturer", "Product"})))
        return Fail(system, "capture_mobo_info", query);
    StoreString(query, "Manufacturer", system.m_sBoardManufacturer);
    StoreString(query, "Product", system.m_sBoardProduct);
    return true;
}

bool capture_bios_info(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_BIOS", Names({"Manufacturer", "Name", "CurrentLanguage"})))
        return Fail(system, "capture_bios_info", query);
    StoreString(query, "Manufacturer", system.m_sBiosManufacturer);
    StoreString(query, "Name", system.m_sBiosName);
    StoreString(query, "CurrentLanguage", system.m_sBiosLanguage);
    return true;
}

bool capture_vm_info(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_ComputerSystem", Names({"Manufacturer", "Model"})))
        return Fail(system, "capture_vm_info", query);
    StoreString(query, "Manufacturer", system.m_sSystemManufacturer);
    StoreString(query, "Model", system.m_sSystemModel);
    return true;
}

bool capture_mem_info(SSystemSurvey& system) {
    platform::SMemoryStatus status;
    if (platform::ReadMemoryStatus(&status, g_sSurveyRoot)) {
        const uint64_t available = status.m_nAvailableBytes <= status.m_nTotalBytes ? status.m_nAvailableBytes
                                                                                     : status.m_nTotalBytes;
        system.m_fMemoryTotalMiB = double(status.m_nTotalBytes >> 20);
        system.m_fMemoryAvailableMiB = double(available >> 20);
        system.m_fMemoryUsedMiB = double((status.m_nTotalBytes - available) >> 20);
    }

    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_PhysicalMemory", Names({"ConfiguredClockSpeed", "PartNumber", "Capacity"})))
        return Fail(system, "capture_mem_info", query);
    uint32_t speed = 0;
    if (query.GetUInt32("ConfiguredClockSpeed"_zs, speed)) {
        if (speed < 0x80000000u) {
            system.m_nMemoryClockSpeed = int32_t(speed);
        } else {
            system.m_sError = "mem_speed value overflow!"_zs;
            LogSurveyError("capture_mem_info"_zs, system.m_sError, 0);
        }
    }
    StoreString(query, "PartNumber", system.m_sMemoryPartNumber);
    system.m_nMemorySticks = int32_t(query.GetRowCount());

    bool same = true;
    uint64_t previous = 0;
    for (uint32_t row = 0; row < query.GetRowCount(); ++row) {
        ZString capacity;
        if (!query.GetString(row, "Capacity"_zs, capacity, true)) return true; // unknown: leave the flag
        if (capacity.IsEmpty()) continue;
        uint64_t value = 0;
        for (uint32_t i = 0; i < capacity.Length(); ++i) {
            const char c = capacity.CStr()[i];
            if (c < '0' || c > '9') break;
            value = value * 10 + uint64_t(c - '0');
        }
        if (row > 0 && value != previous) same = false;
        previous = value;
    }
    system.m_bMemorySticksSameSize = same;
    return true;
}

bool capture_network_info(SSystemSurvey& system) {
    TArray<ZString> enabled;
    {
        ZWmiQuery query;
        if (!ConnectAndQuery(query, 0, "Win32_NetworkAdapterConfiguration", Names({"IPEnabled", "SettingID"})))
            return Fail(system, "capture_network_info", query);
        for (uint32_t row = 0; row < query.GetRowCount(); ++row) {
            bool on = false;
            if (!query.GetIPEnabled(row, on) || !on) continue;
            ZString id;
            (void)query.GetString(row, "SettingID"_zs, id);
            enabled.PushBack(id);
        }
    }

    std::vector<platform::SNetworkAdapter> adapters;
    int32_t error = 0;
    if (!platform::ListNetworkAdapters(&adapters, &error, g_sSurveyRoot))
        return Fail(system, "capture_network_info", "Listing the network adapters failed"_zs, error, false);

    system.m_bMultipleNetworkAdapters = enabled.Size() > 1;
    if (enabled.IsEmpty()) return true;
    // The type of the first IP-enabled adapter.
    for (const platform::SNetworkAdapter& adapter : adapters) {
        if (Text(adapter.m_sName).CompareNoCase(enabled[0]) == 0) {
            system.m_sNetworkAdapterType = Text(NameOf(kInterfaceTypes, adapter.m_nInterfaceType));
            break;
        }
    }
    return true;
}

bool capture_os_info(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_OperatingSystem",
                         Names({"Version", "OSArchitecture", "Manufacturer", "OSLanguage", "OperatingSystemSKU", "Locale",
                                "Caption", "CountryCode", "CurrentTimeZone", "BuildNumber"})))
        return Fail(system, "capture_os_info", query);
    StoreString(query, "Version", system.m_sOsVersion);
    StoreString(query, "OSArchitecture", system.m_sOsArchitecture);
    StoreString(query, "Manufacturer", system.m_sOsManufacturer);
    uint32_t number = 0;
    if (query.GetUInt32("OSLanguage"_zs, number)) system.m_nOsLanguage = int32_t(number);
    if (query.GetUInt32("OperatingSystemSKU"_zs, number)) system.m_sOsSku = Text(NameOf(kOperatingSystemSkus, number));
    StoreString(query, "Locale", system.m_sOsLocale);
    StoreString(query, "Caption", system.m_sOsCaption);
    StoreString(query, "CountryCode", system.m_sOsCountryCode);
    int16_t zone = 0;
    if (query.GetCurrentTimeZone(zone)) system.m_nTimeZoneMinutes = zone;
    StoreString(query, "BuildNumber", system.m_sOsBuildNumber);
    return true;
}

bool capture_pnp_devices(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_PnPEntity", Names({"Manufacturer", "Name", "DeviceID"})))
        return Fail(system, "capture_pnp_devices", query);
    for (uint32_t row = 0; row < query.GetRowCount(); ++row) {
        SSurveyDevice device;
        (void)query.GetString(row, "Manufacturer"_zs, device.m_sManufacturer);
        (void)query.GetString(row, "Name"_zs, device.m_sName);
        (void)query.GetString(row, "DeviceID"_zs, device.m_sDeviceId);
        system.m_aPnpDevices.PushBack(std::move(device));
    }
    return true;
}

bool capture_audio_devices(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_SoundDevice", Names({"Manufacturer", "ProductName", "PNPDeviceID"})))
        return Fail(system, "capture_audio_devices", query);
    for (uint32_t row = 0; row < query.GetRowCount(); ++row) {
        SSurveyDevice device;
        (void)query.GetString(row, "Manufacturer"_zs, device.m_sManufacturer);
        (void)query.GetString(row, "ProductName"_zs, device.m_sName);
        ZString id;
        if (query.GetString(row, "PNPDeviceID"_zs, id)) device.m_sDeviceId = id.ReplaceChar('\\', '#');
        system.m_aSoundDevices.PushBack(std::move(device));
    }
    return true;
}

bool capture_win_experience(SSystemSurvey& system) {
    ZWmiQuery query;
    if (!ConnectAndQuery(query, 0, "Win32_WinSAT",
                         Names({"CPUScore", "D3DScore", "DiskScore", "GraphicsScore", "MemoryScore", "WinSPRLevel",
                                "WinSATAssessmentState"})))
        return Fail(system, "capture_win_experience", query);
    uint32_t state = 0;
    if (!query.GetUInt32("WinSATAssessmentState"_zs, state) || state != 1) return true;
    float score = 0.0f;
    if (query.GetFloat("CPUScore"_zs, score)) system.m_fWinSatCpu = score;
    if (query.GetFloat("D3DScore"_zs, score)) system.m_fWinSatD3D = score;
    if (query.GetFloat("DiskScore"_zs, score)) system.m_fWinSatDisk = score;
    if (query.GetFloat("GraphicsScore"_zs, score)) system.m_fWinSatGraphics = score;
    if (query.GetFloat("MemoryScore"_zs, score)) system.m_fWinSatMemory = score;
    if (query.GetFloat("WinSPRLevel"_zs, score)) system.m_fWinSatLevel = score;
    return true;
}

bool capture_audio_endpoint(SSystemSurvey& system) {
    platform::SAudioDevice device;
    if (!platform::GetDefaultAudioDevice(&device, g_sSurveyRoot)) return false;
    if (!device.m_sName.empty()) system.m_sAudioDefaultDevice = Text(device.m_sName);
    if (device.m_nFormFactor >= 0) system.m_sAudioDefaultFormFactor = Text(NameOf(kFormFactors, uint32_t(device.m_nFormFactor)));
    return true;
}
