#pragma once
// A fake machine for the survey tests: a temporary folder laid out like /, filled file by file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace survey_test {

class SurveyTree {
public:
    SurveyTree() {
        char pattern[] = "/tmp/survey-tree-XXXXXX";
        m_sRoot = mkdtemp(pattern);
    }
    ~SurveyTree() {
        const std::string command = "rm -rf '" + m_sRoot + "'";
        (void)!system(command.c_str());
    }
    SurveyTree(const SurveyTree&) = delete;
    SurveyTree& operator=(const SurveyTree&) = delete;

    const std::string& Root() const { return m_sRoot; }

    void Folder(const std::string& path) const {
        const std::string command = "mkdir -p '" + m_sRoot + path + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    void File(const std::string& path, const std::string& contents) const {
        Folder(path.substr(0, path.rfind('/')));
        std::ofstream out(m_sRoot + path, std::ios::binary | std::ios::trunc);
        out << contents;
    }
    void Bytes(const std::string& path, const std::vector<uint8_t>& bytes) const {
        File(path, std::string(bytes.begin(), bytes.end()));
    }
    void Link(const std::string& path, const std::string& target) const {
        Folder(path.substr(0, path.rfind('/')));
        unlink((m_sRoot + path).c_str());
        ASSERT_EQ(symlink(target.c_str(), (m_sRoot + path).c_str()), 0) << path;
    }

private:
    std::string m_sRoot;
};

// A display adapter: the PCI device at address below /sys/devices/pci0000:00 (vendor, device,
// subsystem vendor 0x1043 and subsystemDevice) and the DRM card's link to it; with a driver, the
// driver's folder and the device's link to it; with vram, the video memory file's text.
inline void AddDrmCard(const SurveyTree& tree, const std::string& card, const std::string& address, int vendor,
                       int device, int subsystemDevice, const char* driver = nullptr, const char* vram = nullptr) {
    const std::string folder = "/sys/devices/pci0000:00/" + address;
    char text[16];
    snprintf(text, sizeof text, "0x%04x\n", vendor);
    tree.File(folder + "/vendor", text);
    snprintf(text, sizeof text, "0x%04x\n", device);
    tree.File(folder + "/device", text);
    tree.File(folder + "/subsystem_vendor", "0x1043\n");
    snprintf(text, sizeof text, "0x%04x\n", subsystemDevice);
    tree.File(folder + "/subsystem_device", text);
    if (vram != nullptr) tree.File(folder + "/mem_info_vram_total", vram);
    if (driver != nullptr) {
        tree.Folder(std::string("/sys/bus/pci/drivers/") + driver);
        tree.Link(folder + "/driver", std::string("../../../bus/pci/drivers/") + driver);
    }
    tree.Link("/sys/class/drm/" + card + "/device", "../../../devices/pci0000:00/" + address);
}

// A 128-byte EDID block: manufacturer, product, image size in cm, native resolution and an
// optional monitor name.
inline std::vector<uint8_t> MakeEdid(const char* manufacturer, uint16_t product, uint8_t widthCm, uint8_t heightCm,
                                     int nativeWidth, int nativeHeight, const char* name = nullptr) {
    std::vector<uint8_t> edid(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) edid[size_t(i)] = header[i];
    const uint16_t packed = uint16_t((manufacturer[0] - 'A' + 1) << 10 | (manufacturer[1] - 'A' + 1) << 5 |
                                     (manufacturer[2] - 'A' + 1));
    edid[8] = uint8_t(packed >> 8);
    edid[9] = uint8_t(packed & 0xFF);
    edid[10] = uint8_t(product & 0xFF);
    edid[11] = uint8_t(product >> 8);
    edid[21] = widthCm;
    edid[22] = heightCm;
    // First detailed timing: pixel clock non-zero, active sizes split into low byte and high nibble.
    edid[54] = 0x01;
    edid[56] = uint8_t(nativeWidth & 0xFF);
    edid[58] = uint8_t((nativeWidth >> 8) << 4);
    edid[59] = uint8_t(nativeHeight & 0xFF);
    edid[61] = uint8_t((nativeHeight >> 8) << 4);
    if (name != nullptr) {
        const size_t at = 72;
        edid[at + 3] = 0xFC;
        size_t i = 0;
        for (; name[i] != '\0' && i < 13; ++i) edid[at + 5 + i] = uint8_t(name[i]);
        if (i < 13) edid[at + 5 + i] = 0x0A;
    }
    return edid;
}

} // namespace survey_test
