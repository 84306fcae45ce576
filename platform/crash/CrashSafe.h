#pragma once
// What a crash handler may call inside a signal handler: every function here is
// async-signal-safe (system calls and fixed buffers only; no allocation, no locks) once
// PrepareCrashSafeHelpers has run, which InstallCrashHandler does.
#include <cstddef>
#include <cstdint>

namespace platform {

// Does the unsafe preparation once (reads the process's start time, loads the stack walker,
// opens the pipe SafeReadMemory copies through). Called by InstallCrashHandler; safe to call
// again.
void PrepareCrashSafeHelpers();

// Creates the file (or empties an existing one; readable and writable by the user only), writes
// the bytes and closes it. True when every byte was written and the file closed cleanly. Fails
// when the folder does not exist: nothing is created on the way.
bool WriteWholeFileSafe(const char* path, const void* data, size_t size);

// What a run finds at the path of the record an earlier run's crash wrote.
enum class ERecordFileState {
    Missing,    // nothing there
    NotAFile,   // a folder, a pipe, a device...: not read, and never waited on
    Unreadable, // a file that could not be opened or read
    Read,       // a file: its first bytes were read
};

// Reads up to `size` bytes of the file at `path` into `out`; `got` receives how many were read.
ERecordFileState ReadRecordFileSafe(const char* path, void* out, size_t size, size_t* got);

// Milliseconds since the process was created, or UINT64_MAX when that is unknown.
uint64_t GetProcessUptimeMs();

// The return addresses of the calling thread's stack, newest first, at most `capacity`. When
// `startAddress` is one of them (the faulting instruction of a fault), the list starts there and
// leaves out the handler's own frames; otherwise it starts with the caller of this function.
// Returns the number written.
int32_t CaptureStackBackTrace(uint64_t startAddress, uint64_t* out, int32_t capacity);

// Copies `size` bytes from `address`; false instead of a fault when any of them is not readable.
bool SafeReadMemory(const void* address, void* out, size_t size);

// One loaded executable file of the process (the program or a shared library).
struct SLoadedModule {
    const char* m_pPath = nullptr;    // full path; valid only during the visit
    uint64_t m_nBase = 0;             // address of its first mapping (its ELF header)
    uint64_t m_nImageSize = 0;        // bytes from the base to the end of its last segment
    uint8_t m_aBuildId[32] = {};      // the GNU build id, or zeros
    uint32_t m_nBuildIdLength = 0;    // 0 when the file has none
};

// Called for each module in address order; answer false to stop.
using LoadedModuleVisitor = bool (*)(const SLoadedModule& module, void* context);

// Visits the process's loaded ELF files (from /proc/self/maps, headers read with
// SafeReadMemory). Returns the number visited, or -1 when the list cannot be read.
int32_t EnumerateLoadedModules(LoadedModuleVisitor visitor, void* context);

// The running kernel's version as four numbers ("6.1.0-18-amd64" gives 6, 1, 0, 18; missing
// parts are 0). False when it cannot be read.
bool GetKernelVersion(uint32_t numbers[4]);

} // namespace platform
