#include "runtime/core/configvars/ConfigCommandText.h"

#include <cstdio>

void FormatConfigIntText(int32_t value, char (&text)[kConfigNumberTextSize]) {
    snprintf(text, sizeof(text), "%d", static_cast<int>(value));
}

void FormatConfigFloatText(float value, char (&text)[kConfigNumberTextSize]) {
    snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
}

ZConfigCommand* ExecuteConfigCommandInt(const char* name, int32_t value) {
    char text[kConfigNumberTextSize];
    FormatConfigIntText(value, text);
    return ExecuteConfigCommand(name, text);
}

ZConfigCommand* ExecuteConfigCommandFloat(const char* name, float value) {
    char text[kConfigNumberTextSize];
    FormatConfigFloatText(value, text);
    return ExecuteConfigCommand(name, text);
}
