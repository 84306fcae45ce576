#include "game/utilities/ZPlatformGraphicsSettingsStore.h"


#include "platform/settings/SettingsStore.h"

ZPlatformGraphicsSettingsStore::ZPlatformGraphicsSettingsStore(platform::SettingsStore* store, const char* keyPath)
    : m_pStore(store), m_pOpenStore(nullptr), m_pKeyPath(keyPath != nullptr ? keyPath : kGraphicsSettingsKeyPath) {}

bool ZPlatformGraphicsSettingsStore::Open() {
    platform::SettingsStore* store = m_pStore != nullptr ? m_pStore : platform::GetSettingsStore();
    if (store == nullptr) return false;
    if (!store->KeyExists(m_pKeyPath) && !store->CreateKey(m_pKeyPath)) return false;
    m_pOpenStore = store;
    return true;
}

void ZPlatformGraphicsSettingsStore::Close() { m_pOpenStore = nullptr; }

bool ZPlatformGraphicsSettingsStore::ReadValue(const char* name, uint32_t& value) {
    if (m_pOpenStore == nullptr || name == nullptr) return false;
    platform::SSettingValue stored;
    if (!m_pOpenStore->ReadValue(m_pKeyPath, name, stored) || stored.m_aData.size() != sizeof(value)) return false;
    // Numbers are kept as 4 little-endian bytes, binary values as the bytes written.
    value = uint32_t(stored.m_aData[0]) | uint32_t(stored.m_aData[1]) << 8 | uint32_t(stored.m_aData[2]) << 16 |
            uint32_t(stored.m_aData[3]) << 24;
    return true;
}

bool ZPlatformGraphicsSettingsStore::WriteNumber(const char* name, uint32_t value) {
    return m_pOpenStore != nullptr && name != nullptr && m_pOpenStore->WriteNumber(m_pKeyPath, name, value);
}

bool ZPlatformGraphicsSettingsStore::WriteBinary(const char* name, uint32_t bits) {
    if (m_pOpenStore == nullptr || name == nullptr) return false;
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    return m_pOpenStore->WriteBytes(m_pKeyPath, name, bytes, sizeof(bytes));
}
