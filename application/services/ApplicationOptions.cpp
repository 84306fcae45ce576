#include "application/services/ApplicationOptions.h"

#include <climits>

#include "runtime/core/module/ZModuleManager.h"

void SetApplicationOption(const ZString& name, const ZString& value) {
    GetModuleManager()->GetApplication()->SetOption(name, value);
}

ZString GetApplicationOption(const ZString& name) { return GetModuleManager()->GetApplication()->GetOption(name); }

bool GetApplicationOptionBool(const ZString& name, bool defaultValue) {
    const ZString text = GetApplicationOption(name).ToLower();
    if (text == "1" || text == "true" || text == "yes") return true;
    if (text == "0" || text == "false" || text == "no") return false;
    return defaultValue;
}

int32_t GetApplicationOptionInt(const ZString& name, int32_t defaultValue) {
    const ZString text = GetApplicationOption(name);
    if (text.IsEmpty()) return defaultValue;
    const char* p = text.CStr();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1; // saturate, never overflow
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}
