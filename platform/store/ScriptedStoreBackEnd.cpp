#include "platform/store/ScriptedStoreBackEnd.h"

namespace platform {

namespace {
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string("<null>"); }
} // namespace

void ScriptedStoreBackEnd::Record(const char* call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_aCalls.push_back(call);
}

std::vector<std::string> ScriptedStoreBackEnd::Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_aCalls;
}

EStoreResult ScriptedStoreBackEnd::Initialize(const SStoreInitializeOptions& options) {
    Record("Initialize");
    m_LastInitialize = options;
    return m_eInitializeResult;
}

StorePlatformHandle ScriptedStoreBackEnd::CreatePlatform(const SStorePlatformOptions& options) {
    Record("CreatePlatform");
    m_LastPlatformOptions = options;
    m_aLastCredentials = {Text(options.m_pProductId), Text(options.m_pSandboxId), Text(options.m_pClientId),
                          Text(options.m_pClientSecret), Text(options.m_pDeploymentId)};
    return m_bCreateFails ? nullptr : reinterpret_cast<StorePlatformHandle>(&m_nPlatform);
}

EStoreResult ScriptedStoreBackEnd::SetLogCallback(StoreLogCallback callback) {
    Record("SetLogCallback");
    m_pLogCallback = callback;
    return m_eLogCallbackResult;
}

EStoreResult ScriptedStoreBackEnd::SetLogLevel(uint32_t categories, int32_t level) {
    Record("SetLogLevel");
    m_nLogCategories = categories;
    m_nLogLevel = level;
    return EStoreResult::Success;
}

void ScriptedStoreBackEnd::Tick(StorePlatformHandle) { Record("Tick"); }
bool ScriptedStoreBackEnd::IsOnline(StorePlatformHandle) { return false; }
void ScriptedStoreBackEnd::ReleasePlatform(StorePlatformHandle) { Record("ReleasePlatform"); }

EStoreResult ScriptedStoreBackEnd::Shutdown() {
    Record("Shutdown");
    return EStoreResult::Success;
}

} // namespace platform
