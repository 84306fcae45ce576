#pragma once
// printf-style formatting into a caller's buffer.
#include <cstdarg>
#include <cstddef>

// The number of characters written, or -1 when the text with its terminating zero does not fit
// (the buffer then holds an empty text when it has room for one byte).
int FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatToBufferV(char* buffer, size_t size, const char* format, va_list args);
