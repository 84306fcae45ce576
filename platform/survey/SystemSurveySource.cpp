#include "platform/survey/SystemSurveySource.h"

#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/input/InputBackEnd.h"
#include "platform/net/Socket.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Locale.h"
#include "platform/os/Processor.h"
#include "platform/survey/HardwareFacts.h"
#include "platform/survey/PciNames.h"
#include "platform/survey/SurveyFiles.h"

namespace platform {

namespace {

bool Is(const std::string& name, const char* className) { return strcasecmp(name.c_str(), className) == 0; }

const char* const kGeneralClasses[] = {
    "Win32_BIOS",           "Win32_BaseBoard",     "Win32_ComputerSystem",
    "Win32_SystemEnclosure", "Win32_Processor",     "Win32_PhysicalMemory",
    "Win32_NetworkAdapterConfiguration",           "Win32_OperatingSystem",
    "Win32_PnPEntity",      "Win32_SoundDevice",   "Win32_WinSAT",
    "Win32_LogicalDisk",    "Win32_DiskPartition", "Win32_DiskDrive",
};

bool IsKnownClass(ESurveyNamespace space, const std::string& name) {
    if (space == ESurveyNamespace::Cimv2) {
        for (const char* known : kGeneralClasses)
            if (Is(name, known)) return true;
        return false;
    }
    if (space == ESurveyNamespace::Storage) return Is(name, "MSFT_PhysicalDisk");
    return false;
}

void SetText(SSurveyObject& object, const char* name, const std::string& text) {
    if (!text.empty()) object.Set(name, SSurveyValue::Text(text));
}

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
uint32_t DoubleWord(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

// String number `index` (from 1) of an SMBIOS structure, after its formatted area.
std::string SmbiosString(const std::vector<uint8_t>& bytes, size_t formattedLength, uint8_t index) {
    if (index == 0) return std::string();
    size_t at = formattedLength;
    for (uint8_t i = 1; at < bytes.size(); ++i) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        if (i == index) return TrimSurveyText(std::string(bytes.begin() + long(at), bytes.begin() + long(end)));
        if (end == at) break; // the double zero that ends the strings
        at = end + 1;
    }
    return std::string();
}

std::string MachineName() {
    struct utsname name;
    if (uname(&name) != 0) return std::string();
    return name.machine;
}

} // namespace

SystemSurveySource::SystemSurveySource(std::string root) : m_sRoot(std::move(root)) {}

std::string SystemSurveySource::Path(const char* path) const { return SurveyPath(m_sRoot, path); }

std::string SystemSurveySource::DmiText(const char* name) const {
    return ReadSurveyLine(Path("/sys/class/dmi/id/") + name);
}

int32_t SystemSurveySource::Connect(ESurveyNamespace space) {
    switch (space) {
    case ESurveyNamespace::Cimv2:
    case ESurveyNamespace::Storage:
    case ESurveyNamespace::Wmi: return 0;
    }
    return kSurveyErrorInvalidNamespace;
}

int32_t SystemSurveySource::EnumerateClass(ESurveyNamespace space, const std::string& name,
                                           const SWqlCondition* condition, std::vector<SSurveyObject>* out) {
    out->clear();
    if (!IsKnownClass(space, name)) return kSurveyErrorInvalidClass;
    if (Is(name, "Win32_BIOS")) Bios(out);
    else if (Is(name, "Win32_BaseBoard")) BaseBoard(out);
    else if (Is(name, "Win32_ComputerSystem")) ComputerSystem(out);
    else if (Is(name, "Win32_SystemEnclosure")) SystemEnclosure(out);
    else if (Is(name, "Win32_Processor")) Processors(out);
    else if (Is(name, "Win32_PhysicalMemory")) PhysicalMemory(out);
    else if (Is(name, "Win32_NetworkAdapterConfiguration")) NetworkAdapterConfigurations(out);
    else if (Is(name, "Win32_OperatingSystem")) OperatingSystem(out);
    else if (Is(name, "Win32_PnPEntity")) PnpEntities(out);
    else if (Is(name, "Win32_SoundDevice")) SoundDevices(out);
    else if (Is(name, "Win32_LogicalDisk")) LogicalDisks(condition, out);
    else if (Is(name, "Win32_DiskDrive")) DiskDrives(out);
    else if (Is(name, "MSFT_PhysicalDisk")) PhysicalDisks(out);
    // Win32_WinSAT and Win32_DiskPartition on their own: no objects.
    for (SSurveyObject& object : *out) object.m_sClass = name;
    return 0;
}

int32_t SystemSurveySource::EnumerateAssociators(ESurveyNamespace space, const std::string& sourceClass,
                                                 const std::string& sourceKey, const std::string& sourceValue,
                                                 const std::string& resultClass, std::vector<SSurveyObject>* out) {
    out->clear();
    if (!IsKnownClass(space, sourceClass) || !IsKnownClass(space, resultClass)) return kSurveyErrorInvalidClass;
    if (Is(sourceClass, "Win32_LogicalDisk") && Is(sourceKey, "DeviceID") && Is(resultClass, "Win32_DiskPartition")) {
        const std::string partition = PartitionOfPath(sourceValue);
        if (!partition.empty()) {
            SSurveyObject object;
            object.m_sClass = resultClass;
            object.Set("DeviceID", SSurveyValue::Text(partition));
            out->push_back(std::move(object));
        }
    } else if (Is(sourceClass, "Win32_DiskPartition") && Is(sourceKey, "DeviceID") &&
               Is(resultClass, "Win32_DiskDrive")) {
        const std::string disk = DiskOfPartition(sourceValue, 0);
        SSurveyObject object;
        if (!disk.empty() && MakeDiskDrive(disk, &object)) {
            object.m_sClass = resultClass;
            out->push_back(std::move(object));
        }
    }
    return 0;
}

// ---- firmware tables ---------------------------------------------------------------------------

void SystemSurveySource::Bios(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    SetText(object, "Manufacturer", DmiText("bios_vendor"));
    SetText(object, "Name", DmiText("bios_version"));
    SetText(object, "Version", DmiText("bios_version"));
    SetText(object, "ReleaseDate", DmiText("bios_date"));
    out->push_back(std::move(object));
}

void SystemSurveySource::BaseBoard(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    SetText(object, "Manufacturer", DmiText("board_vendor"));
    SetText(object, "Product", DmiText("board_name"));
    out->push_back(std::move(object));
}

void SystemSurveySource::ComputerSystem(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    SetText(object, "Manufacturer", DmiText("sys_vendor"));
    SetText(object, "Model", DmiText("product_name"));
    out->push_back(std::move(object));
}

void SystemSurveySource::SystemEnclosure(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    uint64_t type = 0;
    if (ReadSurveyNumber(Path("/sys/class/dmi/id/chassis_type"), &type))
        object.Set("ChassisTypes", SSurveyValue::UInt16Array({uint16_t(type)}));
    out->push_back(std::move(object));
}

void SystemSurveySource::PhysicalMemory(std::vector<SSurveyObject>* out) const {
    const std::string folder = Path("/sys/firmware/dmi/entries");
    for (const std::string& entry : ListSurveyFolder(folder)) {
        if (entry.compare(0, 3, "17-") != 0) continue; // memory devices
        std::vector<uint8_t> bytes;
        if (!ReadSurveyFileBytes(folder + "/" + entry + "/raw", &bytes, 65536) || bytes.size() < 0x1B) continue;
        const size_t length = bytes[1];
        if (bytes[0] != 17 || length < 0x1B || length > bytes.size()) continue;
        const uint16_t size = Word(bytes, 0x0C);
        if (size == 0) continue; // an empty slot
        SSurveyObject object;
        if (size != 0xFFFF) {
            uint64_t capacity;
            if (size == 0x7FFF && length >= 0x20) capacity = uint64_t(DoubleWord(bytes, 0x1C) & 0x7FFFFFFF) << 20;
            else if (size & 0x8000) capacity = uint64_t(size & 0x7FFF) << 10;
            else capacity = uint64_t(size) << 20;
            object.Set("Capacity", SSurveyValue::UInt64(capacity));
        }
        if (length >= 0x22) object.Set("ConfiguredClockSpeed", SSurveyValue::UInt32(Word(bytes, 0x20)));
        if (length >= 0x17) object.Set("Speed", SSurveyValue::UInt32(Word(bytes, 0x15)));
        SetText(object, "PartNumber", SmbiosString(bytes, length, bytes[0x1A]));
        out->push_back(std::move(object));
    }
}

// ---- processor -----------------------------------------------------------------------------------

void SystemSurveySource::Processors(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    std::string cpuinfo;
    (void)ReadSurveyFile(Path("/proc/cpuinfo"), &cpuinfo);
    std::string value;
    if (FindSurveyKeyValue(cpuinfo, "vendor_id", ':', &value)) SetText(object, "Manufacturer", value);
    if (FindSurveyKeyValue(cpuinfo, "model name", ':', &value)) SetText(object, "Name", value);
    if (FindSurveyKeyValue(cpuinfo, "cpu MHz", ':', &value)) {
        char* end = nullptr;
        const double mhz = strtod(value.c_str(), &end);
        if (end != value.c_str() && mhz >= 0 && mhz < 4294967296.0)
            object.Set("CurrentClockSpeed", SSurveyValue::UInt32(uint32_t(std::lround(mhz))));
    }
    uint64_t maxKhz = 0;
    uint32_t nominal = 0;
    if (ReadSurveyNumber(Path("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), &maxKhz) && maxKhz > 0) {
        object.Set("MaxClockSpeed", SSurveyValue::UInt32(uint32_t(maxKhz / 1000)));
    } else {
        const std::string sys = Path("/sys");
        const std::string info = Path("/proc/cpuinfo");
        if (GetNominalProcessorFrequencyMHz(nominal, m_sRoot.empty() ? nullptr : sys.c_str(),
                                            m_sRoot.empty() ? nullptr : info.c_str()))
            object.Set("MaxClockSpeed", SSurveyValue::UInt32(nominal));
    }

    const std::string machine = MachineName();
    int32_t architecture = -1;
    if (machine == "x86_64") architecture = 9;
    else if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0) architecture = 0;
    else if (machine == "aarch64" || machine == "arm64") architecture = 12;
    else if (machine.compare(0, 3, "arm") == 0) architecture = 5;
    else if (machine.compare(0, 3, "ppc") == 0) architecture = 3;
    else if (machine.compare(0, 4, "mips") == 0) architecture = 1;
    if (architecture >= 0) object.Set("Architecture", SSurveyValue::UInt16(uint16_t(architecture)));
    if (architecture == 9 || architecture == 0) {
        // The processor's signature and feature flags, as the identification instruction gives them.
        const CpuidRegisters leaf1 = Cpuid(1);
        char id[24];
        snprintf(id, sizeof id, "%08X%08X", leaf1.edx, leaf1.eax);
        object.Set("ProcessorId", SSurveyValue::Text(id));
    }

    // One object per physical package.
    int32_t packages = 1;
    std::vector<LogicalProcessor> processors(kMaxLogicalProcessors);
    const std::string sys = Path("/sys");
    const int32_t count =
        GetLogicalProcessors(processors.data(), kMaxLogicalProcessors, m_sRoot.empty() ? nullptr : sys.c_str());
    if (count > 0) {
        std::set<int32_t> distinct;
        for (int32_t i = 0; i < count; ++i) distinct.insert(processors[size_t(i)].m_nPackage);
        packages = int32_t(distinct.size());
    }
    for (int32_t i = 0; i < packages; ++i) out->push_back(object);
}

// ---- network -------------------------------------------------------------------------------------

void SystemSurveySource::NetworkAdapterConfigurations(std::vector<SSurveyObject>* out) const {
    std::vector<SNetworkAdapter> adapters;
    int32_t error = 0;
    if (!ListNetworkAdapters(&adapters, &error, m_sRoot)) return;
    std::vector<SNetInterfaceAddress> addresses;
    (void)GetInterfaceAddresses(&addresses);
    for (const SNetworkAdapter& adapter : adapters) {
        if (adapter.m_nInterfaceType == kInterfaceTypeLoopback) continue;
        uint64_t flags = 0;
        const bool up = ReadSurveyNumber(Path("/sys/class/net/") + adapter.m_sName + "/flags", &flags) && (flags & 1) != 0;
        bool addressed = false;
        for (const SNetInterfaceAddress& address : addresses)
            if (address.m_sInterfaceName == adapter.m_sName && !address.m_bLoopback) addressed = true;
        SSurveyObject object;
        object.Set("IPEnabled", SSurveyValue::Boolean(up && addressed));
        object.Set("SettingID", SSurveyValue::Text(adapter.m_sName));
        object.Set("InterfaceIndex", SSurveyValue::UInt32(adapter.m_nIndex));
        out->push_back(std::move(object));
    }
}

// ---- operating system ----------------------------------------------------------------------------

void SystemSurveySource::OperatingSystem(std::vector<SSurveyObject>* out) const {
    SSurveyObject object;
    std::string release;
    if (!ReadSurveyFile(Path("/etc/os-release"), &release)) (void)ReadSurveyFile(Path("/usr/lib/os-release"), &release);
    std::string value;
    if (FindSurveyKeyValue(release, "PRETTY_NAME", '=', &value)) SetText(object, "Caption", value);
    if (FindSurveyKeyValue(release, "NAME", '=', &value)) SetText(object, "Manufacturer", value);

    struct utsname name;
    if (uname(&name) == 0) {
        SetText(object, "Version", name.release);
        SetText(object, "BuildNumber", name.version);
        const std::string machine = name.machine;
        SetText(object, "OSArchitecture", machine.find("64") != std::string::npos ? "64-bit" : "32-bit");
    }

    // The locale of the environment, as a language tag.
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* text = getenv(variable);
        if (text != nullptr && text[0] != '\0') {
            locale = text;
            break;
        }
    }
    std::string tag;
    if (locale != nullptr && LocaleNameToLanguageTag(locale, &tag)) SetText(object, "Locale", tag);

    // Minutes east of UTC now, daylight saving included.
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr)
        object.Set("CurrentTimeZone", SSurveyValue::SInt16(int16_t(local.tm_gmtoff / 60)));
    out->push_back(std::move(object));
}

