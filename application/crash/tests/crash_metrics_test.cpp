// The crash metrics file: building, obscuring, writing on a real fault, reading back, checking
// and deleting; the report object; the key-value lines; the exception texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "application/crash/CrashMetrics.h"
#include "application/crash/ExceptionDescription.h"
#include "application/crash/tests/CrashTestSupport.h"
#include "platform/crash/CrashHandler.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/reflection/ZDynamicObject.h"

namespace {

using crash_test::ScopedDataHome;
using crash_test::ZTestApplication;

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

std::string Text(const ZDynamicObject& report, const char* path) {
    const ZDynamicObject* value = report.GetByPath(ZString::FromCString(path));
    if (value == nullptr) return "<missing>";
    const ZString* text = value->GetValue().GetValue<ZString>();
    return text != nullptr ? S(*text) : "<not a text>";
}

double Number(const ZDynamicObject& report, const char* path) {
    const ZDynamicObject* value = report.GetByPath(ZString::FromCString(path));
    if (value == nullptr) return -1.0;
    const double* number = value->GetValue().GetValue<double>();
    return number != nullptr ? *number : -2.0;
}

std::vector<std::string> Keys(const ZDynamicObject& object) {
    std::vector<std::string> keys;
    if (const auto* members = object.GetMembers())
        for (uint32_t i = 0; i < members->Size(); ++i) keys.push_back(S((*members)[i].sKey));
    return keys;
}

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void SetUpApplication(ZTestApplication& application) {
    application.SetProperty("Scene"_zs, "assembly:/scenes/harbour/harbour.entity"_zs);
    application.SetProperty("NetRole"_zs, "host"_zs);
    application.SetProperty("SystemInfo"_zs, "System Info:\n CPU Vendor : GenuineIntel\n Cores = 8 logical\n"_zs);
    application.SetProperty("SettingsInfo"_zs, " Resolution = 1920x1080\n"_zs);
    // Too long for its 32-byte area: stays empty.
    application.SetProperty("OnlineServerVersion"_zs, "a server version text that is far too long"_zs);
    SMatrix43 camera{};
    camera.XAxis.x = 1.0f;
    camera.YAxis.y = 1.0f;
    camera.ZAxis.z = 1.0f;
    camera.Trans = {1.5f, -2.0f, 1e7f};
    application.SetCameraTransform(camera);
}

// ---- building and obscuring ------------------------------------------------------------------

class CrashMetrics : public testing::Test {
protected:
    void SetUp() override { SetUpApplication(m_Application); }
    void TearDown() override { UninstallCrashReporter(); }

    ZTestApplication m_Application;
    ScopedDataHome m_Home;
};

TEST_F(CrashMetrics, TheRecordHoldsTheExceptionThePropertiesAndTheProcess) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    platform::SExceptionRecord exception;
    exception.m_nCode = platform::kExceptionAccessViolation;
    exception.m_nFlags = 0;
    exception.m_nAddress = 0x7FF6ABCD1234;
    exception.m_nNumberParameters = 2;
    exception.m_aInformation[0] = 1;
    exception.m_aInformation[1] = 0x10;
    platform::SExceptionPointers pointers{&exception, nullptr};

    auto* record = new SCrashMetricsRecord;
    BuildCrashMetrics(*record, pointers);
    EXPECT_EQ(record->m_nMagic, kCrashMetricsMagic);
    EXPECT_EQ(record->m_nVersion, 5u);
    EXPECT_NE(record->m_nUptimeMs, UINT64_MAX);
    EXPECT_STREQ(record->m_szScene, "assembly:/scenes/harbour/harbour.entity");
    EXPECT_STREQ(record->m_szNetRole, "host");
    EXPECT_STREQ(record->m_szServerVersion, "");
    EXPECT_STREQ(record->m_szVrData, "");
    EXPECT_EQ(std::string(record->m_szOperatingSystem).rfind("Linux ", 0), 0u);
    EXPECT_STREQ(record->m_szCamera, "1,0,0, 0,1,0, 0,0,1, 1.5,-2,1e+07");
    EXPECT_EQ(record->m_nExceptionCode, 0xC0000005u);
    EXPECT_EQ(record->m_nExceptionAddress, 0x7FF6ABCD1234u);
    EXPECT_EQ(record->m_nNumberParameters, 2u);
    EXPECT_EQ(record->m_aParameters[0], 1u);
    EXPECT_EQ(record->m_aParameters[1], 0x10u);
    EXPECT_EQ(record->m_nHash, HashCrashMetrics(*record));

