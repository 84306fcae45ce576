#include "runtime/core/string/FormatToBuffer.h"

#include <cstdio>

int FormatToBufferV(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return -1;
    const int n = vsnprintf(buffer, size, format, args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

int FormatToBuffer(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatToBufferV(buffer, size, format, args);
    va_end(args);
    return n;
}
