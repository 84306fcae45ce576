#pragma once
// A test helper: while it lives, debug output is collected into a string instead of going to
// stderr. The previous sink comes back when it is destroyed, so captures may nest.
#include <mutex>
#include <string>

#include "platform/os/DebugOutput.h"

namespace platform {

class DebugOutputCapture {
public:
    DebugOutputCapture() { SetDebugOutputSink(&Collect, this, &m_previous, &m_previousContext); }
    ~DebugOutputCapture() { SetDebugOutputSink(m_previous, m_previousContext); }
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // Everything written so far.
    std::string Text() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_text.clear();
    }

private:
    static void Collect(const char* text, void* context) {
        auto* self = static_cast<DebugOutputCapture*>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_text += text;
    }

    mutable std::mutex m_lock;
    std::string m_text;
    DebugOutputSink m_previous = nullptr;
    void* m_previousContext = nullptr;
};

} // namespace platform
