#pragma once
// The game program's start-up: from the entry function to the end of the process.
//
// ApplicationMain, in order: the single-instance lock (a second copy asks the running one to
// come to the front and ends with exit code 0); the allocators; the arguments (UTF-8, in one
// block); the application object, given the built-in default INI text (a missing "thumbs.dat"
// ends the process there); the NUMA option; the module list; the crash handler; Execute, which
// ends the process with the run's exit code.
#include <cstdint>
#include <string>

// Builds the page allocator and the default allocator and stores them in the memory manager
// before anything else allocates through it. Returns false when the allocators can't be set up.
bool InstallAllocators(int argc, const char* const* argv);

// The program's arguments (argv[1] on) as one block from the default allocator: a
// null-terminated vector of pointers followed by the texts, each turned into well-formed UTF-8
// (ill-formed sequences become U+FFFD). *count receives the number of arguments. Free with
// MemFree.
char** MakeArgumentBlock(int argc, const char* const* argv, int32_t* count);

// An argument quoted so that the command-line splitter gives it back unchanged.
std::string QuoteCommandLineArgument(const std::string& argument);

// The name of the single-instance lock.
inline constexpr const char* kSingleInstanceName = "ZWin32ApplicationBase";

// Requests from later copies of the program to bring this one to the front, taken without
// blocking since the last call (the main window polls it). 0 before ApplicationMain holds the lock.
int32_t TakeActivationRequests();

// Called when a pure virtual operation is called or the C++ runtime gives up (std::terminate):
// ends the process with kExitCodeFatal.
[[noreturn]] void PureCallHandler();

// The start-up routine. Ends the process itself; the result is only returned if it can't.
int ApplicationMain(int argc, char** argv);
