#pragma once
// A key of the user's settings store (platform/settings), held open by path: the display and
// render settings read their 32-bit values through it.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ZRegistryKey {
public:
    ZRegistryKey() = default;
    ~ZRegistryKey() { Close(); }
    ZRegistryKey(const ZRegistryKey&) = delete;
    ZRegistryKey& operator=(const ZRegistryKey&) = delete;

    // Opens the key of that path, creating it when missing. False (and closed) when the store
    // can't provide it.
    bool Open(const ZString& keyPath);
    // False when no key is open; otherwise closes it.
    bool Close();
    // With an open key and a non-empty name: reads the 32-bit number and answers true. Otherwise
    // (or when the value is missing or not a number) stores the default and answers false.
    bool ReadDword(const ZString& valueName, uint32_t& value, uint32_t defaultValue);

    bool IsOpen() const { return m_bOpen; }
    const ZString& GetPath() const { return m_sKeyPath; }

private:
    ZString m_sKeyPath;
    bool m_bOpen = false;
};
