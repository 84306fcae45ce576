#include "platform/window/Clipboard.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/window/WindowInternal.h"

namespace platform {

namespace {

// The clipboard of a process without a desktop.
std::mutex g_Lock;
std::string g_sText;

struct SClipboardRequest {
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_bDone = false;
    bool m_bResult = false;
    std::string m_sText;
};

bool DesktopRuns() {
    SWindowSystem& system = GetWindowSystem();
    std::lock_guard<std::recursive_mutex> guard(system.m_Lock);
    return system.m_bDecided && system.m_eBackEnd == EWindowBackEnd::Desktop;
}

// Runs the work on the desktop's thread and waits for it (at most half a second).
template <typename Work>
bool OnDesktop(const std::shared_ptr<SClipboardRequest>& request, Work work) {
    RunOnDesktopThread([request, work] {
        std::string text;
        const bool result = work(text);
        std::lock_guard<std::mutex> guard(request->m_Lock);
        request->m_bResult = result;
        request->m_sText = std::move(text);
        request->m_bDone = true;
        request->m_Done.notify_all();
    });
    std::unique_lock<std::mutex> lock(request->m_Lock);
    request->m_Done.wait_for(lock, std::chrono::milliseconds(500), [&] { return request->m_bDone; });
    return request->m_bDone && request->m_bResult;
}

} // namespace

bool GetClipboardText(std::string& out) {
    out.clear();
    if (!DesktopRuns()) {
        std::lock_guard<std::mutex> guard(g_Lock);
        out = g_sText;
        return !out.empty();
    }
    auto request = std::make_shared<SClipboardRequest>();
    const bool read = OnDesktop(request, [](std::string& text) {
        if (SDL_HasClipboardText() != SDL_TRUE) return false;
        char* chars = SDL_GetClipboardText();
        if (chars == nullptr) return false;
        text = chars;
        SDL_free(chars);
        return !text.empty();
    });
    if (!read) return false;
    std::lock_guard<std::mutex> guard(request->m_Lock);
    out = request->m_sText;
    return true;
}

bool SetClipboardText(const char* text) {
    const std::string value = text != nullptr ? text : "";
    if (!DesktopRuns()) {
        std::lock_guard<std::mutex> guard(g_Lock);
        g_sText = value;
        return true;
    }
    auto request = std::make_shared<SClipboardRequest>();
    return OnDesktop(request, [value](std::string&) { return SDL_SetClipboardText(value.c_str()) == 0; });
}

} // namespace platform
