// The crash layer: fixed-buffer text, the signal-safe helpers and the fault handler, with real
// faults in child processes (death tests) and raised ones in the test mode.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashSafe.h"
#include "platform/crash/SafeText.h"
#include "platform/crash/UserIdentity.h"

namespace {

// How a fault ends the process: by its signal, or, in a sanitizer build, through the sanitizer's
// own report (its handler was there first, and the fault goes on to it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHandlesFaults = true;
#else
constexpr bool kSanitizerHandlesFaults = false;
#endif

std::function<bool(int)> EndedByFault(int signal) {
    return [signal](int status) {
        if (WIFSIGNALED(status)) return WTERMSIG(status) == signal;
        return kSanitizerHandlesFaults && WIFEXITED(status) && WEXITSTATUS(status) != 0;
    };
}

std::string G(double value) {
    char buffer[64];
    platform::SafeText text(buffer, sizeof buffer);
    text.AppendFloatG(value);
    return buffer;
}

std::string PrintfG(double value) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

TEST(SafeText, FloatsReadAsPrintfWritesThem) {
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.5, 123456.0, 1234567.0, 999999.5, 9999995.0,
                             1e-4, 9.9999e-5, 1e-5, 0.000123456789, 3.14159265, -2.5e10, 1e100, 7.9f, 0.3f,
                             1.0f / 3.0f, 65504.0f, 1e-38f, 3.4e38f, 100.0, 1e6, 123.456, 0.001};
    for (double value : values) EXPECT_EQ(G(value), PrintfG(value)) << "value " << value;
    EXPECT_EQ(G(1.0 / 0.0), "inf");
    EXPECT_EQ(G(-1.0 / 0.0), "-inf");
}

TEST(SafeText, IntegersAndHex) {
    char buffer[128];
    platform::SafeText text(buffer, sizeof buffer);
    text.AppendUnsigned(0);
    text.AppendChar(';');
    text.AppendUnsigned(18446744073709551615ull);
    text.AppendChar(';');
    text.AppendSigned(-9223372036854775807ll - 1);
    text.AppendChar(';');
    text.AppendHex(0x7FF6ABCD0000ull);
    text.AppendChar(';');
    text.AppendHex(0x2a, 8, false);
    EXPECT_STREQ(buffer, "0;18446744073709551615;-9223372036854775808;7FF6ABCD0000;0000002a");
    EXPECT_FALSE(text.Overflowed());
}

TEST(SafeText, AnAppendThatDoesNotFitIsCutAndMarked) {
    char buffer[8];
    platform::SafeText text(buffer, sizeof buffer);
    text.Append("abc;");
    const size_t mark = text.Length();
    text.Append("defghij;");
    EXPECT_TRUE(text.Overflowed());
    EXPECT_STREQ(buffer, "abc;def");
    text.Truncate(mark);
    EXPECT_FALSE(text.Overflowed());
    EXPECT_STREQ(buffer, "abc;");
    text.RemoveLast();
    EXPECT_STREQ(buffer, "abc");
}

// ---- helpers ---------------------------------------------------------------------------------

class CrashSafe : public testing::Test {
protected:
    void SetUp() override { platform::PrepareCrashSafeHelpers(); }
};

