// Memory, network adapters, the sound device, mount points, display connectors, desktop monitors
// and graphics adapters, read from fake trees.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/survey/DisplayDevices.h"
#include "platform/survey/HardwareFacts.h"
#include "platform/survey/PciNames.h"
#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/survey/tests/SurveyTree.h"

namespace {

using survey_test::AddDrmCard;
using survey_test::MakeEdid;
using survey_test::SurveyTree;

TEST(HardwareFacts, MemoryStatusFromMeminfo) {
    SurveyTree tree;
    tree.File("/proc/meminfo", "MemTotal:       32768000 kB\nMemFree:         1000 kB\nMemAvailable:   16384000 kB\n");
    platform::SMemoryStatus status;
    ASSERT_TRUE(platform::ReadMemoryStatus(&status, tree.Root()));
    EXPECT_EQ(status.m_nTotalBytes, 32768000ull * 1024);
    EXPECT_EQ(status.m_nAvailableBytes, 16384000ull * 1024);

    tree.File("/proc/meminfo", "garbage\n");
    EXPECT_FALSE(platform::ReadMemoryStatus(&status, tree.Root()));
    SurveyTree empty;
    EXPECT_FALSE(platform::ReadMemoryStatus(&status, empty.Root()));
}

TEST(HardwareFacts, NetworkAdaptersComeInIndexOrderWithTheirTypes) {
    SurveyTree tree;
    struct {
        const char* name;
        int index;
        int type;
        bool wireless;
        uint32_t expected;
    } const adapters[] = {
        {"wlp2s0", 3, 1, true, platform::kInterfaceTypeWireless},
        {"lo", 1, 772, false, platform::kInterfaceTypeLoopback},
        {"enp1s0", 2, 1, false, platform::kInterfaceTypeEthernet},
        {"tun0", 5, 65534, false, platform::kInterfaceTypeTunnel},
        {"ppp0", 4, 512, false, platform::kInterfaceTypePpp},
        {"odd0", 6, 999, false, platform::kInterfaceTypeOther},
    };
    for (const auto& a : adapters) {
        const std::string folder = std::string("/sys/class/net/") + a.name;
        tree.File(folder + "/ifindex", std::to_string(a.index) + "\n");
        tree.File(folder + "/type", std::to_string(a.type) + "\n");
        if (a.wireless) tree.Folder(folder + "/wireless");
    }
    std::vector<platform::SNetworkAdapter> list;
    int32_t error = -1;
    ASSERT_TRUE(platform::ListNetworkAdapters(&list, &error, tree.Root()));
    EXPECT_EQ(error, 0);
    ASSERT_EQ(list.size(), 6u);
    const char* const order[] = {"lo", "enp1s0", "wlp2s0", "ppp0", "tun0", "odd0"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(list[i].m_sName, order[i]);
    for (const auto& a : adapters) {
        for (const auto& adapter : list) {
            if (adapter.m_sName == a.name) {
                EXPECT_EQ(adapter.m_nInterfaceType, a.expected) << a.name;
            }
        }
    }

    SurveyTree empty;
    EXPECT_FALSE(platform::ListNetworkAdapters(&list, &error, empty.Root()));
    EXPECT_NE(error, 0);
}

TEST(HardwareFacts, TheDefaultSoundDeviceIsTheFirstCard) {
    SurveyTree tree;
    platform::SAudioDevice device;
    EXPECT_FALSE(platform::GetDefaultAudioDevice(&device, tree.Root()));
    tree.File("/proc/asound/cards", "--- no soundcards ---\n");
    EXPECT_FALSE(platform::GetDefaultAudioDevice(&device, tree.Root()));
    tree.File("/proc/asound/cards", " 0 [HDMI           ]: HDA-Intel - HDA ATI HDMI\n        HDA ATI HDMI at 0xfe\n"
                                    " 1 [Generic        ]: HDA-Intel - HD-Audio Generic\n");
    ASSERT_TRUE(platform::GetDefaultAudioDevice(&device, tree.Root()));
    EXPECT_EQ(device.m_sName, "HDA ATI HDMI");
    EXPECT_EQ(device.m_nFormFactor, -1);
}

TEST(HardwareFacts, TheMountPointIsTheLongestThatHoldsThePath) {
    SurveyTree tree;
    tree.File("/proc/self/mounts", "/dev/sda2 / ext4 rw 0 0\n/dev/sda3 /home ext4 rw 0 0\n"
                                   "/dev/sdb1 /home/user/My\\040Games ext4 rw 0 0\n/dev/sdc1 /ho ext4 rw 0 0\n");
    EXPECT_EQ(platform::FindMountPoint("/home/user/src", tree.Root()), "/home");
    EXPECT_EQ(platform::FindMountPoint("/home", tree.Root()), "/home");
    EXPECT_EQ(platform::FindMountPoint("/homework", tree.Root()), "/");
    EXPECT_EQ(platform::FindMountPoint("/home/user/My Games/vantor", tree.Root()), "/home/user/My Games");
    SurveyTree empty;
    EXPECT_EQ(platform::FindMountPoint("/anything", empty.Root()), "/");
}

TEST(PciNames, VendorsAndDevicesUntilTheClassList) {
    SurveyTree tree;
    tree.File("/usr/share/hwdata/pci.ids", "# list\n1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                                           "\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n\t\t1002 0e3b  sub\n"
                                           "C 03  Display controller\n\t00  VGA compatible controller\n");
    platform::PciNameTable names;
    ASSERT_TRUE(names.Load(tree.Root()));
    EXPECT_EQ(names.GetVendorName(0x1002), "Advanced Micro Devices, Inc. [AMD/ATI]");
    EXPECT_EQ(names.GetDeviceName(0x1002, 0x744c), "Navi 31 [Radeon RX 7900 XT/7900 XTX]");
    EXPECT_EQ(names.GetDeviceName(0x1002, 0x0e3b), "");
    EXPECT_EQ(names.GetVendorName(0x0003), "");
    SurveyTree empty;
    EXPECT_FALSE(names.Load(empty.Root()));
    EXPECT_EQ(names.GetVendorName(0x1002), "");
}

// ---- displays ------------------------------------------------------------------------------------

TEST(DisplayDevices, EdidIdentityGivesMakerProductAndName) {
    const std::vector<uint8_t> edid = MakeEdid("GSM", 0x5B08, 60, 34, 2560, 1440, "LG ULTRAGEAR");
    platform::SEdidIdentity identity;
    ASSERT_TRUE(platform::ReadEdidIdentity(edid.data(), edid.size(), &identity));
    EXPECT_EQ(identity.m_sManufacturerCode, "GSM");
    EXPECT_EQ(identity.m_sProductCode, "5B08");
    EXPECT_EQ(identity.m_sMonitorName, "LG ULTRAGEAR");
    EXPECT_FALSE(platform::ReadEdidIdentity(edid.data(), 127, &identity));
    std::vector<uint8_t> noHeader = edid;
    noHeader[0] = 1;
    EXPECT_FALSE(platform::ReadEdidIdentity(noHeader.data(), noHeader.size(), &identity));
}

TEST(DisplayDevices, ConnectorsWithTheirStatusAndEdid) {
    SurveyTree tree;
    tree.File("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    tree.Bytes("/sys/class/drm/card0-HDMI-A-1/edid", MakeEdid("DEL", 0x4123, 53, 30, 2560, 1440));
    tree.File("/sys/class/drm/card0-DP-1/status", "disconnected\n");
    tree.File("/sys/class/drm/card0-DP-1/edid", "");
    tree.Folder("/sys/class/drm/card0");
    tree.Folder("/sys/class/drm/renderD128");
    tree.File("/sys/class/drm/version", "drm 1.1.0\n");
    std::vector<platform::SDrmConnector> connectors;
    ASSERT_EQ(platform::ListDrmConnectors(&connectors, tree.Root()), 0);
    ASSERT_EQ(connectors.size(), 2u);
    EXPECT_EQ(connectors[0].m_sName, "card0-DP-1");
    EXPECT_FALSE(connectors[0].m_bConnected);
    EXPECT_TRUE(connectors[0].m_aEdid.empty());
    EXPECT_EQ(connectors[1].m_sName, "card0-HDMI-A-1");
    EXPECT_TRUE(connectors[1].m_bConnected);
    EXPECT_EQ(connectors[1].m_aEdid.size(), 128u);

    // No display drivers: no connectors, and nothing failed. A folder that can't be listed fails.
    SurveyTree empty;
    EXPECT_EQ(platform::ListDrmConnectors(&connectors, empty.Root()), 0);
    EXPECT_TRUE(connectors.empty());
    SurveyTree broken;
    broken.File("/sys/class/drm", "not a folder\n");
    EXPECT_EQ(platform::ListDrmConnectors(&connectors, broken.Root()), ENOTDIR);
}

platform::SDrmConnector Connector(const char* name, std::vector<uint8_t> edid, bool connected = true) {
    platform::SDrmConnector connector;
    connector.m_sName = name;
    connector.m_bConnected = connected;
    connector.m_aEdid = std::move(edid);
    return connector;
}

platform::SDesktopDisplay Display(const char* name) {
    platform::SDesktopDisplay display;
    display.m_sName = name;
    return display;
}

TEST(DisplayDevices, MonitorsJoinTheirConnectorsByEdidNameOrOutputName) {
    std::vector<platform::SDrmConnector> connectors = {
        Connector("card0-DP-1", MakeEdid("DEL", 1, 60, 34, 3840, 2160, "DELL U2720Q")),
        Connector("card0-HDMI-A-1", MakeEdid("GSM", 2, 53, 30, 2560, 1440)),
        Connector("card0-DP-2", MakeEdid("AUS", 3, 53, 30, 2560, 1440), false),
        Connector("card1-eDP-1", {}),
    };
    std::vector<platform::SDesktopDisplay> displays = {Display("hdmi-1"), Display("DELL U2720Q"), Display("DP-2"),
                                                        Display("eDP-1")};
    platform::JoinDisplaysWithConnectors(displays, connectors);
    EXPECT_EQ(displays[0].m_sConnector, "card0-HDMI-A-1");
    EXPECT_EQ(displays[1].m_sConnector, "card0-DP-1");
    EXPECT_EQ(displays[2].m_sConnector, "");  // not connected
    EXPECT_EQ(displays[3].m_sConnector, "");  // no EDID

    // One monitor and one connected connector belong together whatever their names.
    std::vector<platform::SDesktopDisplay> single = {Display("Built-in Display")};
    platform::JoinDisplaysWithConnectors(single, connectors);
    EXPECT_EQ(single[0].m_sConnector, "");
    std::vector<platform::SDrmConnector> one = {Connector("card0-eDP-1", MakeEdid("BOE", 9, 34, 19, 1920, 1080))};
    platform::JoinDisplaysWithConnectors(single, one);
    EXPECT_EQ(single[0].m_sConnector, "card0-eDP-1");
}

bool TwoDisplays(std::vector<platform::SDesktopDisplay>* out, std::string*, void*) {
    platform::SDesktopDisplay a = Display("HDMI-1");
    a.m_nWidth = 2560;
    a.m_nHeight = 1440;
    a.m_bHasMode = true;
    a.m_nRefreshRate = 144;
    out->push_back(a);
    out->push_back(Display("Virtual-1"));
    return true;
}

bool NoDesktop(std::vector<platform::SDesktopDisplay>*, std::string* reason, void*) {
    *reason = "no display";
    return false;
}

TEST(DisplayDevices, DesktopMonitorsComeFromTheSourceAndAreJoined) {
    SurveyTree tree;
    tree.File("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    tree.Bytes("/sys/class/drm/card0-HDMI-A-1/edid", MakeEdid("DEL", 0x4123, 53, 30, 2560, 1440));
    std::vector<platform::SDesktopDisplay> displays;
    std::string reason;

    platform::SetDesktopDisplaySource(&TwoDisplays, nullptr);
    ASSERT_TRUE(platform::ListDesktopDisplays(&displays, &reason, tree.Root()));
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].m_sConnector, "card0-HDMI-A-1");
    EXPECT_EQ(displays[0].m_nRefreshRate, 144);
    EXPECT_EQ(displays[1].m_sConnector, "");

    platform::SetDesktopDisplaySource(&NoDesktop, nullptr);
    EXPECT_FALSE(platform::ListDesktopDisplays(&displays, &reason, tree.Root()));
    EXPECT_EQ(reason, "no display");
    EXPECT_TRUE(displays.empty());

    // Without a stand-in: the window layer's video system, which this test never starts. With a
    // display named that is a failure; with none there is no desktop, and so no monitors.
    platform::SetDesktopDisplaySource(nullptr, nullptr);
    platform_test::EnvironmentGuard environment{"DISPLAY", "WAYLAND_DISPLAY"};
    platform_test::EnvironmentGuard::Set("DISPLAY", ":99");
    reason.clear();
    EXPECT_FALSE(platform::ListDesktopDisplays(&displays, &reason, tree.Root()));
    EXPECT_EQ(reason, "the desktop's video system is not running");
    platform_test::EnvironmentGuard::Set("DISPLAY", nullptr);
    platform_test::EnvironmentGuard::Set("WAYLAND_DISPLAY", nullptr);
    reason.clear();
    EXPECT_TRUE(platform::ListDesktopDisplays(&displays, &reason, tree.Root()));
    EXPECT_TRUE(displays.empty());
    EXPECT_EQ(reason, "");
}

TEST(DisplayDevices, GraphicsAdaptersOncePerDeviceWithNamesAndMemory) {
    SurveyTree tree;
    tree.File("/usr/share/misc/pci.ids", "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n\t744c  Navi 31\n"
                                         "8086  Intel Corporation\n");
    AddDrmCard(tree, "card0", "0000:03:00.0", 0x1002, 0x744c, 0x8882, "amdgpu", "25753026560\n");
    AddDrmCard(tree, "card1", "0000:00:02.0", 0x8086, 0xa780, 0x8882, "i915");
    tree.Link("/sys/class/drm/card2/device", "../../../devices/pci0000:00/0000:03:00.0"); // the same device again
    tree.Folder("/sys/class/drm/card3");                                                    // a virtual card
    tree.Folder("/sys/class/drm/card0-DP-1");

    std::vector<platform::SGpuDevice> gpus;
    ASSERT_EQ(platform::ListGpuDevices(&gpus, tree.Root()), 0);
    ASSERT_EQ(gpus.size(), 2u);
    EXPECT_EQ(gpus[0].m_sCard, "card0");
    EXPECT_EQ(gpus[0].m_nVendorId, 0x1002);
    EXPECT_EQ(gpus[0].m_nDeviceId, 0x744c);
    EXPECT_EQ(gpus[0].m_nSubsystemVendorId, 0x1043);
    EXPECT_EQ(gpus[0].m_nSubsystemDeviceId, 0x8882);
    EXPECT_EQ(gpus[0].m_nDedicatedMemoryBytes, 25753026560ull);
    EXPECT_EQ(gpus[0].m_sName, "Navi 31");
    EXPECT_EQ(gpus[0].m_sDriver, "amdgpu");
    EXPECT_EQ(gpus[1].m_sName, "");
    EXPECT_EQ(gpus[1].m_sVendorName, "Intel Corporation");
    EXPECT_EQ(gpus[1].m_nDedicatedMemoryBytes, 0u);
    EXPECT_EQ(gpus[1].m_sDriver, "i915");

    SurveyTree empty;
    EXPECT_EQ(platform::ListGpuDevices(&gpus, empty.Root()), 0);
    EXPECT_TRUE(gpus.empty());
    SurveyTree broken;
    broken.File("/sys/class/drm", "not a folder\n");
    EXPECT_EQ(platform::ListGpuDevices(&gpus, broken.Root()), ENOTDIR);
}

} // namespace
