#pragma once
// Conversions between the ten arithmetic types (int8, uint8, int16, uint16, int32, uint32, int64,
// uint64, float32, float64), as the numeric value converters perform them:
//
//  - integer to integer: sign- or zero-extended by the source's signedness to the destination's
//    width; a narrower destination keeps the low bits (int8 -1 -> uint32 4294967295, uint16
//    65535 -> int8 -1).
//  - integer to floating point: rounded to nearest. A uint32 goes through a 64-bit signed
//    conversion; a uint64 with its top bit set converts as its signed value plus 2^64, so both
//    convert by magnitude (uint64 2^63 -> 9223372036854775808.0).
//  - float32 to float64 exactly; float64 to float32 rounded to nearest (infinite beyond the
//    float32 range).
//  - floating point to integer, truncating toward zero:
//      int64  directly;
//      uint64 directly below 2^63, else by converting value - 2^63 and setting the top bit;
//      uint32 through int64, keeping the low 32 bits (-1.0 -> 4294967295);
//      int32  directly;
//      int16, uint16, int8, uint8 through int32, keeping the low 16 or 8 bits (300.0 -> uint8 44).
//    A value outside the range of the direct (int32 or int64) conversion, and NaN, gives that
//    conversion's most negative value (0x80000000 or 0x8000000000000000) before the low bits
//    are kept (float64 1e20 -> int32 -2147483648, -> uint8 0).
//
// These are the results the processor's truncating conversions give. C++ leaves a float-to-
// integer conversion out of range undefined, so every range is tested here first and the
// out-of-range results are produced explicitly; nothing below has undefined behaviour for any
// input.
#include <cstdint>
#include <limits>
#include <type_traits>

namespace numeric_conversion {

template <typename T>
inline constexpr bool kIsArithmeticType =
    std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float> ||
    std::is_same_v<T, double>;

inline constexpr double kTwoPow31 = 2147483648.0;
inline constexpr double kTwoPow63 = 9223372036854775808.0;
inline constexpr double kTwoPow64 = 18446744073709551616.0;

// Truncating conversion to int32; NaN and values whose truncation lies outside the int32 range
// give INT32_MIN. Every float32 is exactly a float64, so one body serves both.
constexpr int32_t TruncateToInt32(double value) {
    // The truncation fits when -2^31 - 1 < value < 2^31; false for NaN.
    if (value > -kTwoPow31 - 1.0 && value < kTwoPow31) return static_cast<int32_t>(value);
    return std::numeric_limits<int32_t>::min();
}

// Truncating conversion to int64; NaN and values outside [-2^63, 2^63) give INT64_MIN. (No
// float64 lies strictly between -2^63 - 1 and -2^63.)
constexpr int64_t TruncateToInt64(double value) {
    if (value >= -kTwoPow63 && value < kTwoPow63) return static_cast<int64_t>(value);
    return std::numeric_limits<int64_t>::min();
}

// Truncating conversion to uint64: directly below 2^63 (so negative values wrap through int64),
// from 2^63 on (value - 2^63) converted and the top bit set.
constexpr uint64_t TruncateToUInt64(double value) {
    if (value >= kTwoPow63) {
        return static_cast<uint64_t>(TruncateToInt64(value - kTwoPow63)) | 0x8000000000000000ull;
    }
    return static_cast<uint64_t>(TruncateToInt64(value));
}

// float64 to float32, rounded to nearest; magnitudes that round beyond the largest float32 give
// an infinity of the same sign (the IEEE result, written out because C++ leaves it undefined).
constexpr float NarrowToFloat(double value) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    // Halfway between the largest float32 and 2^128: from here on, rounding goes to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (value > kMax) return value < kOverflow ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    if (value < -kMax) {
        return value > -kOverflow ? -std::numeric_limits<float>::max() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value); // in range, or NaN
}

// Integer to floating point (To is float or double).
template <typename To, typename From>
constexpr To IntegerToFloat(From value) {
    if constexpr (std::is_same_v<From, uint64_t>) {
        const int64_t asSigned = static_cast<int64_t>(value);
        if (asSigned < 0) return static_cast<To>(asSigned) + static_cast<To>(kTwoPow64);
        return static_cast<To>(asSigned);
    } else if constexpr (std::is_same_v<From, uint32_t>) {
        return static_cast<To>(static_cast<int64_t>(value));
    } else {
        return static_cast<To>(value);
    }
}

// Floating point (as float64; float32 converts exactly) to an integer type.
template <typename To>
constexpr To FloatToInteger(double value) {
    if constexpr (std::is_same_v<To, int64_t>) {
        return TruncateToInt64(value);
    } else if constexpr (std::is_same_v<To, uint64_t>) {
        return TruncateToUInt64(value);
    } else if constexpr (std::is_same_v<To, uint32_t>) {
        return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(value)));
    } else if constexpr (std::is_same_v<To, int32_t>) {
        return TruncateToInt32(value);
    } else {
        // int16, uint16, int8, uint8: the low bits of the int32 conversion (the narrowing of an
        // integer is modulo 2^N in C++20).
        return static_cast<To>(TruncateToInt32(value));
    }
}

} // namespace numeric_conversion

// Converts value of the arithmetic type From to the arithmetic type To by the rules at the top
// of this file.
template <typename To, typename From>
constexpr To ConvertNumber(From value) {
    static_assert(numeric_conversion::kIsArithmeticType<From> && numeric_conversion::kIsArithmeticType<To>,
                  "ConvertNumber converts between the ten arithmetic types");
    using namespace numeric_conversion;
    if constexpr (std::is_same_v<To, From>) {
        return value;
    } else if constexpr (std::is_integral_v<From> && std::is_integral_v<To>) {
        return static_cast<To>(value); // extension by signedness, then the low bits (C++20)
    } else if constexpr (std::is_integral_v<From>) {
        return IntegerToFloat<To>(value);
    } else if constexpr (std::is_floating_point_v<To>) {
        if constexpr (std::is_same_v<To, double>) {
            return static_cast<double>(value);
        } else {
            return NarrowToFloat(value);
        }
    } else {
        return FloatToInteger<To>(static_cast<double>(value));
    }
}
