#include "application/ZRegistryKey.h"

#include <string_view>

#include "platform/settings/SettingsStore.h"

namespace {
std::string_view View(const ZString& text) { return std::string_view(text.CStr(), text.Length()); }
} // namespace

bool ZRegistryKey::Open(const ZString& keyPath) {
    Close();
    platform::SettingsStore* store = platform::GetSettingsStore();
    if (!store->KeyExists(View(keyPath)) && !store->CreateKey(View(keyPath))) return false;
    m_sKeyPath = keyPath;
    m_bOpen = true;
    return true;
}

bool ZRegistryKey::Close() {
    if (!m_bOpen) return false;
    m_bOpen = false;
    m_sKeyPath = ZString();
    return true;
}

bool ZRegistryKey::ReadDword(const ZString& valueName, uint32_t& value, uint32_t defaultValue) {
    if (m_bOpen && !valueName.IsEmpty() &&
        platform::GetSettingsStore()->ReadNumber(View(m_sKeyPath), View(valueName), value))
        return true;
    value = defaultValue;
    return false;
}
