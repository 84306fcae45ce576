// The survey layer's query language, its scripted double and the machine's source on a fake tree.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "platform/survey/ScriptedSurveySource.h"
#include "platform/survey/SurveySource.h"
#include "platform/survey/SystemSurveySource.h"
#include "platform/survey/WqlQuery.h"
#include "platform/survey/tests/SurveyTree.h"

namespace {

using platform::ESurveyNamespace;
using platform::SSurveyObject;
using platform::SSurveyValue;
using survey_test::SurveyTree;

// ---- the query language ------------------------------------------------------------------------

TEST(WqlQuery, TheSurveysQueriesParse) {
    platform::SWqlQuery query;
    ASSERT_TRUE(platform::ParseWqlQuery("SELECT Manufacturer,Name,CurrentLanguage FROM Win32_BIOS", &query));
    EXPECT_EQ(query.m_eKind, platform::SWqlQuery::EKind::Select);
    EXPECT_EQ(query.m_sClass, "Win32_BIOS");
    EXPECT_EQ(query.m_aProperties, (std::vector<std::string>{"Manufacturer", "Name", "CurrentLanguage"}));
    EXPECT_FALSE(query.m_bHasCondition);

    ASSERT_TRUE(platform::ParseWqlQuery("SELECT Size,FreeSpace FROM Win32_LogicalDisk WHERE DeviceID='/home'", &query));
    EXPECT_TRUE(query.m_bHasCondition);
    EXPECT_EQ(query.m_Condition.m_sProperty, "DeviceID");
    EXPECT_EQ(query.m_Condition.m_sValue, "/home");

    ASSERT_TRUE(platform::ParseWqlQuery("select * from MSFT_PhysicalDisk where SerialNumber = 'S4EV'", &query));
    EXPECT_TRUE(query.m_aProperties.empty());
    EXPECT_EQ(query.m_Condition.m_sValue, "S4EV");

    ASSERT_TRUE(platform::ParseWqlQuery(
        "ASSOCIATORS OF {Win32_LogicalDisk.DeviceID='/'} WHERE ResultClass=Win32_DiskPartition", &query));
    EXPECT_EQ(query.m_eKind, platform::SWqlQuery::EKind::Associators);
    EXPECT_EQ(query.m_sSourceClass, "Win32_LogicalDisk");
    EXPECT_EQ(query.m_sSourceKey, "DeviceID");
    EXPECT_EQ(query.m_sSourceValue, "/");
    EXPECT_EQ(query.m_sResultClass, "Win32_DiskPartition");
}

TEST(WqlQuery, AnythingElseIsRefused) {
    const char* const texts[] = {
        "",
        "SELECT",
        "SELECT Name",
        "SELECT Name FROM",
        "SELECT Name, FROM Win32_BIOS",
        "SELECT Name FROM Win32_BIOS WHERE",
        "SELECT Name FROM Win32_BIOS WHERE Name",
        "SELECT Name FROM Win32_BIOS WHERE Name = 'open",
        "SELECT Name FROM Win32_BIOS; DELETE",
        "SELECT Name FROM Win32_BIOS WHERE Name = 'a' AND Version = 'b'",
        "ASSOCIATORS OF Win32_LogicalDisk WHERE ResultClass=Win32_DiskDrive",
        "ASSOCIATORS OF {Win32_LogicalDisk.DeviceID='/'} WHERE AssocClass=Win32_X",
        "DELETE FROM Win32_BIOS",
        "SELECTName FROM Win32_BIOS",
    };
    for (const char* text : texts) {
        platform::SWqlQuery query;
        EXPECT_FALSE(platform::ParseWqlQuery(text, &query)) << text;
    }
}

TEST(WqlQuery, QuotedValuesKeepEveryCharacter) {
    for (const std::string& value : {std::string("plain"), std::string("it's"), std::string("back\\slash"),
                                    std::string("'; SELECT * FROM x '"), std::string("")}) {
        const std::string text = "SELECT * FROM C WHERE P = " + platform::QuoteWqlValue(value);
        platform::SWqlQuery query;
        ASSERT_TRUE(platform::ParseWqlQuery(text.c_str(), &query)) << text;
        EXPECT_EQ(query.m_Condition.m_sValue, value);
    }
}

// ---- running queries -----------------------------------------------------------------------------

SSurveyObject Adapter(bool enabled, const char* id) {
    SSurveyObject object;
    object.Set("IPEnabled", SSurveyValue::Boolean(enabled));
    object.Set("SettingID", SSurveyValue::Text(id));
    object.Set("Index", SSurveyValue::UInt32(7));
    return object;
}

TEST(SurveyQuery, ConditionsFilterTheScriptedObjects) {
    platform::ScriptedSurveySource source;
    platform::ScopedSurveySource scope(&source);
    source.AddObject(ESurveyNamespace::Cimv2, "Win32_NetworkAdapterConfiguration", Adapter(true, "eth0"));
    source.AddObject(ESurveyNamespace::Cimv2, "Win32_NetworkAdapterConfiguration", Adapter(false, "ETH1"));
    source.DeclareClass(ESurveyNamespace::Cimv2, "Win32_WinSAT");

    std::vector<SSurveyObject> rows;
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT SettingID FROM win32_networkadapterconfiguration", &rows), 0);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE SettingID='eth1'",
                                           &rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("settingid")->m_sText, "ETH1");
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled=TRUE", &rows),
              0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("SettingID")->m_sText, "eth0");
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE Index=7", &rows), 0);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE Missing='x'", &rows),
              0);
    EXPECT_TRUE(rows.empty());

    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_WinSAT", &rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_Nothing", &rows),
              platform::kSurveyErrorInvalidClass);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Storage, "SELECT * FROM Win32_WinSAT", &rows),
              platform::kSurveyErrorInvalidClass);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELEC * FROM Win32_WinSAT", &rows),
              platform::kSurveyErrorInvalidQuery);

    source.FailClass(ESurveyNamespace::Cimv2, "Win32_WinSAT", int32_t(0x80041006));
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_WinSAT", &rows),
              int32_t(0x80041006));
}

