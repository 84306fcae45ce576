#pragma once
// The game program's exit codes.
#include <cstdint>

// A normal quit or a closed window.
inline constexpr int32_t kExitCodeSuccess = 0;
// The operating system is not supported.
inline constexpr int32_t kExitCodeUnsupportedSystem = 1;
// The engine did not boot (the window or the first scene could not be set up).
inline constexpr int32_t kExitCodeBootFailed = 2;
// Start-up could not go on: "thumbs.dat" did not load, the modules could not be initialised, the
// allocators could not be installed, a pure virtual operation was called. Seen as 255.
inline constexpr int32_t kExitCodeFatal = -1;
