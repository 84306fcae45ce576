#include "platform/settings/MemorySettingsStore.h"

namespace platform {

bool MemorySettingsStore::ReadValue(std::string_view keyPath, std::string_view name, SSettingValue& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    const SSettingValue* found = m_Tree.Find(keyPath, name);
    if (found == nullptr) return false;
    value = *found;
    return true;
}

bool MemorySettingsStore::WriteValue(std::string_view keyPath, std::string_view name, const SSettingValue& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bWritable || CanonicalSettingsKey(keyPath).empty()) return false;
    m_Tree.Set(keyPath, name, value);
    ++m_nWrites;
    return true;
}

bool MemorySettingsStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bWritable && m_Tree.Delete(keyPath, name);
}

bool MemorySettingsStore::KeyExists(std::string_view keyPath) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_Tree.HasKey(keyPath);
}

bool MemorySettingsStore::CreateKey(std::string_view keyPath) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bWritable || CanonicalSettingsKey(keyPath).empty()) return false;
    m_Tree.CreateKey(keyPath);
    return true;
}

void MemorySettingsStore::SetWritable(bool writable) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bWritable = writable;
}

int32_t MemorySettingsStore::GetWriteCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nWrites;
}

size_t MemorySettingsStore::CountValues() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_Tree.CountValues();
}

std::string MemorySettingsStore::Serialise() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_Tree.Serialise();
}

void MemorySettingsStore::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_Tree.Clear();
}

} // namespace platform
