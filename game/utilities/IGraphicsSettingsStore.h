#pragma once
// Where the graphics settings are kept between runs: one key of the user's settings store,
// kGraphicsSettingsKeyPath, holding 4-byte values named after the settings. The graphics settings
// manager opens the key for every load and save and closes it afterwards.
//
// The application hands the manager a store backed by the platform's settings store;
// ZMemoryGraphicsSettingsStore (ZMemoryGraphicsSettingsStore.h) keeps the values in memory (tests,
// and runs that must not touch the user's settings).
#include <cstdint>

inline constexpr const char* kGraphicsSettingsKeyPath = "Software\\Brennvik\\VANTOR3";

class IGraphicsSettingsStore {
public:
    virtual ~IGraphicsSettingsStore() = default;

    // Opens the key, creating it when needed; false when it can be neither opened nor created.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Reads a value as 4 bytes whatever its stored kind; false when it is missing or unreadable.
    virtual bool ReadValue(const char* name, uint32_t& value) = 0;
    // Writes a 32-bit number value.
    virtual bool WriteNumber(const char* name, uint32_t value) = 0;
    // Writes 4 bytes of binary data (the bits of a float).
    virtual bool WriteBinary(const char* name, uint32_t bits) = 0;
};