TEST(SurveyQuery, AssociatorsFollowTheScriptedLinks) {
    platform::ScriptedSurveySource source;
    platform::ScopedSurveySource scope(&source);
    SSurveyObject partition;
    partition.Set("DeviceID", SSurveyValue::Text("sda2"));
    source.DeclareClass(ESurveyNamespace::Cimv2, "Win32_LogicalDisk");
    source.AddAssociator(ESurveyNamespace::Cimv2, "Win32_LogicalDisk", "DeviceID", "/home", "Win32_DiskPartition",
                         partition);
    std::vector<SSurveyObject> rows;
    EXPECT_EQ(platform::ExecuteSurveyQuery(
                  ESurveyNamespace::Cimv2,
                  "ASSOCIATORS OF {Win32_LogicalDisk.DeviceID='/home'} WHERE ResultClass=Win32_DiskPartition", &rows),
              0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("DeviceID")->m_sText, "sda2");
    EXPECT_EQ(platform::ExecuteSurveyQuery(
                  ESurveyNamespace::Cimv2,
                  "ASSOCIATORS OF {Win32_LogicalDisk.DeviceID='/'} WHERE ResultClass=Win32_DiskPartition", &rows),
              0);
    EXPECT_TRUE(rows.empty());
}

// ---- the machine's source on a fake tree ----------------------------------------------------------

std::vector<uint8_t> MemoryDevice(uint16_t sizeMb, uint16_t configuredSpeed, const char* partNumber) {
    std::vector<uint8_t> raw(0x28, 0);
    raw[0] = 17;
    raw[1] = 0x28;
    raw[0x0C] = uint8_t(sizeMb & 0xFF);
    raw[0x0D] = uint8_t(sizeMb >> 8);
    raw[0x1A] = 1; // part number: string 1
    raw[0x20] = uint8_t(configuredSpeed & 0xFF);
    raw[0x21] = uint8_t(configuredSpeed >> 8);
    for (const char* p = partNumber; *p != '\0'; ++p) raw.push_back(uint8_t(*p));
    raw.push_back(0);
    raw.push_back(0);
    return raw;
}

