#include "runtime/core/config/ZConfigInt.h"

#include <cstdlib>

int32_t ParseConfigInt(const char* text) {
    if (text == nullptr) return 0;
    // strtoll skips leading white space, takes a sign and stops at the first non-digit; it
    // saturates at the 64-bit limits, from which the 32-bit limits follow.
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void ZConfigInt::Execute(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr) return;
    m_nValue = ParseConfigInt(argv[1]);
}
