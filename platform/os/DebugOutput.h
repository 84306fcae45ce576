#pragma once
// The debug-output sink: the engine's debugger channel. Text goes to stderr unless a test has
// installed a capture function.
#include <cstdarg>
#include <cstddef>

namespace platform {

using DebugOutputSink = void (*)(const char* text, void* context);

// Writes text to the current sink. Safe to call from any thread and before main.
void DebugOutput(const char* text);

// printf-style form of DebugOutput; long texts are cut at 4095 bytes.
void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOutputV(const char* format, va_list args);

// Installs a sink (null restores stderr). Returns the previous one through the out arguments.
void SetDebugOutputSink(DebugOutputSink sink, void* context,
                        DebugOutputSink* previous = nullptr, void** previousContext = nullptr);

// Writes the bytes to the process's standard error stream at once (unbuffered), past partial
// writes; stops at the first write that fails. Used where the sink is not the right channel.
void WriteToStandardError(const char* text, size_t length);

// Ends the program at once, as a failed fatal check does, after writing text to the sink.
[[noreturn]] void FatalExit(const char* text);

} // namespace platform
