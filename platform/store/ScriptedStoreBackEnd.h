#pragma once
// The store layer's test double: answers as scripted and records the calls in order. Install it
// with SetStoreBackEnd (ScopedStoreBackEnd does it for a scope).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/store/StorePlatform.h"

namespace platform {

class ScriptedStoreBackEnd final : public IStoreBackEnd {
public:
    // ---- Script --------------------------------------------------------------------------------
    EStoreResult m_eInitializeResult = EStoreResult::Success;
    bool m_bCreateFails = false;
    EStoreResult m_eLogCallbackResult = EStoreResult::Success;

    // ---- Record --------------------------------------------------------------------------------
    // "Initialize", "CreatePlatform", "SetLogCallback", "SetLogLevel", "Tick", "ReleasePlatform",
    // "Shutdown", in call order.
    std::vector<std::string> Calls();
    SStoreInitializeOptions m_LastInitialize;      // the pointers as passed
    SStorePlatformOptions m_LastPlatformOptions;   // the pointers as passed (valid during the call only)
    std::vector<std::string> m_aLastCredentials;   // the five credential texts of the last creation
    uint32_t m_nLogCategories = 0;
    int32_t m_nLogLevel = 0;
    StoreLogCallback m_pLogCallback = nullptr;

    EStoreResult Initialize(const SStoreInitializeOptions& options) override;
    StorePlatformHandle CreatePlatform(const SStorePlatformOptions& options) override;
    EStoreResult SetLogCallback(StoreLogCallback callback) override;
    EStoreResult SetLogLevel(uint32_t categories, int32_t level) override;
    void Tick(StorePlatformHandle platform) override;
    bool IsOnline(StorePlatformHandle platform) override;
    void ReleasePlatform(StorePlatformHandle platform) override;
    EStoreResult Shutdown() override;

private:
    void Record(const char* call);
    std::mutex m_lock;
    std::vector<std::string> m_aCalls;
    int32_t m_nPlatform = 0; // the handle given out is the address of this
};

class ScopedStoreBackEnd {
public:
    explicit ScopedStoreBackEnd(IStoreBackEnd* backEnd) : m_pPrevious(SetStoreBackEnd(backEnd)) {}
    ~ScopedStoreBackEnd() { SetStoreBackEnd(m_pPrevious); }
    ScopedStoreBackEnd(const ScopedStoreBackEnd&) = delete;
    ScopedStoreBackEnd& operator=(const ScopedStoreBackEnd&) = delete;

private:
    IStoreBackEnd* m_pPrevious;
};

} // namespace platform
