#pragma once
// The graphics settings store of the game: the key kGraphicsSettingsKeyPath of the platform's
// settings store (platform::GetSettingsStore(), the user's settings file unless a test installed
// another). Opening creates the key when it is missing. A value reads as its 4 stored bytes,
// whatever its kind; a value of another size reads as missing, so the setting keeps its default.
#include "game/utilities/IGraphicsSettingsStore.h"

namespace platform {
class SettingsStore;
}

class ZPlatformGraphicsSettingsStore : public IGraphicsSettingsStore {
public:
    // A null store means the platform's store in use at each Open.
    explicit ZPlatformGraphicsSettingsStore(platform::SettingsStore* store = nullptr, const char* keyPath = kGraphicsSettingsKeyPath);

    bool Open() override;
    void Close() override;
    bool ReadValue(const char* name, uint32_t& value) override;
    bool WriteNumber(const char* name, uint32_t value) override;
    bool WriteBinary(const char* name, uint32_t bits) override;

private:
    platform::SettingsStore* m_pStore;
    platform::SettingsStore* m_pOpenStore;
    const char* m_pKeyPath;
};