    // The modules: this program with its build id, in the record's form.
    const std::string modules = record->m_szModuleList;
    EXPECT_NE(modules.find("application_crash_tests;"), std::string::npos) << modules;
    EXPECT_NE(modules.back(), ';');
    // The stack: upper-case hexadecimal addresses separated by ";".
    const std::string stack = record->m_szCallStack;
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.find_first_not_of("0123456789ABCDEF;"), std::string::npos) << stack;
    EXPECT_NE(stack.back(), ';');
    // Bytes after each text's terminator are zero.
    const size_t sceneLength = strlen(record->m_szScene);
    for (size_t i = sceneLength; i < sizeof record->m_szScene; ++i) ASSERT_EQ(record->m_szScene[i], 0);
    delete record;
}

TEST_F(CrashMetrics, ObscuringTwiceGivesTheSameBytesBack) {
    auto* record = new SCrashMetricsRecord;
    platform::SExceptionRecord exception;
    exception.m_nCode = platform::kExceptionIntDivideByZero;
    BuildCrashMetrics(*record, platform::SExceptionPointers{&exception, nullptr});
    std::vector<char> plain(reinterpret_cast<char*>(record), reinterpret_cast<char*>(record) + sizeof *record);
    ScrambleCrashMetrics(*record);
    EXPECT_NE(memcmp(plain.data(), record, sizeof *record), 0);
    ScrambleCrashMetrics(*record);
    EXPECT_EQ(memcmp(plain.data(), record, sizeof *record), 0);
    delete record;
}

TEST_F(CrashMetrics, AWrittenRecordReadsBackAndTheFileIsDeleted) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    const std::string path = S(GetCrashMetricsPath());
    EXPECT_EQ(path, m_Home.GameFolder() + "crash_metrics.dat");

    platform::SExceptionRecord exception;
    exception.m_nCode = 0xE06D7363;
    exception.m_nFlags = 1;
    exception.m_nAddress = 0xABCDEF;
    exception.m_nNumberParameters = 3;
    exception.m_aInformation[0] = 0x19930520;
    exception.m_aInformation[1] = 0xDEADBEEF;
    exception.m_aInformation[2] = 0x7FFFFFFFFFFFFFFF;
    WriteCrashMetrics(platform::SExceptionPointers{&exception, nullptr});
    ASSERT_EQ(ReadFile(path).size(), kCrashMetricsSize);

    ZDynamicObject report;
    ASSERT_TRUE(ReadCrashMetricsReport(report));
    EXPECT_FALSE(Exists(path));

    EXPECT_EQ(Keys(report), (std::vector<std::string>{"Name", "Properties"}));
    EXPECT_EQ(Text(report, "Name"), "CrashMetricsWin32");
    const ZDynamicObject& properties = report.Get("Properties"_zs);
    EXPECT_EQ(Keys(properties),
              (std::vector<std::string>{"UptimeMs", "Scene", "NetRole", "ServerVersion", "SystemInfo", "SettingsInfo",
                                        "GpuBreadcrumbs", "VrData", "VrDescription", "OperatingSystem", "ModuleList",
                                        "Callstack", "Camera", "ExceptionData"}));
    EXPECT_EQ(Text(report, "Properties.Scene"), "assembly:/scenes/harbour/harbour.entity");
    EXPECT_EQ(Text(report, "Properties.ServerVersion"), "");
    EXPECT_EQ(Keys(properties.Get("SystemInfo"_zs)), (std::vector<std::string>{"CPUVendor", "Cores"}));
    EXPECT_EQ(Text(report, "Properties.SystemInfo.CPUVendor"), "GenuineIntel");
    EXPECT_EQ(Text(report, "Properties.SystemInfo.Cores"), "8 logical");
    EXPECT_EQ(Text(report, "Properties.SettingsInfo.Resolution"), "1920x1080");
    EXPECT_EQ(Text(report, "Properties.Camera"), "1,0,0, 0,1,0, 0,0,1, 1.5,-2,1e+07");
    EXPECT_GE(Number(report, "Properties.UptimeMs"), 0.0);

    const ZDynamicObject& data = properties.Get("ExceptionData"_zs);
    EXPECT_EQ(Keys(data), (std::vector<std::string>{"Code", "Flags", "Address", "NumParameters", "Information_01",
                                                    "Information_02", "Information_03"}));
    EXPECT_EQ(Number(report, "Properties.ExceptionData.Code"), double(0xE06D7363u));
    EXPECT_EQ(Number(report, "Properties.ExceptionData.Flags"), 1.0);
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Address"), "ABCDEF");
    EXPECT_EQ(Number(report, "Properties.ExceptionData.NumParameters"), 3.0);
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Information_01"), "19930520");
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Information_02"), "DEADBEEF");
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Information_03"), "7FFFFFFFFFFFFFFF");

    // Nothing there any more: no report.
    EXPECT_FALSE(ReadCrashMetricsReport(report));
    EXPECT_TRUE(report.IsNull());
}