class SystemSource : public testing::Test {
protected:
    void SetUp() override {
        m_Tree.File("/sys/class/dmi/id/bios_vendor", "Firmware Works\n");
        m_Tree.File("/sys/class/dmi/id/bios_version", " 1.4.2 \n");
        m_Tree.File("/sys/class/dmi/id/board_vendor", "Board Maker\n");
        m_Tree.File("/sys/class/dmi/id/board_name", "B650-PLUS\n");
        m_Tree.File("/sys/class/dmi/id/sys_vendor", "System Maker\n");
        m_Tree.File("/sys/class/dmi/id/product_name", "Tower 9\n");
        m_Tree.File("/sys/class/dmi/id/chassis_type", "10\n");
        m_Tree.Bytes("/sys/firmware/dmi/entries/17-0/raw", MemoryDevice(8192, 4800, "KF548C38-8 "));
        m_Tree.Bytes("/sys/firmware/dmi/entries/17-1/raw", MemoryDevice(0, 0, ""));
        m_Tree.Bytes("/sys/firmware/dmi/entries/17-2/raw", MemoryDevice(16384, 4800, "KF548C38-16"));
        m_Tree.File("/sys/firmware/dmi/entries/16-0/raw", "other table");
        m_Tree.File("/proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 7700X 8-Core Processor\ncpu MHz\t\t: 4499.620\n");
        m_Tree.File("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "5573000\n");
        m_Tree.File("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n");
        m_Tree.File("/usr/share/misc/pci.ids",
                    "# comment\n10de  NVIDIA Corporation\n\t2684  AD102 [GeForce RTX 4090]\n\t\t10de 167c  sub\n"
                    "8086  Intel Corporation\n\t7a50  Raptor Lake High Definition Audio Controller\n"
                    "C 00  Unclassified device\n\t00  Non-VGA unclassified device\n");
        PciDevice("0000:01:00.0", 0x10de, 0x2684, 0x10de, 0x167c, 0xa1);
        PciDevice("0000:00:1f.3", 0x8086, 0x7a50, 0x1043, 0x8882, 0x11);
        m_Tree.File("/proc/asound/cards",
                    " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000 irq 32\n"
                    " 1 [Headset        ]: USB-Audio - USB Headset\n                      Maker USB Headset at usb-0000:00:14.0-2\n");
        m_Tree.Link("/sys/class/sound/card0/device", "../../../devices/pci0000:00/0000:00:1f.3");
        m_Tree.Link("/sys/class/sound/card1/device", "../../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0");
    }

    void PciDevice(const std::string& address, int vendor, int device, int subVendor, int subDevice, int revision) {
        char text[16];
        const std::string folder = "/sys/devices/pci0000:00/" + address;
        snprintf(text, sizeof text, "0x%04x\n", vendor);
        m_Tree.File(folder + "/vendor", text);
        snprintf(text, sizeof text, "0x%04x\n", device);
        m_Tree.File(folder + "/device", text);
        snprintf(text, sizeof text, "0x%04x\n", subVendor);
        m_Tree.File(folder + "/subsystem_vendor", text);
        snprintf(text, sizeof text, "0x%04x\n", subDevice);
        m_Tree.File(folder + "/subsystem_device", text);
        snprintf(text, sizeof text, "0x%02x\n", revision);
        m_Tree.File(folder + "/revision", text);
        m_Tree.Link("/sys/bus/pci/devices/" + address, "../../../devices/pci0000:00/" + address);
    }

    std::vector<SSurveyObject> Query(ESurveyNamespace space, const char* text) {
        platform::ScopedSurveySource scope(&m_Source);
        std::vector<SSurveyObject> rows;
        EXPECT_EQ(platform::ExecuteSurveyQuery(space, text, &rows), 0) << text;
        return rows;
    }

    static std::string Text(const SSurveyObject& object, const char* name) {
        const SSurveyValue* value = object.Get(name);
        return value != nullptr ? value->m_sText : "<missing>";
    }

    SurveyTree m_Tree;
    platform::SystemSurveySource m_Source{m_Tree.Root()};
};

TEST_F(SystemSource, FirmwareTablesGiveBoardBiosSystemAndChassis) {
    auto rows = Query(ESurveyNamespace::Cimv2, "SELECT Manufacturer, Name, CurrentLanguage FROM Win32_BIOS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], "Manufacturer"), "Firmware Works");
    EXPECT_EQ(Text(rows[0], "Name"), "1.4.2");
    EXPECT_EQ(rows[0].Get("CurrentLanguage"), nullptr);

    rows = Query(ESurveyNamespace::Cimv2, "SELECT Manufacturer, Product FROM Win32_BaseBoard");
    EXPECT_EQ(Text(rows[0], "Product"), "B650-PLUS");
    rows = Query(ESurveyNamespace::Cimv2, "SELECT Manufacturer, Model FROM Win32_ComputerSystem");
    EXPECT_EQ(Text(rows[0], "Model"), "Tower 9");
    rows = Query(ESurveyNamespace::Cimv2, "SELECT ChassisTypes FROM Win32_SystemEnclosure");
    const SSurveyValue* chassis = rows[0].Get("ChassisTypes");
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(chassis->m_nCimType, platform::kCimUInt16 | platform::kCimArrayFlag);
    EXPECT_EQ(chassis->m_aIntegers, (std::vector<int64_t>{10}));
}

TEST_F(SystemSource, MemoryModulesComeFromTheFirmwareTables) {
    const auto rows = Query(ESurveyNamespace::Cimv2, "SELECT ConfiguredClockSpeed, PartNumber, Capacity FROM Win32_PhysicalMemory");
    ASSERT_EQ(rows.size(), 2u); // the empty slot is left out
    EXPECT_EQ(Text(rows[0], "Capacity"), "8589934592");
    EXPECT_EQ(rows[0].Get("Capacity")->m_nCimType, platform::kCimUInt64);
    EXPECT_EQ(Text(rows[0], "PartNumber"), "KF548C38-8");
    EXPECT_EQ(rows[0].Get("ConfiguredClockSpeed")->m_nInteger, 4800);
    EXPECT_EQ(Text(rows[1], "Capacity"), "17179869184");
}

TEST_F(SystemSource, TheProcessorComesFromCpuinfoAndTheFrequencyDriver) {
    const auto rows = Query(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_Processor");
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], "Manufacturer"), "AuthenticAMD");
    EXPECT_EQ(Text(rows[0], "Name"), "AMD Ryzen 7 7700X 8-Core Processor");
    EXPECT_EQ(rows[0].Get("CurrentClockSpeed")->m_nInteger, 4500);
    EXPECT_EQ(rows[0].Get("CurrentClockSpeed")->m_nCimType, platform::kCimUInt32);
    EXPECT_EQ(rows[0].Get("MaxClockSpeed")->m_nInteger, 5573);
#if defined(__x86_64__)
    EXPECT_EQ(rows[0].Get("Architecture")->m_nInteger, 9);
    EXPECT_EQ(Text(rows[0], "ProcessorId").size(), 16u);
#endif
}

