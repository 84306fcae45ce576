#pragma once
// printf-style text to the debugger channel (platform DebugOutput), from any thread. A text that
// needs at most 256 bytes with its terminating zero is formatted on the stack, a longer one into
// a block of exactly the needed size from the default allocator, freed afterwards. Nothing is
// written anywhere else.
#include <cstdarg>

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintfV(const char* format, va_list args);
