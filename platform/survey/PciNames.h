#pragma once
// Names of PCI vendors and devices from the system's PCI id list (pci.ids of the hwdata
// package), when it is installed.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform {

class PciNameTable {
public:
    // Reads the list from below the root ("" for the machine): /usr/share/misc/pci.ids, else
    // /usr/share/hwdata/pci.ids, else /usr/share/pci.ids. False when there is none.
    bool Load(const std::string& root);

    // The names, or empty texts when unknown.
    std::string GetVendorName(uint16_t vendor) const;
    std::string GetDeviceName(uint16_t vendor, uint16_t device) const;

private:
    std::unordered_map<uint32_t, std::string> m_Vendors;
    std::unordered_map<uint32_t, std::string> m_Devices; // vendor << 16 | device
};

} // namespace platform