TEST_F(SystemSource, TheOperatingSystemNamesItself) {
    const auto rows = Query(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_OperatingSystem");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], "Caption"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Text(rows[0], "Manufacturer"), "Debian GNU/Linux");
    EXPECT_FALSE(Text(rows[0], "Version").empty());
    const SSurveyValue* zone = rows[0].Get("CurrentTimeZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->m_nCimType, platform::kCimSInt16);
}

TEST_F(SystemSource, PciDevicesAndSoundCardsAreNamed) {
    auto rows = Query(ESurveyNamespace::Cimv2, "SELECT Manufacturer, Name, DeviceID FROM Win32_PnPEntity");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(rows[0], "DeviceID"), "PCI\\VEN_8086&DEV_7A50&SUBSYS_88821043&REV_11\\0000:00:1f.3");
    EXPECT_EQ(Text(rows[0], "Manufacturer"), "Intel Corporation");
    EXPECT_EQ(Text(rows[1], "Name"), "AD102 [GeForce RTX 4090]");

    rows = Query(ESurveyNamespace::Cimv2, "SELECT Manufacturer, ProductName, PNPDeviceID FROM Win32_SoundDevice");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(rows[0], "ProductName"), "HDA Intel PCH");
    EXPECT_EQ(Text(rows[0], "Manufacturer"), "Intel Corporation");
    EXPECT_EQ(Text(rows[0], "PNPDeviceID"), "PCI\\VEN_8086&DEV_7A50&SUBSYS_88821043&REV_11\\0000:00:1f.3");
    EXPECT_EQ(Text(rows[1], "ProductName"), "USB Headset");
    EXPECT_EQ(Text(rows[1], "PNPDeviceID"), "1-2:1.0");
    EXPECT_EQ(rows[1].Get("Manufacturer"), nullptr);
}

