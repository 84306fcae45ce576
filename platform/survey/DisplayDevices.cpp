#include "platform/survey/DisplayDevices.h"

#include <SDL.h>
#include <errno.h>
#include <strings.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>

#include "platform/os/FileSystem.h"
#include "platform/survey/PciNames.h"
#include "platform/survey/SurveyFiles.h"
#include "platform/window/MessageBox.h"

namespace platform {

namespace {

std::atomic<DesktopDisplaySource> g_pDesktopSource{nullptr};
std::atomic<void*> g_pDesktopContext{nullptr};

// A card's own entry ("card0"), not one of its connectors ("card0-DP-1") or render nodes.
bool IsCardName(const std::string& name) {
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0) return false;
    for (size_t i = 4; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool IsConnectorName(const std::string& name) {
    if (name.compare(0, 4, "card") != 0) return false;
    const size_t dash = name.find('-');
    return dash != std::string::npos && dash > 4 && IsCardName(name.substr(0, dash));
}

// The SDL2 video system's monitors, when the window layer has started it. Only its cached
// display list is read: nothing here starts, stops or reconfigures the video system, which
// belongs to the window layer's thread.
bool QueryVideoSystemDisplays(std::vector<SDesktopDisplay>* out, std::string* reason, void*) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Without a display named there is no desktop, so no monitors: nothing failed.
        if (!HasDisplay()) return true;
        *reason = "the desktop's video system is not running";
        return false;
    }
    const int count = SDL_GetNumVideoDisplays();
    if (count < 0) {
        *reason = SDL_GetError();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        SDesktopDisplay display;
        const char* name = SDL_GetDisplayName(i);
        display.m_sName = name != nullptr ? name : "";
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            display.m_nLeft = bounds.x;
            display.m_nTop = bounds.y;
            display.m_nWidth = bounds.w;
            display.m_nHeight = bounds.h;
        }
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(i, &mode) == 0) {
            display.m_bHasMode = true;
            display.m_nModeWidth = mode.w;
            display.m_nModeHeight = mode.h;
            display.m_nRefreshRate = mode.refresh_rate;
        }
        out->push_back(display);
    }
    return true;
}

// The entries of the display drivers' folder. A machine without display drivers has no such
// folder: no entries, and nothing failed. False, with errno set, when it can't be listed.
bool ListDrmFolder(const std::string& folder, std::vector<SFolderEntry>* entries) {
    errno = 0;
    if (ListFolder(folder.c_str(), entries)) return true;
    if (errno == ENOENT && !PathExists(folder.c_str())) {
        entries->clear();
        return true;
    }
    return false;
}

// "card0-HDMI-A-1" gives "HDMI-A-1".
std::string ConnectorOutputName(const std::string& connector) {
    const size_t dash = connector.find('-');
    return dash == std::string::npos ? connector : connector.substr(dash + 1);
}

// The desktop names outputs "HDMI-1" where the kernel says "HDMI-A-1".
std::string WithoutTypeLetter(const std::string& output) {
    for (const char* prefix : {"HDMI-A-", "HDMI-B-"}) {
        const size_t n = strlen(prefix);
        if (strncasecmp(output.c_str(), prefix, n) == 0) return std::string("HDMI-") + output.substr(n);
    }
    return output;
}

bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

int32_t ListDrmConnectors(std::vector<SDrmConnector>* out, const std::string& root) {
    out->clear();
    const std::string folder = SurveyPath(root, "/sys/class/drm");
    std::vector<SFolderEntry> entries;
    if (!ListDrmFolder(folder, &entries)) return errno != 0 ? errno : EIO;
    for (const SFolderEntry& entry : entries) {
        if (!IsConnectorName(entry.name)) continue;
        SDrmConnector connector;
        connector.m_sName = entry.name;
        connector.m_bConnected = ReadSurveyLine(folder + "/" + entry.name + "/status") == "connected";
        (void)ReadSurveyFileBytes(folder + "/" + entry.name + "/edid", &connector.m_aEdid, 32768);
        out->push_back(std::move(connector));
    }
    return 0;
}

bool ReadEdidIdentity(const uint8_t* edid, size_t size, SEdidIdentity* out) {
    static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid == nullptr || size < 128 || memcmp(edid, kHeader, sizeof kHeader) != 0) return false;
    SEdidIdentity identity;
    // Three letters of five bits each, big-endian, 1 for "A".
    const uint16_t packed = uint16_t(edid[8] << 8 | edid[9]);
    for (int shift : {10, 5, 0}) {
        const int letter = (packed >> shift) & 0x1F;
        identity.m_sManufacturerCode += letter >= 1 && letter <= 26 ? char('A' + letter - 1) : '?';
    }
    char product[8];
    snprintf(product, sizeof product, "%04X", unsigned(edid[10] | edid[11] << 8));
    identity.m_sProductCode = product;
    // Display descriptors at 54, 72, 90 and 108: the monitor name has tag 0xFC.
    for (size_t at = 54; at + 18 <= 126; at += 18) {
        if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 3] == 0xFC) {
            std::string name;
            for (size_t i = at + 5; i < at + 18 && edid[i] != 0x0A && edid[i] != 0; ++i) name += char(edid[i]);
            identity.m_sMonitorName = TrimSurveyText(name);
            break;
        }
    }
    *out = identity;
    return true;
}