// ---- devices -------------------------------------------------------------------------------------

std::string SystemSurveySource::PciDeviceId(const std::string& folder) const {
    uint64_t vendor = 0, device = 0, subVendor = 0, subDevice = 0, revision = 0;
    if (!ReadSurveyNumber(folder + "/vendor", &vendor) || !ReadSurveyNumber(folder + "/device", &device))
        return std::string();
    (void)ReadSurveyNumber(folder + "/subsystem_vendor", &subVendor);
    (void)ReadSurveyNumber(folder + "/subsystem_device", &subDevice);
    (void)ReadSurveyNumber(folder + "/revision", &revision);
    std::string address = LastPathComponent(ReadSurveyLink(folder));
    if (address.empty()) address = LastPathComponent(folder);
    char id[128];
    snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\%s", unsigned(vendor & 0xFFFF),
             unsigned(device & 0xFFFF), unsigned(subDevice & 0xFFFF), unsigned(subVendor & 0xFFFF),
             unsigned(revision & 0xFF), address.c_str());
    return id;
}

void SystemSurveySource::PnpEntities(std::vector<SSurveyObject>* out) const {
    PciNameTable names;
    (void)names.Load(m_sRoot);
    const std::string folder = Path("/sys/bus/pci/devices");
    for (const std::string& entry : ListSurveyFolder(folder)) {
        const std::string device = folder + "/" + entry;
        uint64_t vendor = 0, id = 0;
        if (!ReadSurveyNumber(device + "/vendor", &vendor) || !ReadSurveyNumber(device + "/device", &id)) continue;
        SSurveyObject object;
        SetText(object, "Manufacturer", names.GetVendorName(uint16_t(vendor)));
        SetText(object, "Name", names.GetDeviceName(uint16_t(vendor), uint16_t(id)));
        object.Set("DeviceID", SSurveyValue::Text(PciDeviceId(device)));
        out->push_back(std::move(object));
    }
    GamePadEntities(out);
}

