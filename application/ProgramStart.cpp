#include "application/ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "application/DefaultIniText.h"
#include "application/ExitCodes.h"
#include "application/ZApplicationEngineWin32.h"
#include "application/crash/CrashMetrics.h"
#include "application/engine/ApplicationModules.h"
#include "application/services/ProcessorRecords.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/os/SingleInstance.h"
#include "platform/os/Utf.h"
#include "runtime/core/io/TextParsers.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ZModuleManager.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZGuardPageAllocator.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

// The allocators live until the process ends and are never destroyed: static destructors of
// other objects may still free memory through them while the process exits.
template <typename T>
T& Persistent() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

struct SGuardOptions {
    bool m_bGuard = false;
    bool m_bUnderrun = false;
    char* m_pPattern = nullptr; // from the C heap, never freed
};

// The tag pattern after a guard switch: the switch and the pattern are separated by one
// character (a blank, so the next argument; or one character of the same argument). A pattern
// that is missing or begins with "-" is not taken.
char* PatternAfter(int argc, const char* const* argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        const char* at = strstr(argv[i], name);
        if (at == nullptr) continue;
        const char* rest = at + strlen(name);
        const char* pattern = nullptr;
        if (*rest != '\0') pattern = rest + 1;           // "-debug_overruns:UNK*"
        else if (i + 1 < argc) pattern = argv[i + 1];    // "-debug_overruns UNK*"
        if (pattern == nullptr || *pattern == '\0' || *pattern == '-') return nullptr;
        const size_t length = strcspn(pattern, " ");
        char* copy = static_cast<char*>(malloc(length + 1));
        if (copy == nullptr) return nullptr;
        memcpy(copy, pattern, length);
        copy[length] = '\0';
        return copy;
    }
    return nullptr;
}

bool Mentions(int argc, const char* const* argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (strstr(argv[i], name) != nullptr) return true;
    return false;
}

SGuardOptions ReadGuardOptions(int argc, const char* const* argv) {
    SGuardOptions options;
    const bool overruns = Mentions(argc, argv, "-debug_overruns");
    options.m_bUnderrun = Mentions(argc, argv, "-debug_underruns");
    options.m_bGuard = overruns || options.m_bUnderrun;
    if (overruns) options.m_pPattern = PatternAfter(argc, argv, "-debug_overruns");
    if (options.m_pPattern == nullptr && options.m_bUnderrun)
        options.m_pPattern = PatternAfter(argc, argv, "-debug_underruns");
    return options;
}

} // namespace

bool InstallAllocators(int argc, const char* const* argv) {
    // Both objects exist in either mode; the guard allocator is only set up in guard mode.
    ZGuardPageAllocator& guardAllocator = Persistent<ZGuardPageAllocator>();
    ZAllocator_DLMalloc_Virtual_Fragmented& heap = Persistent<ZAllocator_DLMalloc_Virtual_Fragmented>();

    const SGuardOptions options = ReadGuardOptions(argc, argv);
    IPageAllocator* pages = options.m_bGuard ? static_cast<IPageAllocator*>(&Persistent<ZPageAllocator_WindowsBase<12>>())
                                             : &Persistent<ZPageAllocator_WindowsBase<16>>();

    SMemoryManager* record = GetMemoryManager();
    record->m_pPageAllocator = pages;
    record->m_pSecondPageAllocator = pages;
    if (!heap.Initialize(pages)) return false;

    if (options.m_bGuard) {
        if (!guardAllocator.Initialize(pages, options.m_bUnderrun, &heap)) return false;
        guardAllocator.SetTagFilter(options.m_pPattern);
        record->m_bGuardMode = true;
        record->m_pDefaultAllocator = &guardAllocator;
    } else {
        record->m_bGuardMode = false;
        record->m_pDefaultAllocator = &heap;
    }
    // From here on every allocation goes through the default allocator; blocks that static
    // initialisers took from the system allocator before this point still go back to it.
    return true;
}

char** MakeArgumentBlock(int argc, const char* const* argv, int32_t* count) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        // Well-formed UTF-8: the round trip through UTF-16 replaces every ill-formed sequence.
        const std::string utf8 = platform::Utf16ToUtf8(platform::Utf8ToUtf16(argv[i]));
        if (!text.empty()) text += ' ';
        text += QuoteCommandLineArgument(utf8);
    }
    return SplitCommandLine(text.c_str(), count);
}

