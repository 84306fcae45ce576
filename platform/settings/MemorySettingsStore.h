#pragma once
// The settings store's test double: values in memory, with a switch that makes writes fail (a
// store that can't be written) and a count of successful writes.
#include <cstdint>
#include <mutex>

#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsTree.h"

namespace platform {

class MemorySettingsStore final : public SettingsStore {
public:
    bool ReadValue(std::string_view keyPath, std::string_view name, SSettingValue& value) override;
    bool WriteValue(std::string_view keyPath, std::string_view name, const SSettingValue& value) override;
    bool DeleteValue(std::string_view keyPath, std::string_view name) override;
    bool KeyExists(std::string_view keyPath) override;
    bool CreateKey(std::string_view keyPath) override;

    // When false, every write, delete and key creation fails and changes nothing.
    void SetWritable(bool writable);
    int32_t GetWriteCount();
    size_t CountValues();
    // The values in the settings file's text form.
    std::string Serialise();
    void Clear();

private:
    std::mutex m_lock;
    SettingsTree m_Tree;
    bool m_bWritable = true;
    int32_t m_nWrites = 0;
};

// Installs a store for the life of a scope (tests), putting the previous one back afterwards.
class ScopedSettingsStore {
public:
    explicit ScopedSettingsStore(SettingsStore* store) : m_pPrevious(SetSettingsStore(store)) {}
    ~ScopedSettingsStore() { SetSettingsStore(m_pPrevious); }
    ScopedSettingsStore(const ScopedSettingsStore&) = delete;
    ScopedSettingsStore& operator=(const ScopedSettingsStore&) = delete;

private:
    SettingsStore* m_pPrevious;
};

} // namespace platform
