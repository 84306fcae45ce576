#include "runtime/core/module/DebugPrintf.h"

#include <cstdio>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

void DebugPrintfV(const char* format, va_list args) {
    if (format == nullptr) return;
    char stackText[256];
    va_list copy;
    va_copy(copy, args);
    const int needed = vsnprintf(stackText, sizeof stackText, format, copy);
    va_end(copy);
    if (needed < 0) return; // an encoding error: nothing sensible to show
    if (static_cast<size_t>(needed) < sizeof stackText) {
        platform::DebugOutput(stackText);
        return;
    }
    const size_t size = static_cast<size_t>(needed) + 1;
    char* heapText = static_cast<char*>(MemAlloc(size));
    if (heapText == nullptr) {
        platform::DebugOutput(stackText); // the text cut to what fits is better than nothing
        return;
    }
    vsnprintf(heapText, size, format, args);
    platform::DebugOutput(heapText);
    MemFree(heapText);
}

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugPrintfV(format, args);
    va_end(args);
}
