#pragma once
// The program's start-up routine, called by the entry function with the command line.

// Builds the page allocator and the default allocator and stores them in the memory manager
// before anything else allocates through it. Returns false when the allocators can't be set up.
bool InstallAllocators(int argc, const char* const* argv);

// The start-up routine; its result is the process's exit code.
int ProgramStart(int argc, const char* const* argv);
