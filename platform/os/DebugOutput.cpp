#include "platform/os/DebugOutput.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

struct SSink {
    DebugOutputSink function;
    void* context;
};

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

SSink g_sink{nullptr, nullptr};

} // namespace

void DebugOutput(const char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> guard(SinkLock());
    if (g_sink.function != nullptr) g_sink.function(text, g_sink.context);
    else WriteToStandardError(text, strlen(text));
}

void DebugOutputV(const char* format, va_list args) {
    char buffer[4096];
    vsnprintf(buffer, sizeof buffer, format, args);
    DebugOutput(buffer);
}

void DebugOutputF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugOutputV(format, args);
    va_end(args);
}

void SetDebugOutputSink(DebugOutputSink sink, void* context, DebugOutputSink* previous,
                        void** previousContext) {
    std::lock_guard<std::mutex> guard(SinkLock());
    if (previous != nullptr) *previous = g_sink.function;
    if (previousContext != nullptr) *previousContext = g_sink.context;
    g_sink = {sink, context};
}

void WriteToStandardError(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) break;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void FatalExit(const char* text) {
    DebugOutput(text);
    std::abort();
}

} // namespace platform
