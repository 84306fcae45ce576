#pragma once
// A test helper: while it lives, message boxes are recorded instead of shown. The previous capture
// comes back when it is destroyed, so captures may nest.
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/MessageBox.h"

namespace platform {

class MessageBoxCapture {
public:
    struct SBox {
        std::string m_sCaption;
        std::string m_sText;
        EMessageBoxIcon m_eIcon;
    };

    MessageBoxCapture() { SetMessageBoxCapture(&Collect, this, &m_previous, &m_previousContext); }
    ~MessageBoxCapture() { SetMessageBoxCapture(m_previous, m_previousContext); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    // Every box shown so far, oldest first.
    std::vector<SBox> Boxes() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_boxes;
    }

private:
    static void Collect(const char* caption, const char* text, EMessageBoxIcon icon, void* context) {
        auto* self = static_cast<MessageBoxCapture*>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_boxes.push_back({caption, text, icon});
    }

    mutable std::mutex m_lock;
    std::vector<SBox> m_boxes;
    MessageBoxCaptureFunction m_previous = nullptr;
    void* m_previousContext = nullptr;
};

} // namespace platform
