#pragma once
// Ending the process.
#include <cstdint>

namespace platform {

// Ends the process at once with the exit code (its low 8 bits reach the parent: -1 is seen as
// 255). Exit-time destructors, atexit handlers and buffered C streams are not run or flushed:
// what the program prints must be unbuffered or flushed before.
[[noreturn]] void TerminateProcess(int32_t exitCode);

} // namespace platform
