#pragma once
// The one way the resource system ends the program: unmounting packages whose resources are still
// referenced, a package definition that is missing, and a mount that fails (the engine cannot run
// without the packages it asked for).
//
// ResourceFatalError writes the message (cut to 2,046 characters, then a line feed) to the debug
// output and ends the program through platform::FatalExit. A test may install a handler instead
// (SetResourceFatalHandler, or testing/ZResourceFatalCapture.h): the handler receives the message
// and ResourceFatalError returns, so the caller abandons its operation and reports failure.
#include <cstdint>

using ResourceFatalHandler = void (*)(const char* message, void* context);

// Installs a handler (null restores ending the program); the previous one comes back through the
// out arguments.
void SetResourceFatalHandler(ResourceFatalHandler handler, void* context, ResourceFatalHandler* previous = nullptr,
                             void** previousContext = nullptr);

// printf-style message; returns only when a handler is installed.
void ResourceFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