TEST_F(SystemSource, DisksArePartitionsDrivesAndPhysicalDisks) {
    // sda with a partition sda2 and a solid-state flag; a device-mapper volume on sda2; a loop device.
    m_Tree.Link("/sys/class/block/sda2", "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");
    m_Tree.File("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2/partition", "2\n");
    m_Tree.Link("/sys/class/block/dm-0", "../../devices/virtual/block/dm-0");
    m_Tree.Folder("/sys/devices/virtual/block/dm-0/slaves");
    m_Tree.Link("/sys/devices/virtual/block/dm-0/slaves/sda2", "../../../../pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");
    m_Tree.Link("/sys/block/sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    const std::string sda = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    m_Tree.File(sda + "/device/model", "Samsung SSD 870 \n");
    m_Tree.File(sda + "/removable", "0\n");
    m_Tree.File(sda + "/queue/rotational", "0\n");
    m_Tree.File(sda + "/dev", "8:0\n");
    m_Tree.File("/run/udev/data/b8:0", "S:disk/by-id/x\nE:ID_SERIAL_SHORT=S5STNF0R123\n");
    m_Tree.Link("/sys/block/loop0", "../devices/virtual/block/loop0");
    m_Tree.Folder("/sys/devices/virtual/block/loop0");

    platform::ScopedSurveySource scope(&m_Source);
    std::vector<SSurveyObject> rows;
    for (const char* partition : {"sda2", "dm-0"}) {
        const std::string text = std::string("ASSOCIATORS OF {Win32_DiskPartition.DeviceID='") + partition +
                                 "'} WHERE ResultClass=Win32_DiskDrive";
        ASSERT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, text.c_str(), &rows), 0);
        ASSERT_EQ(rows.size(), 1u) << partition;
        EXPECT_EQ(Text(rows[0], "Model"), "Samsung SSD 870");
        EXPECT_EQ(Text(rows[0], "SerialNumber"), "S5STNF0R123");
        EXPECT_EQ(Text(rows[0], "MediaType"), "Fixed hard disk media");
        EXPECT_EQ(Text(rows[0], "PNPDeviceID"), "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    }
    // Names that are no block device, or try to leave the folder, give nothing.
    for (const char* partition : {"nvme9n1p1", "../../etc", ""}) {
        const std::string text = std::string("ASSOCIATORS OF {Win32_DiskPartition.DeviceID='") + partition +
                                 "'} WHERE ResultClass=Win32_DiskDrive";
        ASSERT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, text.c_str(), &rows), 0);
        EXPECT_TRUE(rows.empty()) << partition;
    }

    ASSERT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Storage,
                                           "SELECT * FROM MSFT_PhysicalDisk WHERE SerialNumber = 'S5STNF0R123'", &rows),
              0);
    ASSERT_EQ(rows.size(), 1u); // the loop device has no device: not a physical disk
    EXPECT_EQ(rows[0].Get("MediaType")->m_nInteger, 4);
    EXPECT_EQ(rows[0].Get("MediaType")->m_nCimType, platform::kCimUInt16);
}

TEST_F(SystemSource, TheLogicalDiskOfAFolderHasItsSizeAndPartition) {
    platform::ScopedSurveySource scope(&m_Source);
    std::vector<SSurveyObject> rows;
    ASSERT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2,
                                           "SELECT Size,FreeSpace FROM Win32_LogicalDisk WHERE DeviceID='/'", &rows),
              0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("Size")->m_nCimType, platform::kCimUInt64);
    EXPECT_GT(std::stoull(Text(rows[0], "Size")), 0u);
    EXPECT_LE(std::stoull(Text(rows[0], "FreeSpace")), std::stoull(Text(rows[0], "Size")));

    struct stat info;
    ASSERT_EQ(stat(m_Tree.Root().c_str(), &info), 0);
    if (major(info.st_dev) == 0) GTEST_SKIP() << "the test folder lies on a file system without a block device";
    m_Tree.Link("/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)),
                "../../devices/pci0000:00/0000:00:17.0/block/sdb/sdb3");
    const std::string text = "ASSOCIATORS OF {Win32_LogicalDisk.DeviceID=" + platform::QuoteWqlValue(m_Tree.Root()) +
                             "} WHERE ResultClass=Win32_DiskPartition";
    ASSERT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, text.c_str(), &rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], "DeviceID"), "sdb3");
}

TEST_F(SystemSource, UnknownClassesAndNamespacesAreErrors) {
    platform::ScopedSurveySource scope(&m_Source);
    std::vector<SSurveyObject> rows;
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_Fan", &rows),
              platform::kSurveyErrorInvalidClass);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Wmi, "SELECT * FROM Win32_BIOS", &rows),
              platform::kSurveyErrorInvalidClass);
    EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, "SELECT * FROM Win32_WinSAT", &rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(m_Source.Connect(ESurveyNamespace(7)), platform::kSurveyErrorInvalidNamespace);
}

TEST(SystemSourceEmpty, AMachineWithoutTheFilesGivesObjectsWithoutProperties) {
    SurveyTree tree;
    platform::SystemSurveySource source(tree.Root());
    platform::ScopedSurveySource scope(&source);
    std::vector<SSurveyObject> rows;
    for (const char* text : {"SELECT * FROM Win32_BIOS", "SELECT * FROM Win32_PhysicalMemory",
                             "SELECT * FROM Win32_SoundDevice", "SELECT * FROM Win32_PnPEntity",
                             "SELECT * FROM Win32_NetworkAdapterConfiguration"}) {
        EXPECT_EQ(platform::ExecuteSurveyQuery(ESurveyNamespace::Cimv2, text, &rows), 0) << text;
        for (const SSurveyObject& row : rows) EXPECT_EQ(row.Get("Manufacturer"), nullptr) << text;
    }
}

} // namespace
