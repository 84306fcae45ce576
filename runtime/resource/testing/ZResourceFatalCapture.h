#pragma once
// Test support (header only): while it lives, fatal errors of the resource system are collected
// instead of ending the program (ResourceFatalError then returns and its caller fails).
#include <mutex>
#include <string>
#include <vector>

#include "runtime/resource/ResourceFatalError.h"

class ZResourceFatalCapture {
public:
    ZResourceFatalCapture() { SetResourceFatalHandler(&Collect, this, &m_pPrevious, &m_pPreviousContext); }
    ~ZResourceFatalCapture() { SetResourceFatalHandler(m_pPrevious, m_pPreviousContext); }
    ZResourceFatalCapture(const ZResourceFatalCapture&) = delete;
    ZResourceFatalCapture& operator=(const ZResourceFatalCapture&) = delete;

    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aMessages;
    }

private:
    static void Collect(const char* message, void* context) {
        auto* self = static_cast<ZResourceFatalCapture*>(context);
        std::lock_guard<std::mutex> guard(self->m_Lock);
        self->m_aMessages.emplace_back(message);
    }

    mutable std::mutex m_Lock;
    std::vector<std::string> m_aMessages;
    ResourceFatalHandler m_pPrevious = nullptr;
    void* m_pPreviousContext = nullptr;
};
