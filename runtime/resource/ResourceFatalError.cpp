#include "runtime/resource/ResourceFatalError.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/os/DebugOutput.h"

namespace {

std::mutex g_HandlerLock;
ResourceFatalHandler g_pHandler = nullptr;
void* g_pHandlerContext = nullptr;

constexpr size_t kMaxMessage = 2046;

} // namespace

void SetResourceFatalHandler(ResourceFatalHandler handler, void* context, ResourceFatalHandler* previous,
                             void** previousContext) {
    std::lock_guard<std::mutex> guard(g_HandlerLock);
    if (previous != nullptr) *previous = g_pHandler;
    if (previousContext != nullptr) *previousContext = g_pHandlerContext;
    g_pHandler = handler;
    g_pHandlerContext = context;
}

void ResourceFatalError(const char* format, ...) {
    char message[kMaxMessage + 2];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(message, kMaxMessage + 1, format, arguments);
    va_end(arguments);
    size_t end = length < 0 ? 0 : size_t(length) > kMaxMessage ? kMaxMessage : size_t(length);
    message[end] = '\n';
    message[end + 1] = '\0';

    ResourceFatalHandler handler;
    void* context;
    {
        std::lock_guard<std::mutex> guard(g_HandlerLock);
        handler = g_pHandler;
        context = g_pHandlerContext;
    }
    if (handler != nullptr) {
        platform::DebugOutput(message);
        handler(message, context);
        return;
    }
    platform::FatalExit(message);
}