void SystemSurveySource::GamePadEntities(std::vector<SSurveyObject>* out) const {
    // The pads the input layer lists, as human-interface devices; those it reads in the standard
    // layout carry "IG_" in their id, as the input devices look for.
    std::vector<SInputDeviceInstance> devices;
    if (!GetInputBackEnd()->EnumerateDevices(devices)) return;
    for (const SInputDeviceInstance& device : devices) {
        uint16_t vendor = 0, product = 0;
        if (!GetInputProductIds(device.m_ProductGuid, vendor, product)) continue;
        const SInputGuid& instance = device.m_InstanceGuid;
        char id[128];
        snprintf(id, sizeof id, "HID\\VID_%04X&PID_%04X%s\\%08X%04X%04X", unsigned(vendor), unsigned(product),
                 device.m_bStandardPad ? "&IG_00" : "", unsigned(instance.m_nData1), unsigned(instance.m_nData2),
                 unsigned(instance.m_nData3));
        SSurveyObject object;
        SetText(object, "Name", device.m_szProductName);
        object.Set("DeviceID", SSurveyValue::Text(id));
        out->push_back(std::move(object));
    }
}

void SystemSurveySource::SoundDevices(std::vector<SSurveyObject>* out) const {
    std::string cards;
    if (!ReadSurveyFile(Path("/proc/asound/cards"), &cards)) return;
    PciNameTable names;
    bool namesLoaded = false;
    ForEachSurveyLine(cards, [&](const std::string& text) {
        const std::string line = TrimSurveyText(text);
        // "0 [PCH            ]: HDA-Intel - HDA Intel PCH"
        if (line.empty() || line[0] < '0' || line[0] > '9' || line.find('[') == std::string::npos) return true;
        const int card = atoi(line.c_str());
        SSurveyObject object;
        const size_t dash = line.find(" - ");
        if (dash != std::string::npos) SetText(object, "ProductName", TrimSurveyText(line.substr(dash + 3)));
        const std::string device = Path("/sys/class/sound/card") + std::to_string(card) + "/device";
        std::string id = PciDeviceId(device);
        uint64_t vendor = 0;
        if (!id.empty() && ReadSurveyNumber(device + "/vendor", &vendor)) {
            if (!namesLoaded) {
                (void)names.Load(m_sRoot);
                namesLoaded = true;
            }
            SetText(object, "Manufacturer", names.GetVendorName(uint16_t(vendor)));
        }
        if (id.empty()) id = LastPathComponent(ReadSurveyLink(device));
        SetText(object, "PNPDeviceID", id);
        out->push_back(std::move(object));
        return true;
    });
}

