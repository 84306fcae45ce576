#include "platform/window/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os/DebugOutput.h"

namespace platform {
namespace {

struct SCapture {
    MessageBoxCaptureFunction function;
    void* context;
};

std::mutex& CaptureLock() {
    static std::mutex lock;
    return lock;
}

SCapture g_capture{nullptr, nullptr};

bool IsSet(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}

Uint32 SdlFlags(EMessageBoxIcon icon) {
    switch (icon) {
    case EMessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case EMessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

EMessageBoxBackEnd GetMessageBoxBackEnd() {
    {
        std::lock_guard<std::mutex> guard(CaptureLock());
        if (g_capture.function != nullptr) return EMessageBoxBackEnd::Capture;
    }
    return HasDisplay() ? EMessageBoxBackEnd::Desktop : EMessageBoxBackEnd::Console;
}

EMessageBoxBackEnd ShowMessageBox(const char* caption, const char* text, EMessageBoxIcon icon) {
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";

    SCapture capture;
    {
        std::lock_guard<std::mutex> guard(CaptureLock());
        capture = g_capture;
    }
    if (capture.function != nullptr) {
        capture.function(caption, text, icon, capture.context);
        return EMessageBoxBackEnd::Capture;
    }

    // The simple message box needs no SDL_Init; it opens its own connection to the display.
    if (HasDisplay() && SDL_ShowSimpleMessageBox(SdlFlags(icon), caption, text, nullptr) == 0) {
        return EMessageBoxBackEnd::Desktop;
    }

    std::string line = caption;
    line += ": ";
    line += text;
    if (line.empty() || line.back() != '\n') line += '\n';
    WriteToStandardError(line.data(), line.size());
    return EMessageBoxBackEnd::Console;
}

void SetMessageBoxCapture(MessageBoxCaptureFunction function, void* context, MessageBoxCaptureFunction* previous,
                          void** previousContext) {
    std::lock_guard<std::mutex> guard(CaptureLock());
    if (previous != nullptr) *previous = g_capture.function;
    if (previousContext != nullptr) *previousContext = g_capture.context;
    g_capture = {function, context};
}

} // namespace platform
