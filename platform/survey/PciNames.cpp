#include "platform/survey/PciNames.h"

#include <initializer_list>

#include "platform/survey/SurveyFiles.h"

namespace platform {

namespace {

bool ParseHex4(const std::string& line, size_t at, uint32_t* out) {
    if (line.size() < at + 4) return false;
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = line[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return false;
        value = value << 4 | digit;
    }
    *out = value;
    return true;
}

} // namespace

bool PciNameTable::Load(const std::string& root) {
    m_Vendors.clear();
    m_Devices.clear();
    std::string text;
    bool found = false;
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids", "/usr/share/pci.ids"}) {
        if (ReadSurveyFile(SurveyPath(root, path), &text, 16u << 20)) {
            found = true;
            break;
        }
    }
    if (!found) return false;

    uint32_t vendor = 0;
    bool inVendor = false;
    ForEachSurveyLine(text, [&](const std::string& line) {
        if (line.empty() || line[0] == '#') return true;
        if (line[0] == 'C' && line.size() > 1 && line[1] == ' ') return false; // the device classes follow: done
        uint32_t id;
        if (line[0] != '\t') {
            inVendor = ParseHex4(line, 0, &id);
            if (inVendor) {
                vendor = id;
                m_Vendors[vendor] = TrimSurveyText(line.substr(4));
            }
        } else if (inVendor && line.size() > 1 && line[1] != '\t' && ParseHex4(line, 1, &id)) {
            m_Devices[vendor << 16 | id] = TrimSurveyText(line.substr(5));
        }
        return true;
    });
    return true;
}

std::string PciNameTable::GetVendorName(uint16_t vendor) const {
    const auto found = m_Vendors.find(vendor);
    return found != m_Vendors.end() ? found->second : std::string();
}

std::string PciNameTable::GetDeviceName(uint16_t vendor, uint16_t device) const {
    const auto found = m_Devices.find(uint32_t(vendor) << 16 | device);
    return found != m_Devices.end() ? found->second : std::string();
}

} // namespace platform