// ---- disks ---------------------------------------------------------------------------------------

void SystemSurveySource::LogicalDisks(const SWqlCondition* condition, std::vector<SSurveyObject>* out) const {
    std::vector<std::string> mountPoints;
    if (condition != nullptr && Is(condition->m_sProperty, "DeviceID")) {
        mountPoints.push_back(condition->m_sValue);
    } else {
        std::string mounts;
        (void)ReadSurveyFile(Path("/proc/self/mounts"), &mounts);
        ForEachSurveyLine(mounts, [&](const std::string& line) {
            const size_t first = line.find(' ');
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            if (second != std::string::npos && line.compare(0, 5, "/dev/") == 0)
                mountPoints.push_back(line.substr(first + 1, second - first - 1));
            return true;
        });
    }
    for (const std::string& mountPoint : mountPoints) {
        struct statvfs info;
        if (mountPoint.empty() || statvfs(mountPoint.c_str(), &info) != 0) continue;
        SSurveyObject object;
        object.Set("DeviceID", SSurveyValue::Text(mountPoint));
        object.Set("Size", SSurveyValue::UInt64(uint64_t(info.f_blocks) * info.f_frsize));
        object.Set("FreeSpace", SSurveyValue::UInt64(uint64_t(info.f_bavail) * info.f_frsize));
        out->push_back(std::move(object));
    }
}

