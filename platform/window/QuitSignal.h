#pragma once
// SIGINT and SIGTERM as a request to quit.
//
// Once installed, either signal only raises a process-wide count and writes one byte to a pipe
// that wakes the threads waiting for window messages (nothing else runs inside the handler). The
// thread that reads the messages of the program's window turns each new signal into a wm::Close
// for its first window, so the program quits through the same orderly path as when the user
// closes the window. Repeated signals are more close requests; they never cut the shutdown
// short.
#include <cstdint>

namespace platform {

// Installs the handlers (once; later calls only answer). False when the system refuses.
bool InstallQuitSignalHandlers();
// Puts the handlers that were there before back (tests).
void RemoveQuitSignalHandlers();
bool AreQuitSignalHandlersInstalled();

// Signals received since the process started.
uint64_t GetQuitSignalCount();
// The read end of the wake pipe (-1 before the handlers are installed): readable after a signal.
int GetQuitSignalWakeHandle();
// Empties the wake pipe.
void DrainQuitSignalWakeHandle();

} // namespace platform
