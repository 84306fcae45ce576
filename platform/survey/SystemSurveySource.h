#pragma once
// The machine's survey source. Classes it answers, with the properties it can know:
//
//  general namespace
//   Win32_BIOS                    Manufacturer, Name (the firmware's version)            DMI
//   Win32_BaseBoard               Manufacturer, Product                                  DMI
//   Win32_ComputerSystem          Manufacturer, Model                                    DMI
//   Win32_SystemEnclosure         ChassisTypes                                           DMI
//   Win32_Processor               Architecture, CurrentClockSpeed, MaxClockSpeed,        cpuinfo, cpufreq,
//                                 Manufacturer, Name, ProcessorId (one per package)      CPUID
//   Win32_PhysicalMemory          Capacity, ConfiguredClockSpeed, PartNumber             SMBIOS entries
//                                 (readable only with the rights to the firmware tables; none otherwise)
//   Win32_NetworkAdapterConfiguration  IPEnabled, SettingID (the interface name)         interfaces
//   Win32_OperatingSystem         Caption, Manufacturer, Version, BuildNumber,           os-release, uname,
//                                 OSArchitecture, Locale, CurrentTimeZone                locale, time zone
//   Win32_PnPEntity               Manufacturer, Name, DeviceID (PCI devices)             /sys/bus/pci
//                                 Name, DeviceID (game pads; "IG_" for standard pads)    the input layer
//   Win32_SoundDevice             Manufacturer, ProductName, PNPDeviceID                 /proc/asound
//   Win32_WinSAT                  (no objects: the machine has no such assessment)
//   Win32_LogicalDisk             DeviceID (a mount point), Size, FreeSpace              statvfs
//   Win32_DiskPartition           DeviceID (the block device's name)                     /sys/class/block
//   Win32_DiskDrive               DeviceID, Model, SerialNumber, MediaType, PNPDeviceID  /sys/block
//  storage namespace
//   MSFT_PhysicalDisk             DeviceId, FriendlyName, SerialNumber, MediaType        /sys/block
//
// Associations: a logical disk (DeviceID = mount point) has the partition it is mounted from;
// a partition has its disk drive (through device-mapper layers).
//
// A disk without a serial number of its own uses its kernel name as one, so that the serial
// number always tells disks apart. Unknown properties are left out of the objects.
#include <string>

#include "platform/survey/SurveySource.h"

namespace platform {

class SystemSurveySource final : public ISurveySource {
public:
    // Files are read below `root` ("" for the machine; tests give a tree of their own). The
    // processor identification, uname, statvfs, the network interfaces and the time zone always
    // come from the running machine.
    explicit SystemSurveySource(std::string root = std::string());

    bool IsAvailable() override { return true; }
    int32_t Connect(ESurveyNamespace space) override;
    int32_t EnumerateClass(ESurveyNamespace space, const std::string& className, const SWqlCondition* condition,
                           std::vector<SSurveyObject>* out) override;
    int32_t EnumerateAssociators(ESurveyNamespace space, const std::string& sourceClass, const std::string& sourceKey,
                                 const std::string& sourceValue, const std::string& resultClass,
                                 std::vector<SSurveyObject>* out) override;

private:
    std::string Path(const char* path) const;
    std::string DmiText(const char* name) const;

    void Bios(std::vector<SSurveyObject>* out) const;
    void BaseBoard(std::vector<SSurveyObject>* out) const;
    void ComputerSystem(std::vector<SSurveyObject>* out) const;
    void SystemEnclosure(std::vector<SSurveyObject>* out) const;
    void Processors(std::vector<SSurveyObject>* out) const;
    void PhysicalMemory(std::vector<SSurveyObject>* out) const;
    void NetworkAdapterConfigurations(std::vector<SSurveyObject>* out) const;
    void OperatingSystem(std::vector<SSurveyObject>* out) const;
    void PnpEntities(std::vector<SSurveyObject>* out) const;
    void GamePadEntities(std::vector<SSurveyObject>* out) const;
    void SoundDevices(std::vector<SSurveyObject>* out) const;
    void LogicalDisks(const SWqlCondition* condition, std::vector<SSurveyObject>* out) const;
    void DiskDrives(std::vector<SSurveyObject>* out) const;
    void PhysicalDisks(std::vector<SSurveyObject>* out) const;

    bool MakeDiskDrive(const std::string& disk, SSurveyObject* out) const;
    std::string DiskSerialNumber(const std::string& disk) const;
    std::string PartitionOfPath(const std::string& path) const;
    std::string DiskOfPartition(const std::string& partition, int32_t depth) const;
    std::string PciDeviceId(const std::string& deviceFolder) const;

    std::string m_sRoot;
};

} // namespace platform