std::string QuoteCommandLineArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\r\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; others stand as they are.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\'); // before the closing quote
    quoted += '"';
    return quoted;
}

namespace {

// The lock lives until the process ends: the system lets it go then.
platform::SingleInstance& SingleInstanceLock() {
    static platform::SingleInstance* s_lock = new platform::SingleInstance();
    return *s_lock;
}

} // namespace

int32_t TakeActivationRequests() { return SingleInstanceLock().TakeActivationRequests(); }

void PureCallHandler() {
    platform::DebugOutput("vantor3: a pure virtual operation was called, or the C++ runtime gave up; ending\n");
    platform::TerminateProcess(kExitCodeFatal);
}

int ApplicationMain(int argc, char** argv) {
    // Only one copy runs per user; a later one asks it to come to the front and ends before it
    // has touched any allocator or file. A lock that can't be made counts as a running copy.
    const platform::ESingleInstanceResult instance = SingleInstanceLock().Acquire(kSingleInstanceName);
    if (instance != platform::ESingleInstanceResult::First) {
        const bool asked = instance == platform::ESingleInstanceResult::AlreadyRunning &&
                           platform::RequestActivation(kSingleInstanceName);
        fprintf(stderr, instance == platform::ESingleInstanceResult::Failed
                            ? "vantor3: the single-instance lock could not be made; ending\n"
                        : asked ? "vantor3: already running; asked the running copy to come to the front\n"
                                : "vantor3: already running (the running copy takes no requests to come to the "
                                  "front)\n");
        platform::TerminateProcess(kExitCodeSuccess);
    }
    if (SingleInstanceLock().GetActivationDescriptor() < 0) {
        // The lock is held, but later copies will have no way to ask this one to come to the front.
        fprintf(stderr,
                "vantor3: note: no local socket could be made in the runtime folder %s (is its path too "
                "long?); a later copy will end without bringing this one to the front\n",
                platform::GetUserRuntimeFolder().c_str());
    }

    if (!InstallAllocators(argc, argv)) {
        fprintf(stderr, "vantor3: the memory manager could not be set up\n");
        platform::TerminateProcess(kExitCodeFatal);
    }
    SMemoryManager* record = GetMemoryManager();
    if (record->m_bGuardMode) {
        printf("vantor3: memory manager ready (guard pages, %s mode; fallback: default heap)\n",
               Mentions(argc, argv, "-debug_underruns") ? "underrun" : "overrun");
    } else {
        const ZAllocator_DLMalloc_Virtual_Fragmented& heap = Persistent<ZAllocator_DLMalloc_Virtual_Fragmented>();
        uint64_t reserved = 0;
        for (int32_t i = 0; i < heap.GetRangeCount(); ++i) reserved += heap.GetRange(i).m_nReservedSize;
        printf("vantor3: memory manager ready (default heap: %d address range(s), %llu MiB reserved)\n",
               heap.GetRangeCount(), (unsigned long long)(reserved >> 20));
    }
    fflush(stdout); // the application object makes the standard streams unbuffered

    int32_t count = 0;
    char** arguments = MakeArgumentBlock(argc, argv, &count);

    // The application object lives on this frame until the process ends.
    ZApplicationEngineWin32 application(count, arguments);
    application.Init(ZString::FromLiteral(kDefaultIniText));
    const ZString scene = application.GetOption("SCENE_FILE"_zs);
    if (scene.IsEmpty()) printf("vantor3: configuration loaded (no start scene)\n");
    else printf("vantor3: configuration loaded (scene \"%s\")\n", scene.CStr());

    ApplyNumaAffinity();
    RegisterApplicationModules();
    printf("vantor3: %d module(s) registered\n", GetModuleManager()->GetModuleCount());
    // Faults from here on are written to the crash metrics file.
    if (!InstallCrashReporter(application)) fprintf(stderr, "vantor3: the crash reporter could not be installed\n");

    const int32_t exitCode = application.Execute();
    // Execute of the game program ends the process itself; should it come back, end it here.
    platform::TerminateProcess(exitCode);
}
