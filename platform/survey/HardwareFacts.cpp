#include "platform/survey/HardwareFacts.h"

#include <errno.h>

#include <algorithm>
#include <cstdlib>

#include "platform/os/FileSystem.h"
#include "platform/survey/SurveyFiles.h"

namespace platform {

namespace {

// "MemTotal:       24680464 kB" gives 24680464 * 1024.
bool MeminfoBytes(const std::string& text, const char* key, uint64_t* out) {
    std::string value;
    if (!FindSurveyKeyValue(text, key, ':', &value)) return false;
    char* end = nullptr;
    const unsigned long long number = strtoull(value.c_str(), &end, 10);
    if (end == value.c_str()) return false;
    const bool kilobytes = value.find("kB") != std::string::npos;
    *out = uint64_t(number) * (kilobytes ? 1024u : 1u);
    return true;
}

// The interface type from the hardware type of /sys/class/net/<name>/type.
uint32_t InterfaceTypeOf(const std::string& folder, uint64_t hardwareType) {
    switch (hardwareType) {
    case 1: // Ethernet, and wireless adapters that present themselves as Ethernet
        return PathExists((folder + "/wireless").c_str()) || PathExists((folder + "/phy80211").c_str())
                   ? kInterfaceTypeWireless
                   : kInterfaceTypeEthernet;
    case 6:
    case 800: return kInterfaceTypeTokenRing;
    case 19: return kInterfaceTypeAtm;
    case 24: return kInterfaceTypeFirewire;
    case 512: return kInterfaceTypePpp;
    case 772: return kInterfaceTypeLoopback;
    case 768:   // IP in IP
    case 769:   // IPv6 in IPv6
    case 776:   // IPv6 in IPv4
    case 778:   // GRE
    case 823:   // GRE over IPv6
    case 65534: // no hardware: tun and wireguard devices
        return kInterfaceTypeTunnel;
    default: return kInterfaceTypeOther;
    }
}

std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool ContainsPath(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

} // namespace

bool ReadMemoryStatus(SMemoryStatus* out, const std::string& root) {
    std::string text;
    if (!ReadSurveyFile(SurveyPath(root, "/proc/meminfo"), &text)) return false;
    SMemoryStatus status;
    if (!MeminfoBytes(text, "MemTotal", &status.m_nTotalBytes)) return false;
    if (!MeminfoBytes(text, "MemAvailable", &status.m_nAvailableBytes) &&
        !MeminfoBytes(text, "MemFree", &status.m_nAvailableBytes))
        return false;
    *out = status;
    return true;
}

bool ListNetworkAdapters(std::vector<SNetworkAdapter>* out, int32_t* error, const std::string& root) {
    out->clear();
    const std::string folder = SurveyPath(root, "/sys/class/net");
    std::vector<SFolderEntry> entries;
    if (!ListFolder(folder.c_str(), &entries)) {
        if (error != nullptr) *error = errno != 0 ? errno : ENOENT;
        return false;
    }
    for (const SFolderEntry& entry : entries) {
        const std::string path = folder + "/" + entry.name;
        SNetworkAdapter adapter;
        adapter.m_sName = entry.name;
        uint64_t number = 0;
        if (ReadSurveyNumber(path + "/ifindex", &number)) adapter.m_nIndex = uint32_t(number);
        uint64_t type = 0;
        adapter.m_nInterfaceType = ReadSurveyNumber(path + "/type", &type) ? InterfaceTypeOf(path, type) : kInterfaceTypeOther;
        out->push_back(adapter);
    }
    std::stable_sort(out->begin(), out->end(),
                     [](const SNetworkAdapter& a, const SNetworkAdapter& b) { return a.m_nIndex < b.m_nIndex; });
    if (error != nullptr) *error = 0;
    return true;
}

bool GetDefaultAudioDevice(SAudioDevice* out, const std::string& root) {
    std::string text;
    if (!ReadSurveyFile(SurveyPath(root, "/proc/asound/cards"), &text)) return false;
    // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH"
    return !ForEachSurveyLine(text, [out](const std::string& line) {
        const std::string trimmed = TrimSurveyText(line);
        if (trimmed.empty() || trimmed[0] < '0' || trimmed[0] > '9' || trimmed.find('[') == std::string::npos)
            return true;
        const size_t dash = trimmed.find(" - ");
        SAudioDevice device;
        if (dash != std::string::npos) {
            device.m_sName = TrimSurveyText(trimmed.substr(dash + 3));
        } else {
            const size_t open = trimmed.find('[');
            const size_t close = trimmed.find(']', open);
            if (close != std::string::npos) device.m_sName = TrimSurveyText(trimmed.substr(open + 1, close - open - 1));
        }
        if (device.m_sName.empty()) return true;
        *out = device;
        return false;
    });
}

std::string FindMountPoint(const std::string& path, const std::string& root) {
    std::string text;
    std::string best = "/";
    if (!ReadSurveyFile(SurveyPath(root, "/proc/self/mounts"), &text)) return best;
    ForEachSurveyLine(text, [&](const std::string& line) {
        const size_t first = line.find(' ');
        if (first == std::string::npos) return true;
        const size_t second = line.find(' ', first + 1);
        const std::string mountPoint =
            UnescapeMountField(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
        if (ContainsPath(mountPoint, path) && mountPoint.size() > best.size()) best = mountPoint;
        return true;
    });
    return best;
}

} // namespace platform
