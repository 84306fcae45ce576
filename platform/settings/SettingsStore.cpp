#include "platform/settings/SettingsStore.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/os/Paths.h"
#include "platform/settings/FileSettingsStore.h"

namespace platform {

SSettingValue SSettingValue::Number(uint32_t value) {
    SSettingValue result;
    result.m_eType = ESettingType::Number;
    result.m_aData = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return result;
}

SSettingValue SSettingValue::Text(std::string_view text) {
    SSettingValue result;
    result.m_eType = ESettingType::Text;
    result.m_aData.assign(text.begin(), text.end());
    return result;
}

SSettingValue SSettingValue::Bytes(const void* data, size_t size) {
    SSettingValue result;
    result.m_eType = ESettingType::Bytes;
    if (size > 0 && data != nullptr) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        result.m_aData.assign(bytes, bytes + size);
    }
    return result;
}

ESettingType SettingsStore::GetValueType(std::string_view keyPath, std::string_view name) {
    SSettingValue value;
    return ReadValue(keyPath, name, value) ? value.m_eType : ESettingType::None;
}

bool SettingsStore::ReadNumber(std::string_view keyPath, std::string_view name, uint32_t& value) {
    SSettingValue stored;
    if (!ReadValue(keyPath, name, stored) || stored.m_eType != ESettingType::Number || stored.m_aData.size() != 4)
        return false;
    const uint8_t* b = stored.m_aData.data();
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool SettingsStore::ReadText(std::string_view keyPath, std::string_view name, std::string& value) {
    SSettingValue stored;
    if (!ReadValue(keyPath, name, stored) || stored.m_eType != ESettingType::Text) return false;
    value.assign(stored.m_aData.begin(), stored.m_aData.end());
    return true;
}

bool SettingsStore::ReadBytes(std::string_view keyPath, std::string_view name, std::vector<uint8_t>& value) {
    SSettingValue stored;
    if (!ReadValue(keyPath, name, stored) || stored.m_eType != ESettingType::Bytes) return false;
    value = std::move(stored.m_aData);
    return true;
}

bool SettingsStore::WriteNumber(std::string_view keyPath, std::string_view name, uint32_t value) {
    return WriteValue(keyPath, name, SSettingValue::Number(value));
}

bool SettingsStore::WriteText(std::string_view keyPath, std::string_view name, std::string_view value) {
    return WriteValue(keyPath, name, SSettingValue::Text(value));
}

bool SettingsStore::WriteBytes(std::string_view keyPath, std::string_view name, const void* data, size_t size) {
    return WriteValue(keyPath, name, SSettingValue::Bytes(data, size));
}

namespace {

std::atomic<SettingsStore*> g_pInstalledStore{nullptr};

SettingsStore* UserFileStore() {
    // Never destroyed: static destructors of other objects may still read settings at exit.
    static FileSettingsStore* s_store = new FileSettingsStore(GetUserSettingsFilePath());
    return s_store;
}

} // namespace

SettingsStore* GetSettingsStore() {
    SettingsStore* installed = g_pInstalledStore.load(std::memory_order_acquire);
    return installed != nullptr ? installed : UserFileStore();
}

SettingsStore* SetSettingsStore(SettingsStore* store) {
    return g_pInstalledStore.exchange(store, std::memory_order_acq_rel);
}

std::string GetUserSettingsFilePath() {
    const std::string folder = GetUserConfigFolder();
    if (folder.empty()) return std::string();
    return (folder == "/" ? std::string() : folder) + "/vantor3/settings.txt";
}

std::string CanonicalSettingsKey(std::string_view keyPath) {
    std::string result;
    result.reserve(keyPath.size());
    size_t i = 0;
    while (i < keyPath.size()) {
        while (i < keyPath.size() && (keyPath[i] == '\\' || keyPath[i] == '/')) ++i;
        if (i == keyPath.size()) break;
        if (!result.empty()) result += '\\';
        while (i < keyPath.size() && keyPath[i] != '\\' && keyPath[i] != '/') {
            char c = keyPath[i++];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            result += c;
        }
    }
    return result;
}

} // namespace platform
