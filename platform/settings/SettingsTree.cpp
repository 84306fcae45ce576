#include "platform/settings/SettingsTree.h"

#include <cstdlib>
#include <strings.h>

namespace platform {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char kHex[] = "0123456789abcdef";

// The path as written: its components joined by '\', empty ones dropped, case kept.
std::string DisplayKey(std::string_view keyPath) {
    std::string result;
    size_t i = 0;
    while (i < keyPath.size()) {
        while (i < keyPath.size() && (keyPath[i] == '\\' || keyPath[i] == '/')) ++i;
        if (i == keyPath.size()) break;
        if (!result.empty()) result += '\\';
        while (i < keyPath.size() && keyPath[i] != '\\' && keyPath[i] != '/') result += keyPath[i++];
    }
    return result;
}

bool ParseValue(std::string_view text, SSettingValue& value) {
    if (text.starts_with("number:")) {
        text.remove_prefix(7);
        if (text.empty() || text.size() > 10) return false;
        uint64_t n = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + uint64_t(c - '0');
        }
        if (n > 0xFFFFFFFFull) return false;
        value = SSettingValue::Number(uint32_t(n));
        return true;
    }
    if (text.starts_with("text:")) {
        text.remove_prefix(5);
        std::string unquoted;
        size_t consumed = 0;
        if (!UnquoteSettingText(text, unquoted, consumed) || consumed != text.size()) return false;
        value = SSettingValue::Text(unquoted);
        return true;
    }
    if (text.starts_with("bytes:")) {
        text.remove_prefix(6);
        if (text.size() % 2 != 0) return false;
        std::vector<uint8_t> bytes(text.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0) return false;
            bytes[i] = uint8_t(high << 4 | low);
        }
        value = SSettingValue::Bytes(bytes.data(), bytes.size());
        return true;
    }
    return false;
}

} // namespace

std::string QuoteSettingText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const uint8_t b = uint8_t(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

bool UnquoteSettingText(std::string_view text, std::string& out, size_t& consumed) {
    out.clear();
    if (text.empty() || text[0] != '"') return false;
    size_t i = 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            consumed = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return false;
        const char e = text[i + 1];
        switch (e) {
        case '"': out += '"'; i += 2; break;
        case '\\': out += '\\'; i += 2; break;
        case 'n': out += '\n'; i += 2; break;
        case 'r': out += '\r'; i += 2; break;
        case 't': out += '\t'; i += 2; break;
        case 'x': {
            if (i + 3 >= text.size()) return false;
            const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
            if (high < 0 || low < 0) return false;
            out += char(high << 4 | low);
            i += 4;
            break;
        }
        default: return false;
        }
    }
    return false; // no closing quote
}

const SSettingValue* SettingsTree::Find(std::string_view keyPath, std::string_view name) const {
    const auto key = m_Keys.find(CanonicalSettingsKey(keyPath));
    if (key == m_Keys.end()) return nullptr;
    for (const SValueEntry& entry : key->second.m_aValues)
        if (EqualNoCase(entry.m_sName, name)) return &entry.m_Value;
    return nullptr;
}

bool SettingsTree::HasKey(std::string_view keyPath) const {
    return m_Keys.find(CanonicalSettingsKey(keyPath)) != m_Keys.end();
}

SettingsTree::SKeyEntry& SettingsTree::FindOrCreateKey(std::string_view keyPath) {
    auto [it, inserted] = m_Keys.try_emplace(CanonicalSettingsKey(keyPath));
    if (inserted) it->second.m_sPath = DisplayKey(keyPath);
    return it->second;
}

void SettingsTree::CreateKey(std::string_view keyPath) { FindOrCreateKey(keyPath); }

void SettingsTree::Set(std::string_view keyPath, std::string_view name, const SSettingValue& value) {
    SKeyEntry& key = FindOrCreateKey(keyPath);
    for (SValueEntry& entry : key.m_aValues) {
        if (EqualNoCase(entry.m_sName, name)) {
            entry.m_Value = value;
            return;
        }
    }
    key.m_aValues.push_back({std::string(name), value});
}

bool SettingsTree::Delete(std::string_view keyPath, std::string_view name) {
    const auto key = m_Keys.find(CanonicalSettingsKey(keyPath));
    if (key == m_Keys.end()) return false;
    std::vector<SValueEntry>& values = key->second.m_aValues;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (EqualNoCase(it->m_sName, name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

size_t SettingsTree::CountValues() const {
    size_t count = 0;
    for (const auto& [canonical, key] : m_Keys) count += key.m_aValues.size();
    return count;
}

std::string SettingsTree::Serialise() const {
    std::string out = "# vantor3 user settings. Written by the program; keep the format when editing.\n";
    for (const auto& [canonical, key] : m_Keys) {
        out += '\n';
        out += '[';
        out += QuoteSettingText(key.m_sPath);
        out += "]\n";
        for (const SValueEntry& entry : key.m_aValues) {
            out += QuoteSettingText(entry.m_sName);
            out += " = ";
            const std::vector<uint8_t>& data = entry.m_Value.m_aData;
            switch (entry.m_Value.m_eType) {
            case ESettingType::Number: {
                uint32_t n = 0;
                for (size_t i = 0; i < 4 && i < data.size(); ++i) n |= uint32_t(data[i]) << (8 * i);
                out += "number:" + std::to_string(n);
                break;
            }
            case ESettingType::Text:
                out += "text:" + QuoteSettingText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
                break;
            case ESettingType::Bytes:
            case ESettingType::None:
                out += "bytes:";
                for (uint8_t b : data) {
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

int32_t SettingsTree::Parse(std::string_view text) {
    m_Keys.clear();
    int32_t bad = 0;
    SKeyEntry* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#') continue;

        std::string first;
        size_t consumed = 0;
        if (line[0] == '[') {
            if (!UnquoteSettingText(line.substr(1), first, consumed) || TrimBlanks(line.substr(1 + consumed)) != "]" ||
                CanonicalSettingsKey(first).empty()) {
                ++bad;
                current = nullptr; // the values of a key that can't be read are not given to another key
                continue;
            }
            current = &FindOrCreateKey(first);
            continue;
        }
        SSettingValue value;
        if (current == nullptr || !UnquoteSettingText(line, first, consumed)) {
            ++bad;
            continue;
        }
        std::string_view rest = TrimBlanks(line.substr(consumed));
        if (rest.empty() || rest[0] != '=' || !ParseValue(TrimBlanks(rest.substr(1)), value)) {
            ++bad;
            continue;
        }
        bool replaced = false;
        for (SValueEntry& entry : current->m_aValues) {
            if (EqualNoCase(entry.m_sName, first)) {
                entry.m_Value = value; // a later line wins
                replaced = true;
                break;
            }
        }
        if (!replaced) current->m_aValues.push_back({first, value});
    }
    return bad;
}

} // namespace platform
