#include "application/ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "application/ZWin32ApplicationStub.h"
#include "runtime/core/jobs/JobQueue.h"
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

int ProgramStart(int argc, const char* const* argv) {
    if (!InstallAllocators(argc, argv)) {
        fprintf(stderr, "vantor3: the memory manager could not be set up\n");
        return 1;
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

    // The application object becomes the module manager's current application for its lifetime.
    ZWin32ApplicationStub application(argc, argv);
    ZModuleManager* modules = GetModuleManager();
    printf("vantor3: application object ready (%d module(s) registered)\n", modules->GetModuleCount());
    application.ApplicationInitialise();
    printf("vantor3: modules started; job queue running with %d worker(s)\n", JqGetNumWorkers());
    application.ApplicationShutdown();
    printf("vantor3: modules shut down; exiting\n");
    return 0;
}