void SetDesktopDisplaySource(DesktopDisplaySource source, void* context) {
    g_pDesktopContext.store(context);
    g_pDesktopSource.store(source);
}

void JoinDisplaysWithConnectors(std::vector<SDesktopDisplay>& displays, const std::vector<SDrmConnector>& connectors) {
    std::vector<const SDrmConnector*> monitors;
    for (const SDrmConnector& connector : connectors)
        if (connector.m_bConnected && !connector.m_aEdid.empty()) monitors.push_back(&connector);
    std::set<const SDrmConnector*> taken;
    for (SDesktopDisplay& display : displays) {
        display.m_sConnector.clear();
        for (const SDrmConnector* connector : monitors) {
            if (taken.count(connector) != 0) continue;
            SEdidIdentity identity;
            const bool named = ReadEdidIdentity(connector->m_aEdid.data(), connector->m_aEdid.size(), &identity) &&
                               !identity.m_sMonitorName.empty() && SameNoCase(identity.m_sMonitorName, display.m_sName);
            const std::string output = ConnectorOutputName(connector->m_sName);
            if (named || SameNoCase(output, display.m_sName) || SameNoCase(WithoutTypeLetter(output), display.m_sName)) {
                display.m_sConnector = connector->m_sName;
                taken.insert(connector);
                break;
            }
        }
    }
    if (displays.size() == 1 && monitors.size() == 1 && displays[0].m_sConnector.empty())
        displays[0].m_sConnector = monitors[0]->m_sName;
}

bool ListDesktopDisplays(std::vector<SDesktopDisplay>* out, std::string* reason, const std::string& root) {
    out->clear();
    std::string why;
    DesktopDisplaySource source = g_pDesktopSource.load();
    const bool listed = source != nullptr ? source(out, &why, g_pDesktopContext.load())
                                          : QueryVideoSystemDisplays(out, &why, nullptr);
    if (!listed) {
        out->clear();
        if (reason != nullptr) *reason = why;
        return false;
    }
    std::vector<SDrmConnector> connectors;
    if (ListDrmConnectors(&connectors, root) == 0) JoinDisplaysWithConnectors(*out, connectors);
    return true;
}

int32_t ListGpuDevices(std::vector<SGpuDevice>* out, const std::string& root) {
    out->clear();
    const std::string folder = SurveyPath(root, "/sys/class/drm");
    std::vector<SFolderEntry> entries;
    if (!ListDrmFolder(folder, &entries)) return errno != 0 ? errno : EIO;
    PciNameTable names;
    bool namesLoaded = false;
    std::set<std::string> seen;
    for (const SFolderEntry& entry : entries) {
        if (!IsCardName(entry.name)) continue;
        const std::string device = folder + "/" + entry.name + "/device";
        uint64_t vendor = 0;
        uint64_t id = 0;
        if (!ReadSurveyNumber(device + "/vendor", &vendor) || !ReadSurveyNumber(device + "/device", &id)) continue;
        const std::string address = LastPathComponent(ReadSurveyLink(device));
        if (!address.empty() && !seen.insert(address).second) continue;

        SGpuDevice gpu;
        gpu.m_sCard = entry.name;
        gpu.m_nVendorId = uint16_t(vendor);
        gpu.m_nDeviceId = uint16_t(id);
        uint64_t number = 0;
        if (ReadSurveyNumber(device + "/subsystem_vendor", &number)) gpu.m_nSubsystemVendorId = uint16_t(number);
        if (ReadSurveyNumber(device + "/subsystem_device", &number)) gpu.m_nSubsystemDeviceId = uint16_t(number);
        if (ReadSurveyNumber(device + "/revision", &number)) gpu.m_nRevision = uint8_t(number);
        if (ReadSurveyNumber(device + "/mem_info_vram_total", &number)) gpu.m_nDedicatedMemoryBytes = number;
        gpu.m_sDriver = LastPathComponent(ReadSurveyLink(device + "/driver"));
        if (!namesLoaded) {
            (void)names.Load(root);
            namesLoaded = true;
        }
        gpu.m_sName = names.GetDeviceName(gpu.m_nVendorId, gpu.m_nDeviceId);
        gpu.m_sVendorName = names.GetVendorName(gpu.m_nVendorId);
        out->push_back(std::move(gpu));
    }
    return 0;
}

} // namespace platform