TEST_F(CrashSafe, WritesTheWholeFileAndReplacesAnOldOne) {
    char folder[] = "/tmp/crash-safe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/out.dat";
    std::vector<char> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    ASSERT_TRUE(platform::WriteWholeFileSafe(path.c_str(), "old contents that are longer", 28));
    ASSERT_TRUE(platform::WriteWholeFileSafe(path.c_str(), bytes.data(), bytes.size()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    unlink(path.c_str());
    // A missing folder is not created.
    EXPECT_FALSE(platform::WriteWholeFileSafe((std::string(folder) + "/missing/out.dat").c_str(), "x", 1));
    rmdir(folder);
}

TEST_F(CrashSafe, TheUptimeIsKnown) {
    const uint64_t uptime = platform::GetProcessUptimeMs();
    EXPECT_NE(uptime, UINT64_MAX);
    // The process started after the machine booted.
    std::ifstream in("/proc/uptime");
    double bootSeconds = 0;
    in >> bootSeconds;
    EXPECT_LE(double(uptime), bootSeconds * 1000.0 + 1000.0);
}

__attribute__((noinline)) void CaptureTwice(std::vector<uint64_t>& all, std::vector<uint64_t>& fromCaller) {
    all.resize(64);
    all.resize(size_t(platform::CaptureStackBackTrace(0, all.data(), 64)));
    ASSERT_GE(all.size(), 2u);
    fromCaller.resize(64);
    fromCaller.resize(size_t(platform::CaptureStackBackTrace(all[1], fromCaller.data(), 64)));
}

TEST_F(CrashSafe, TheStackStartsAtTheGivenAddress) {
    std::vector<uint64_t> all;
    std::vector<uint64_t> fromCaller;
    CaptureTwice(all, fromCaller);
    ASSERT_FALSE(fromCaller.empty());
    // all[0] is in CaptureTwice, all[1] in this test: the second list starts there.
    EXPECT_EQ(fromCaller[0], all[1]);
    EXPECT_EQ(fromCaller.size(), all.size() - 1);
    // The capacity is respected.
    uint64_t two[2];
    EXPECT_EQ(platform::CaptureStackBackTrace(0, two, 2), 2);
}

TEST_F(CrashSafe, ReadingUnmappedMemoryFailsInsteadOfFaulting) {
    const char source[] = "readable bytes";
    char copy[sizeof source] = {};
    ASSERT_TRUE(platform::SafeReadMemory(source, copy, sizeof source));
    EXPECT_STREQ(copy, source);

    EXPECT_FALSE(platform::SafeReadMemory(nullptr, copy, 8));
    const long page = sysconf(_SC_PAGESIZE);
    void* guarded = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guarded, MAP_FAILED);
    memset(guarded, 'g', size_t(page));
    mprotect(static_cast<char*>(guarded) + page, size_t(page), PROT_NONE);
    std::vector<char> big(size_t(page) + 16);
    // Half readable, half not: the whole read fails and leaves nothing behind for the next one.
    EXPECT_FALSE(platform::SafeReadMemory(static_cast<char*>(guarded) + page - 16, big.data(), 32));
    ASSERT_TRUE(platform::SafeReadMemory(source, copy, sizeof source));
    EXPECT_STREQ(copy, source);
    munmap(guarded, size_t(page) * 2);
}

struct SFoundModules {
    uint64_t m_nAddress = 0;
    bool m_bFound = false;
    platform::SLoadedModule m_Module;
    std::string m_sPath;
    int32_t m_nCount = 0;
};

bool FindModuleOf(const platform::SLoadedModule& module, void* context) {
    auto* found = static_cast<SFoundModules*>(context);
    ++found->m_nCount;
    if (found->m_nAddress >= module.m_nBase && found->m_nAddress < module.m_nBase + module.m_nImageSize) {
        found->m_bFound = true;
        found->m_Module = module;
        found->m_sPath = module.m_pPath;
    }
    return true;
}

// The program's build id as the dynamic loader's headers give it.
int ReadOwnBuildId(dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::vector<uint8_t>*>(data);
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') return 0; // the program comes first, unnamed
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_filesz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof *note;
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && memcmp(name, "GNU", 4) == 0) {
                out->assign(reinterpret_cast<const uint8_t*>(desc), reinterpret_cast<const uint8_t*>(desc) + note->n_descsz);
                return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

TEST_F(CrashSafe, LoadedModulesIncludeTheProgramWithItsBuildId) {
    SFoundModules found;
    found.m_nAddress = reinterpret_cast<uint64_t>(&FindModuleOf);
    ASSERT_GT(platform::EnumerateLoadedModules(&FindModuleOf, &found), 0);
    ASSERT_TRUE(found.m_bFound);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(found.m_sPath, self);

    std::vector<uint8_t> buildId;
    dl_iterate_phdr(&ReadOwnBuildId, &buildId);
    ASSERT_EQ(found.m_Module.m_nBuildIdLength, buildId.size());
    EXPECT_EQ(memcmp(found.m_Module.m_aBuildId, buildId.data(), buildId.size()), 0);
}

bool StopAtFirst(const platform::SLoadedModule&, void* context) {
    ++*static_cast<int32_t*>(context);
    return false;
}

TEST_F(CrashSafe, AVisitorCanStopTheWalk) {
    int32_t calls = 0;
    EXPECT_EQ(platform::EnumerateLoadedModules(&StopAtFirst, &calls), 1);
    EXPECT_EQ(calls, 1);
}

TEST(UserIdentity, NamesTheUserAndTheHost) {
    char name[64];
    char domain[16];
    EXPECT_TRUE(platform::GetCurrentUserName(name, sizeof name, domain, sizeof domain));
    EXPECT_GT(strlen(name), 0u);
    EXPECT_STREQ(domain, "");
    char host[256];
    EXPECT_TRUE(platform::GetLocalHostName(host, sizeof host));
    char cut[3];
    platform::GetLocalHostName(cut, sizeof cut);
    EXPECT_LE(strlen(cut), 2u);
}

// ---- the handler -------------------------------------------------------------------------------

struct SSeen {
    int32_t m_nCalls = 0;
    platform::SExceptionRecord m_Record;
    bool m_bHadContext = false;
};

void Remember(const platform::SExceptionPointers& pointers, void* context) {
    auto* seen = static_cast<SSeen*>(context);
    ++seen->m_nCalls;
    seen->m_Record = *pointers.m_pExceptionRecord;
    seen->m_bHadContext = pointers.m_pContextRecord != nullptr;
}

class CrashHandler : public testing::Test {
protected:
    void TearDown() override { platform::UninstallCrashHandler(); }
};

TEST_F(CrashHandler, RaisedSignalsBecomeExceptionRecordsInTestMode) {
    SSeen seen;
    ASSERT_TRUE(platform::InstallCrashHandler(&Remember, &seen));
    EXPECT_TRUE(platform::IsCrashHandlerInstalled());
    platform::ScopedCrashHandlerTestMode testMode;

    struct {
        int signal;
        uint32_t code;
        uint32_t flags;
    } const cases[] = {
        {SIGSEGV, platform::kExceptionAccessViolation, 0},
        {SIGABRT, platform::kExceptionFatalAppExit, platform::kExceptionFlagNoncontinuable},
        {SIGTRAP, platform::kExceptionBreakpoint, 0},
        {SIGILL, platform::kExceptionIllegalInstruction, 0},
    };
    int32_t calls = 0;
    for (const auto& c : cases) {
        platform::RaiseTestSignal(c.signal);
        ++calls;
        EXPECT_EQ(seen.m_nCalls, calls);
        EXPECT_EQ(seen.m_Record.m_nCode, c.code) << "signal " << c.signal;
        EXPECT_EQ(seen.m_Record.m_nFlags, c.flags) << "signal " << c.signal;
        EXPECT_EQ(seen.m_Record.m_nSignal, c.signal);
        EXPECT_TRUE(seen.m_bHadContext);
        EXPECT_NE(seen.m_Record.m_nAddress, 0u);
    }
}

TEST_F(CrashHandler, UninstallingPutsTheEarlierHandlersBack) {
    struct sigaction before;
    sigaction(SIGSEGV, nullptr, &before);
    SSeen seen;
    ASSERT_TRUE(platform::InstallCrashHandler(&Remember, &seen));
    struct sigaction during;
    sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    EXPECT_NE(during.sa_flags & SA_ONSTACK, 0);
    platform::UninstallCrashHandler();
    EXPECT_FALSE(platform::IsCrashHandlerInstalled());
    struct sigaction after;
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
}

// Writes the record's code, flags and first two parameters to standard error, signal-safely.
void PrintRecord(const platform::SExceptionPointers& pointers, void*) {
    char buffer[128];
    platform::SafeText text(buffer, sizeof buffer);
    const platform::SExceptionRecord& record = *pointers.m_pExceptionRecord;
    text.Append("code=");
    text.AppendHex(record.m_nCode, 8);
    text.Append(" flags=");
    text.AppendUnsigned(record.m_nFlags);
    text.Append(" params=");
    text.AppendUnsigned(record.m_nNumberParameters);
    text.Append(" write=");
    text.AppendUnsigned(record.m_aInformation[0]);
    text.Append(" at=");
    text.AppendHex(record.m_aInformation[1]);
    text.Append(" uptime-known=");
    text.AppendUnsigned(platform::GetProcessUptimeMs() != UINT64_MAX);
    text.AppendChar('\n');
    (void)!write(2, buffer, text.Length());
}

void CrashWith(const char* kind) {
    platform::InstallCrashHandler(&PrintRecord, nullptr);
    platform::CauseTestFault(kind);
    _exit(3); // not reached
}

TEST(CrashHandlerDeathTest, RealFaultsAreReportedAndThenEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct {
        const char* kind;
        int signal;
        const char* expected;
    } const cases[] = {
        {"segv", SIGSEGV, "code=C0000005 flags=0 params=2 write=1 at=0 uptime-known=1"},
        {"fpe", SIGFPE, "code=C0000094 flags=0 params=0"},
        {"ill", SIGILL, "code=C000001D flags=0 params=0"},
        {"abort", SIGABRT, "code=40000015 flags=1 params=0"},
        {"trap", SIGTRAP, "code=80000003 flags=0 params=0"},
        {"stack", SIGSEGV, "code=C00000FD flags=0 params=2 write=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(CrashWith(c.kind), EndedByFault(c.signal), c.expected) << c.kind;
    }
    EXPECT_FALSE(platform::CauseTestFault("unknown"));
}

void EndWith42(int) { _exit(42); }

void CrashWithEarlierHandler() {
    signal(SIGSEGV, &EndWith42);
    platform::InstallCrashHandler(&PrintRecord, nullptr);
    platform::CauseTestFault("segv");
    _exit(3);
}

TEST(CrashHandlerDeathTest, TheEarlierHandlerRunsAfterTheReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CrashWithEarlierHandler(), testing::ExitedWithCode(42), "code=C0000005");
}

} // namespace