TEST_F(CrashMetrics, AnyChangedByteMakesTheReaderDiscardTheFile) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    const std::string path = S(GetCrashMetricsPath());
    platform::SExceptionRecord exception;
    exception.m_nCode = platform::kExceptionBreakpoint;
    WriteCrashMetrics(platform::SExceptionPointers{&exception, nullptr});
    const std::vector<char> good = ReadFile(path);
    ASSERT_EQ(good.size(), kCrashMetricsSize);

    // Magic, version, a text, the exception code, the hash, and the file cut short.
    for (size_t offset : {size_t(0), size_t(4), size_t(16), size_t(20000), size_t(37712), size_t(37760), size_t(37767)}) {
        std::vector<char> bad = good;
        bad[offset] = char(bad[offset] ^ 0x01);
        WriteFile(path, bad);
        ZDynamicObject report;
        EXPECT_FALSE(ReadCrashMetricsReport(report)) << "offset " << offset;
        EXPECT_TRUE(report.IsNull());
        EXPECT_FALSE(Exists(path)) << "offset " << offset;
    }
    WriteFile(path, std::vector<char>(good.begin(), good.begin() + 1000));
    ZDynamicObject report;
    EXPECT_FALSE(ReadCrashMetricsReport(report));
    EXPECT_FALSE(Exists(path));
}

TEST_F(CrashMetrics, StartUpSaysWhatItFoundAndLeavesAnythingButAFileAlone) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    const std::string path = S(GetCrashMetricsPath());
    struct SCase {
        const char* m_pName;
        void (*m_pMake)(const std::string& path);
        const char* m_pLine;  // the line start-up prints, after the program's name
        bool m_bStays;
    };
    const SCase cases[] = {
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
         " is not a file, so it was left alone; crash reports can't be kept until it is moved away", true},
        // A pipe is never opened in a way that waits for a writer.
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         " is not a file, so it was left alone; crash reports can't be kept until it is moved away", true},
        {"a damaged file", [](const std::string& p) { WriteFile(p, std::vector<char>(100, 'x')); },
         "a damaged crash report of an earlier run was discarded (", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pName);
        c.m_pMake(path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CollectPreviousCrashReport());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.m_pLine), std::string::npos) << out;
        EXPECT_NE(out.find(path), std::string::npos) << out;
        EXPECT_EQ(Exists(path), c.m_bStays);
        (void)remove(path.c_str());
    }
    // Nothing there: nothing to say.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CollectPreviousCrashReport());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CrashMetrics, WithoutTheFolderNothingIsWritten) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    const std::string path = S(GetCrashMetricsPath());
    ASSERT_EQ(rmdir(m_Home.GameFolder().c_str()), 0);
    platform::SExceptionRecord exception;
    WriteCrashMetrics(platform::SExceptionPointers{&exception, nullptr});
    EXPECT_FALSE(Exists(path));
}

TEST_F(CrashMetrics, StartUpKeepsAnEarlierRunsReportForTheOnlineCore) {
    ASSERT_TRUE(InstallCrashReporter(m_Application));
    platform::SExceptionRecord exception;
    exception.m_nCode = platform::kExceptionStackOverflow;
    WriteCrashMetrics(platform::SExceptionPointers{&exception, nullptr});

    ZDynamicObject report;
    EXPECT_TRUE(CollectPreviousCrashReport());
    EXPECT_FALSE(Exists(S(GetCrashMetricsPath())));
    ASSERT_TRUE(TakePendingCrashReport(report));
    EXPECT_EQ(Number(report, "Properties.ExceptionData.Code"), double(0xC00000FDu));
    EXPECT_FALSE(TakePendingCrashReport(report)); // taken once
    EXPECT_FALSE(CollectPreviousCrashReport());
}

// ---- a real fault ---------------------------------------------------------------------------

void CrashInChild() {
    static ZTestApplication application;
    SetUpApplication(application);
    InstallCrashReporter(application);
    platform::CauseTestFault("segv");
    _exit(3);
}

