#pragma once
// The values of a settings store in memory, and their text form in the settings file. Shared by
// the file store and the in-memory double; not locked (the stores lock around it).
//
// Text form, one item per line ('\n'; a '\r' before it is ignored):
//   # comment                            (also blank lines)
//   ["Software\\Brennvik\\VANTOR3"]      a key; the values below belong to it
//   "QualityProfile" = number:4          a 32-bit number, decimal
//   "Name" = text:"a \"quoted\" text"    a text
//   "Gamma" = bytes:0000803f             bytes, two lower-case hexadecimal digits each
// Quoted strings escape '"' and '\' with a backslash, line feed, carriage return and tab as \n,
// \r and \t, and every other byte below 0x20 and 0x7F as \xHH; other bytes stand as they are.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/SettingsStore.h"

namespace platform {

class SettingsTree {
public:
    // Null when the key or value is missing.
    const SSettingValue* Find(std::string_view keyPath, std::string_view name) const;
    bool HasKey(std::string_view keyPath) const;
    void CreateKey(std::string_view keyPath);
    void Set(std::string_view keyPath, std::string_view name, const SSettingValue& value);
    // True when the value existed.
    bool Delete(std::string_view keyPath, std::string_view name);
    void Clear() { m_Keys.clear(); }
    size_t CountValues() const;

    // The file text of every key and value, keys in canonical order, values in the order they
    // were first written.
    std::string Serialise() const;
    // Replaces the contents with those of a text. Lines that can't be read are skipped and
    // counted; the result is that count (0 for a clean text).
    int32_t Parse(std::string_view text);

private:
    struct SValueEntry {
        std::string m_sName;
        SSettingValue m_Value;
    };
    struct SKeyEntry {
        std::string m_sPath;
        std::vector<SValueEntry> m_aValues;
    };
    SKeyEntry& FindOrCreateKey(std::string_view keyPath);

    std::map<std::string, SKeyEntry> m_Keys; // by canonical key path
};

// Quoted-string form used by the text (exposed for tests).
std::string QuoteSettingText(std::string_view text);
// Reads a quoted string at the start of text; false when it is not well-formed. `consumed`
// receives the number of bytes read (quotes included).
bool UnquoteSettingText(std::string_view text, std::string& out, size_t& consumed);

} // namespace platform
