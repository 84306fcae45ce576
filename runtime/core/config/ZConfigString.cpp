#include "runtime/core/config/ZConfigString.h"

#include <cstring>

void ZConfigString::SetValue(const char* text) {
    const size_t length = text != nullptr ? strnlen(text, kCapacity) : 0;
    if (length >= static_cast<size_t>(kCapacity)) {
        m_szValue[0] = '\0';
        return;
    }
    if (length != 0) memcpy(m_szValue, text, length);
    m_szValue[length] = '\0';
}

void ZConfigString::Execute(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr) return;
    SetValue(argv[1]);
}
