#pragma once
// The entry count of a type description table (members, bases, handlers, ...), as the 16-bit count
// the description takes; for the module's type registrations.
#include <cstdint>

template <typename T, uint16_t N>
constexpr uint16_t CountOf(const T (&)[N]) {
    return N;
}
