#include "runtime/core/config/ZConfigFloat.h"

#include <cfloat>
#include <cstdlib>
#include <limits>

float ParseConfigFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    const double value = strtod(text, nullptr);
    // Narrowing a double beyond the float range is undefined; give the infinity that the
    // rounding of a hardware conversion gives.
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

void ZConfigFloat::Execute(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr) return;
    m_fValue = ParseConfigFloat(argv[1]);
}