std::string SystemSurveySource::PartitionOfPath(const std::string& path) const {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::string();
    // Virtual file systems (major 0) have no block device.
    if (major(info.st_dev) == 0) return std::string();
    const std::string link = Path("/sys/dev/block/") + std::to_string(major(info.st_dev)) + ":" +
                             std::to_string(minor(info.st_dev));
    return LastPathComponent(ReadSurveyLink(link));
}

std::string SystemSurveySource::DiskOfPartition(const std::string& partition, int32_t depth) const {
    if (partition.empty() || partition.find('/') != std::string::npos || partition == "." || partition == "..")
        return std::string();
    const std::string folder = Path("/sys/class/block/") + partition;
    if (PathExists((folder + "/partition").c_str())) {
        // ".../block/sda/sda1": the disk is the folder above the partition.
        const std::string target = ReadSurveyLink(folder);
        const size_t slash = target.rfind('/');
        return slash == std::string::npos ? std::string() : LastPathComponent(target.substr(0, slash));
    }
    const std::vector<std::string> slaves = ListSurveyFolder(folder + "/slaves");
    if (!slaves.empty() && depth < 4) return DiskOfPartition(slaves.front(), depth + 1);
    return PathExists((Path("/sys/block/") + partition).c_str()) ? partition : std::string();
}

