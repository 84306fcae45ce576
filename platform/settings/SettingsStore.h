#pragma once
// The user's settings store: named, typed values under key paths, in place of the per-user half
// of the system registry.
//
// Key paths are written as the engine's registry paths, relative to the user's root
// ("Software\\Brennvik\\VANTOR3"). Paths and value names compare without regard to ASCII case;
// '/' and '\\' both separate path components, and empty components are ignored, so
// "software/brennvik/vantor3/" names the same key. A key holds values of three kinds: a 32-bit
// number, a text (UTF-8 bytes, no terminating zero stored) and raw bytes. A value keeps the
// spelling of its name and of its key from when it was first written.
//
// There is no machine-wide root: the program writes nothing that concerns other users.
//
// GetSettingsStore() is the store in use: the user's file (FileSettingsStore.h) unless a test
// has installed another (MemorySettingsStore.h is the double). Every operation is thread-safe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ESettingType : uint32_t {
    None = 0,   // no such value
    Number = 1, // 32-bit number
    Text = 2,   // UTF-8 text
    Bytes = 3,  // raw bytes
};

struct SSettingValue {
    ESettingType m_eType = ESettingType::None;
    // The number as 4 little-endian bytes, the text's bytes, or the raw bytes.
    std::vector<uint8_t> m_aData;

    static SSettingValue Number(uint32_t value);
    static SSettingValue Text(std::string_view text);
    static SSettingValue Bytes(const void* data, size_t size);
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // ---- Primitives of a store ----------------------------------------------------------------
    // Reads a value; false (value untouched) when the key or the value does not exist or the
    // store cannot be read.
    virtual bool ReadValue(std::string_view keyPath, std::string_view name, SSettingValue& value) = 0;
    // Creates the key when needed and sets the value (replacing one of any type). False when
    // the store cannot be written; nothing is changed then.
    virtual bool WriteValue(std::string_view keyPath, std::string_view name, const SSettingValue& value) = 0;
    // Removes a value; true when it existed and is gone.
    virtual bool DeleteValue(std::string_view keyPath, std::string_view name) = 0;
    // Whether the key exists (it may hold no value).
    virtual bool KeyExists(std::string_view keyPath) = 0;
    // Creates the key (and nothing else) when it is missing; false when the store can't be written.
    virtual bool CreateKey(std::string_view keyPath) = 0;

    // ---- Typed helpers ------------------------------------------------------------------------
    // The value's type, None when it does not exist.
    ESettingType GetValueType(std::string_view keyPath, std::string_view name);
    // False unless the value exists with the matching type (a number must hold 4 bytes).
    bool ReadNumber(std::string_view keyPath, std::string_view name, uint32_t& value);
    bool ReadText(std::string_view keyPath, std::string_view name, std::string& value);
    bool ReadBytes(std::string_view keyPath, std::string_view name, std::vector<uint8_t>& value);
    bool WriteNumber(std::string_view keyPath, std::string_view name, uint32_t value);
    bool WriteText(std::string_view keyPath, std::string_view name, std::string_view value);
    bool WriteBytes(std::string_view keyPath, std::string_view name, const void* data, size_t size);
};

// The store in use: the installed one, else the user's settings file (created on first use).
SettingsStore* GetSettingsStore();
// Installs a store (null goes back to the user's file). Returns the previously installed one
// (null when none was). The caller keeps ownership.
SettingsStore* SetSettingsStore(SettingsStore* store);

// "<user configuration folder>/vantor3/settings.txt"; empty when the folder is unknown.
std::string GetUserSettingsFilePath();

// The canonical form of a key path under which it is compared: components separated by '\\',
// ASCII letters in lower case, no empty components.
std::string CanonicalSettingsKey(std::string_view keyPath);

} // namespace platform
