#include "application/ProgramStart.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/ZSystemAllocator.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

bool HasSwitch(int argc, const char* const* argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], name) == 0) return true;
    return false;
}

} // namespace

bool InstallAllocators(int argc, const char* const* argv) {
    // The allocators live until the process ends.
    static ZPageAllocator_WindowsBase<16> s_pages;
    static ZPageAllocator_WindowsBase<12> s_guardPages;
    const bool guard = HasSwitch(argc, argv, "-debug_overruns") || HasSwitch(argc, argv, "-debug_underruns");
    IPageAllocator* pages = guard ? static_cast<IPageAllocator*>(&s_guardPages) : &s_pages;

    SMemoryManager* record = GetMemoryManager();
    record->m_pPageAllocator = pages;
    record->m_pSecondPageAllocator = pages;
    // The engine's own heaps replace the system allocator once they exist; until then the
    // system allocator stays the default.
    record->m_pDefaultAllocator = GetSystemAllocator();
    record->m_bGuardMode = false;
    return true;
}

int ProgramStart(int argc, const char* const* argv) {
    if (!InstallAllocators(argc, argv)) {
        fprintf(stderr, "vantor3: the memory manager could not be set up\n");
        return 1;
    }
    printf("vantor3: memory manager ready (default allocator: system heap)\n");
    printf("vantor3: nothing more to start yet; exiting\n");
    return 0;
}