std::string SystemSurveySource::DiskSerialNumber(const std::string& disk) const {
    const std::string folder = Path("/sys/block/") + disk;
    std::string serial = ReadSurveyLine(folder + "/device/serial");
    if (serial.empty()) {
        // The device manager's record of the disk ("E:ID_SERIAL_SHORT=...").
        const std::string numbers = ReadSurveyLine(folder + "/dev");
        std::string record;
        if (!numbers.empty() && ReadSurveyFile(Path("/run/udev/data/b") + numbers, &record))
            (void)FindSurveyKeyValue(record, "E:ID_SERIAL_SHORT", '=', &serial);
    }
    if (serial.empty()) serial = ReadSurveyLine(folder + "/device/wwid");
    return serial.empty() ? disk : serial;
}

bool SystemSurveySource::MakeDiskDrive(const std::string& disk, SSurveyObject* out) const {
    const std::string folder = Path("/sys/block/") + disk;
    if (!PathExists(folder.c_str())) return false;
    SSurveyObject object;
    object.Set("DeviceID", SSurveyValue::Text("/dev/" + disk));
    SetText(object, "Model", ReadSurveyLine(folder + "/device/model"));
    object.Set("SerialNumber", SSurveyValue::Text(DiskSerialNumber(disk)));
    object.Set("MediaType", SSurveyValue::Text(ReadSurveyLine(folder + "/removable") == "1" ? "Removable Media"
                                                                                            : "Fixed hard disk media"));
    std::string device = ReadSurveyLink(folder);
    while (device.compare(0, 3, "../") == 0) device.erase(0, 3);
    SetText(object, "PNPDeviceID", device);
    *out = std::move(object);
    return true;
}

void SystemSurveySource::DiskDrives(std::vector<SSurveyObject>* out) const {
    for (const std::string& disk : ListSurveyFolder(Path("/sys/block"))) {
        if (!PathExists((Path("/sys/block/") + disk + "/device").c_str())) continue; // virtual devices
        SSurveyObject object;
        if (MakeDiskDrive(disk, &object)) out->push_back(std::move(object));
    }
}

void SystemSurveySource::PhysicalDisks(std::vector<SSurveyObject>* out) const {
    for (const std::string& disk : ListSurveyFolder(Path("/sys/block"))) {
        const std::string folder = Path("/sys/block/") + disk;
        if (!PathExists((folder + "/device").c_str())) continue;
        SSurveyObject object;
        object.Set("DeviceId", SSurveyValue::Text(disk));
        SetText(object, "FriendlyName", ReadSurveyLine(folder + "/device/model"));
        object.Set("SerialNumber", SSurveyValue::Text(DiskSerialNumber(disk)));
        const std::string rotational = ReadSurveyLine(folder + "/queue/rotational");
        // 3 a spinning disk, 4 a solid-state one, 0 unknown.
        object.Set("MediaType", SSurveyValue::UInt16(rotational == "1" ? 3 : rotational == "0" ? 4 : 0));
        out->push_back(std::move(object));
    }
}

} // namespace platform
