#pragma once
// Facts of the machine that the survey reads outside the query language: memory, the network
// adapters with their interface types, the default sound device and the mount point of a folder.
// Files are read below a root folder ("" for the machine itself; tests give a tree of their own).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SMemoryStatus {
    uint64_t m_nTotalBytes = 0;
    uint64_t m_nAvailableBytes = 0;
};

// From /proc/meminfo (MemTotal, MemAvailable). False when it cannot be read.
bool ReadMemoryStatus(SMemoryStatus* out, const std::string& root = std::string());

// Interface types, as the interface-type registry numbers them.
constexpr uint32_t kInterfaceTypeOther = 1;
constexpr uint32_t kInterfaceTypeEthernet = 6;
constexpr uint32_t kInterfaceTypeTokenRing = 9;
constexpr uint32_t kInterfaceTypePpp = 23;
constexpr uint32_t kInterfaceTypeLoopback = 24;
constexpr uint32_t kInterfaceTypeAtm = 37;
constexpr uint32_t kInterfaceTypeWireless = 71;
constexpr uint32_t kInterfaceTypeTunnel = 131;
constexpr uint32_t kInterfaceTypeFirewire = 144;

struct SNetworkAdapter {
    std::string m_sName;         // the interface's name ("eth0", "wlp2s0")
    uint32_t m_nIndex = 0;
    uint32_t m_nInterfaceType = kInterfaceTypeOther;
};

// Every network interface of /sys/class/net, in the order of their indexes. False (with the
// system's error number) when the list cannot be read.
bool ListNetworkAdapters(std::vector<SNetworkAdapter>* out, int32_t* error, const std::string& root = std::string());

// The default sound device: the first card of /proc/asound/cards. Its form factor is not known
// here (-1). False when the machine has no sound card.
struct SAudioDevice {
    std::string m_sName;
    int32_t m_nFormFactor = -1;
};
bool GetDefaultAudioDevice(SAudioDevice* out, const std::string& root = std::string());

// The mount point of the file system that holds `path` (from /proc/self/mounts: the longest
// mount point that contains it); "/" when none is listed.
std::string FindMountPoint(const std::string& path, const std::string& root = std::string());

} // namespace platform