TEST(CrashMetricsDeathTest, AFaultWritesTheFileThatTheNextRunReadsBack) {
    // The child must share this test's data folder: fork it without running the test again.
    GTEST_FLAG_SET(death_test_style, "fast");
    ScopedDataHome home;
    const std::string path = home.GameFolder() + "crash_metrics.dat";
    // The fault ends the child by its signal, or in a sanitizer build through the sanitizer's
    // report, which comes after the crash filter's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool kSanitizer = true;
#else
    constexpr bool kSanitizer = false;
#endif
    const auto endedByFault = [kSanitizer](int status) {
        if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGSEGV;
        return kSanitizer && WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3;
    };
    EXPECT_EXIT(CrashInChild(), endedByFault, "");

    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0) << "no crash metrics file";
    EXPECT_EQ(size_t(info.st_size), kCrashMetricsSize);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ZDynamicObject report;
    ASSERT_TRUE(ReadCrashMetricsReportFrom(path.c_str(), report));
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(Number(report, "Properties.ExceptionData.Code"), double(0xC0000005u));
    EXPECT_EQ(Number(report, "Properties.ExceptionData.NumParameters"), 2.0);
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Information_01"), "1"); // a write
    EXPECT_EQ(Text(report, "Properties.ExceptionData.Information_02"), "0"); // at address 0
    EXPECT_EQ(Text(report, "Properties.Scene"), "assembly:/scenes/harbour/harbour.entity");
    EXPECT_EQ(Text(report, "Properties.NetRole"), "host");
    EXPECT_EQ(Text(report, "Properties.Camera"), "1,0,0, 0,1,0, 0,0,1, 1.5,-2,1e+07");
    EXPECT_NE(Text(report, "Properties.ModuleList").find("application_crash_tests;"), std::string::npos);
    // The stack starts at the faulting instruction.
    const std::string stack = Text(report, "Properties.Callstack");
    const std::string address = Text(report, "Properties.ExceptionData.Address");
    EXPECT_EQ(stack.substr(0, address.size() + 1), address + ";");
}

// ---- key-value lines and exception texts --------------------------------------------------------

TEST(ParseKeyValueLines, KeysLoseTheirBlanksValuesTheirOuterOnes) {
    TArray<TPair<ZString, ZString>> pairs;
    ParseKeyValueLines("Graphics Card : NVIDIA\nDriver Version=551 beta 2\n"_zs, pairs);
    ASSERT_EQ(pairs.Size(), 2u);
    EXPECT_EQ(S(pairs[0].m_key), "GraphicsCard");
    EXPECT_EQ(S(pairs[0].m_value), "NVIDIA");
    EXPECT_EQ(S(pairs[1].m_key), "DriverVersion");
    EXPECT_EQ(S(pairs[1].m_value), "551 beta 2");
}

TEST(ParseKeyValueLines, LinesWithoutAKeyOrValueAreLeftOutAndValuesEndAtTheNextSeparator) {
    TArray<TPair<ZString, ZString>> pairs;
    ParseKeyValueLines("System Info:\nno separator\n = orphan\nTime: 12:30\r\nA=b=c\n\nlast:one"_zs, pairs);
    ASSERT_EQ(pairs.Size(), 3u);
    EXPECT_EQ(S(pairs[0].m_key), "Time");
    EXPECT_EQ(S(pairs[0].m_value), "12");
    EXPECT_EQ(S(pairs[1].m_key), "A");
    EXPECT_EQ(S(pairs[1].m_value), "b");
    EXPECT_EQ(S(pairs[2].m_key), "last");
    EXPECT_EQ(S(pairs[2].m_value), "one");
}

TEST(DescribeException, CodesGiveTheirTexts) {
    struct {
        uint32_t code;
        uint64_t p0, p1;
        const char* text;
    } const cases[] = {
        {0xC0000005, 1, 0x10, "Access violation writing 0x10"},
        {0xC0000005, 0, 0xdeadbeef, "Access violation reading 0xdeadbeef"},
        {0xC0000094, 0, 0, "Integer divide by zero"},
        {0xC00000FD, 0, 0, "Stack overflow"},
        {0x80000003, 0, 0, "Breakpoint"},
        {0xC0000092, 0, 0, "FPU stack check"},
        {0xE06D7363, 0, 0, "Unknown (0xE06D7363)"},
        {0x40000015, 0, 0, "Unknown (0x40000015)"},
    };
    for (const auto& c : cases) {
        platform::SExceptionRecord record;
        record.m_nCode = c.code;
        record.m_aInformation[0] = c.p0;
        record.m_aInformation[1] = c.p1;
        char buffer[256];
        EXPECT_STREQ(DescribeException(record, buffer), c.text);
    }
}

TEST(PrintExceptionAndExitDeathTest, PrintsTheCodeAndEndsWithMinusOne) {
    platform::SExceptionRecord record;
    record.m_nCode = platform::kExceptionIllegalInstruction;
    EXPECT_EXIT(PrintExceptionAndExit(record), testing::ExitedWithCode(255),
                "exception: Illegal instruction \\(C000001D\\)");
}

} // namespace
