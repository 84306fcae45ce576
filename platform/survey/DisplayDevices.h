#pragma once
// Monitors and graphics adapters for the survey:
//  - the display connectors of the kernel's display drivers (/sys/class/drm/card*-*), with the
//    EDID block of the monitor on each connected one;
//  - the monitors of the desktop with their rectangle and current mode, from the window layer's
//    video system (SDL2) once it runs; each is joined with its connector where that can be told
//    (the monitor's EDID name, the connector's name, or the only connected monitor);
//  - the graphics adapters (/sys/class/drm/card<N>/device: PCI ids, driver, dedicated memory
//    where the driver tells it), named from the PCI id list when it is installed.
// Files are read below a root folder ("" for the machine itself; tests give a tree of their own).
// Tests replace the desktop's monitors with SetDesktopDisplaySource.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SDrmConnector {
    std::string m_sName;              // "card0-HDMI-A-1"
    bool m_bConnected = false;
    std::vector<uint8_t> m_aEdid;     // empty when the connector has none
};

// The connectors in name order. 0, or the system's error number when the list cannot be read; a
// machine without display drivers (no /sys/class/drm) has no connectors, which is no failure.
int32_t ListDrmConnectors(std::vector<SDrmConnector>* out, const std::string& root = std::string());

// What a monitor's EDID says about who made it.
struct SEdidIdentity {
    std::string m_sManufacturerCode;  // three letters, "GSM"
    std::string m_sProductCode;       // four upper-case hexadecimal digits, "5B08"
    std::string m_sMonitorName;       // the monitor name descriptor, or empty
};
// False when the block is shorter than 128 bytes or has no EDID header.
bool ReadEdidIdentity(const uint8_t* edid, size_t size, SEdidIdentity* out);

struct SDesktopDisplay {
    std::string m_sName;              // the desktop's name of the monitor
    int32_t m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    bool m_bHasMode = false;          // whether the current mode is known
    int32_t m_nModeWidth = 0, m_nModeHeight = 0, m_nRefreshRate = 0;
    std::string m_sConnector;         // the joined connector's name, or empty
};

// The desktop's monitors, joined with the connectors. When the environment names no display
// there is no desktop: true, with no monitors. False, with a reason, when a display is named but
// there is no desktop to ask (the window layer's video system does not run yet, or fails).
bool ListDesktopDisplays(std::vector<SDesktopDisplay>* out, std::string* reason, const std::string& root = std::string());

// A stand-in for the desktop (tests): fills the monitors (without connectors) or answers false
// with a reason. Null puts the window layer's video system back.
using DesktopDisplaySource = bool (*)(std::vector<SDesktopDisplay>* out, std::string* reason, void* context);
void SetDesktopDisplaySource(DesktopDisplaySource source, void* context);

// Joins each monitor with a connected connector that has an EDID (see the top of the file).
void JoinDisplaysWithConnectors(std::vector<SDesktopDisplay>& displays, const std::vector<SDrmConnector>& connectors);

struct SGpuDevice {
    std::string m_sCard;              // "card0"
    uint16_t m_nVendorId = 0;
    uint16_t m_nDeviceId = 0;
    uint16_t m_nSubsystemVendorId = 0;
    uint16_t m_nSubsystemDeviceId = 0;
    uint8_t m_nRevision = 0;
    uint64_t m_nDedicatedMemoryBytes = 0; // 0 when the driver does not tell
    std::string m_sName;              // from the PCI id list, or empty
    std::string m_sVendorName;
    std::string m_sDriver;            // the kernel driver ("amdgpu", "i915", "nvidia")
};

// The graphics adapters in card order; cards without a device (virtual ones) are left out, and a
// device behind two cards is listed once. 0, or the system's error number when the list cannot
// be read (no /sys/class/drm: no adapters, and no failure).
int32_t ListGpuDevices(std::vector<SGpuDevice>* out, const std::string& root = std::string());

} // namespace platform
