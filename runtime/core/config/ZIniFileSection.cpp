#include "runtime/core/config/ZIniFileSection.h"

#include <cstdint>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

bool ParseIniBool(const ZString& text, bool defaultValue) {
    if (text.IsEmpty()) return defaultValue;
    if (text == "1" || text.CompareNoCase("true"_zs) == 0) return true;
    if (text == "0" || text.CompareNoCase("false"_zs) == 0) return false;
    return defaultValue;
}

int32_t ParseIniInt(const ZString& text, int32_t defaultValue) {
    const char* at = text.CStr();
    while (IsBlank(*at)) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (*at < '0' || *at > '9') return defaultValue;
    // Accumulate as a magnitude; anything beyond the 32-bit range gives the default.
    int64_t magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        magnitude = magnitude * 10 + (*at - '0');
        if (magnitude > int64_t(INT32_MAX) + 1) return defaultValue;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return defaultValue;
    return static_cast<int32_t>(value);
}

const ZString& ZIniFileSection::GetValue(const ZString& key) const {
    const ZString* value = m_Values.FindValue(key);
    return value != nullptr ? *value : g_EmptyString;
}

bool ZIniFileSection::GetValueBool(const ZString& key, bool defaultValue) const {
    return ParseIniBool(GetValue(key), defaultValue);
}

int32_t ZIniFileSection::GetValueInt(const ZString& key, int32_t defaultValue) const {
    return ParseIniInt(GetValue(key), defaultValue);
}

TIniEnumerator<ZString> ZIniFileSection::GetKeys() const {
    using Map = TMap<ZString, ZString>;
    Map& values = const_cast<Map&>(m_Values);
    // Key positions are pair addresses: the key is the pair's first member.
    return TIniEnumerator<ZString>(values.Begin().Get(), values.End().Get(),
                                   TMapKeyEnumerator<ZString, ZString>::Get());
}

const ZString& ZIniFileSection::SetValue(const ZString& key, const ZString& value) {
    return m_Values.Insert(key, value)->m_value;
}
