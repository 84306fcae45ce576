#pragma once
// The process's handler of faults nothing else handles: SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP
// and SIGABRT. Each fault becomes an exception record (ExceptionRecord.h) that goes to one
// callback, the program's crash filter, on the faulting thread; afterwards the fault takes its
// course as if the handler had not been there (the signal's earlier handler, or the system's
// default action: the process ends with that signal, with a core dump where the system keeps
// them).
//
// The callback runs inside a signal handler: it may use only async-signal-safe operations (no
// allocation, no locks, no stdio; open/write/close and the helpers of CrashSafe.h and
// SafeText.h are fine). Only one fault is handled at a time: a second thread that faults while
// the callback runs waits (up to ten seconds) for it to finish and then takes its course
// without calling the callback again, so that the first report is complete before the process
// ends. The fault signals are blocked while the callback runs; a fault inside the callback ends
// the process at once.
//
// Handlers run on an alternate signal stack, so that a stack overflow can still be reported.
// Such a stack is per thread: InstallCrashHandler gives the calling thread one, and threads that
// should report their own stack overflows call InstallCrashSignalStackForCurrentThread.
//
// Test double: a test mode (ScopedCrashHandlerTestMode) in which faults raised with
// RaiseTestSignal (a signal sent by the process to itself) run the callback and then resume the
// thread instead of ending the process. Real faults still end it.
#include <cstdint>

#include "platform/crash/ExceptionRecord.h"

namespace platform {

// The crash filter. Its result is not used: the fault always takes its course afterwards.
using CrashCallback = void (*)(const SExceptionPointers& pointers, void* context);

// Installs the handler for the six fault signals, with the callback and its context, and gives
// the calling thread an alternate signal stack. Also prepares what the helpers of CrashSafe.h
// need inside a handler (the process start time, the stack walker). A second call replaces the
// callback. False when a handler could not be installed.
bool InstallCrashHandler(CrashCallback callback, void* context);

// Puts the earlier handlers back; the callback is no longer called.
void UninstallCrashHandler();

bool IsCrashHandlerInstalled();

// Gives the calling thread its own alternate signal stack (once per thread; later calls do
// nothing and answer true). False when the stack could not be made.
bool InstallCrashSignalStackForCurrentThread();
// Takes the calling thread's alternate stack away and frees it (before the thread ends).
void RemoveCrashSignalStackForCurrentThread();

// ---- test double --------------------------------------------------------------------------------

// While an object lives, faults sent with RaiseTestSignal resume the thread after the callback
// (the process goes on). Faults of the hardware still take their course.
class ScopedCrashHandlerTestMode {
public:
    ScopedCrashHandlerTestMode();
    ~ScopedCrashHandlerTestMode();
    ScopedCrashHandlerTestMode(const ScopedCrashHandlerTestMode&) = delete;
    ScopedCrashHandlerTestMode& operator=(const ScopedCrashHandlerTestMode&) = delete;
};

// Sends the signal to the calling thread (as raise does). With the test mode on and the handler
// installed, the callback runs and the call returns.
void RaiseTestSignal(int32_t signal);

// Faults of the hardware, for the tests that let a program crash: each ends the process through
// the crash handler (a write through a null pointer, an integer division by zero, an illegal
// instruction, abort, a breakpoint trap, unbounded recursion). False for an unknown name; the
// names are "segv", "fpe", "ill", "abort", "trap" and "stack".
bool CauseTestFault(const char* kind);

} // namespace platform
