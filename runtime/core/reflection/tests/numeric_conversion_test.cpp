#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/core/reflection/NumericConversion.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The conversions are usable at compile time, so every result below is also a constant.
static_assert(ConvertNumber<int32_t>(3.9f) == 3);
static_assert(ConvertNumber<uint8_t>(300.0f) == 44);
static_assert(ConvertNumber<double>(uint64_t(1) << 63) == 9223372036854775808.0);

TEST(NumericConversion, FloatToInt32Truncates) {
    struct Case { double value; int32_t expected; };
    const Case cases[] = {
        {3.9, 3}, {-3.9, -3}, {0.999, 0}, {-0.999, 0}, {2147483647.0, 2147483647},
        {-2147483648.0, -2147483647 - 1}, {-2147483648.9, -2147483647 - 1},
        // Out of range and NaN: the most negative value.
        {2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {1e20, INT32_MIN}, {-1e20, INT32_MIN},
        {kInf, INT32_MIN}, {-kInf, INT32_MIN}, {kNaN, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertNumber<int32_t>(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(ConvertNumber<int32_t>(3.9f), 3);
    EXPECT_EQ(ConvertNumber<int32_t>(-3.9f), -3);
    EXPECT_EQ(ConvertNumber<int32_t>(3e9f), INT32_MIN);
}

TEST(NumericConversion, FloatToNarrowIntegersKeepLowBitsOfInt32) {
    EXPECT_EQ(ConvertNumber<uint8_t>(300.0f), 44);
    EXPECT_EQ(ConvertNumber<uint8_t>(255.9f), 255);
    EXPECT_EQ(ConvertNumber<uint8_t>(-1.0f), 255);
    EXPECT_EQ(ConvertNumber<int8_t>(-129.7), 127);   // int32 -129 -> 0x7F
    EXPECT_EQ(ConvertNumber<int8_t>(200.0), -56);    // int32 200 -> 0xC8
    EXPECT_EQ(ConvertNumber<uint16_t>(70000.0f), 4464);
    EXPECT_EQ(ConvertNumber<int16_t>(40000.0), -25536);
    // Out of the int32 range: 0x80000000, whose low bits are zero.
    EXPECT_EQ(ConvertNumber<uint8_t>(1e20), 0);
    EXPECT_EQ(ConvertNumber<int16_t>(-1e20f), 0);
    EXPECT_EQ(ConvertNumber<uint8_t>(kNaN), 0);
}

TEST(NumericConversion, FloatToWideIntegers) {
    // int64 directly; out of range and NaN give 0x8000000000000000.
    EXPECT_EQ(ConvertNumber<int64_t>(-3.9), -3);
    EXPECT_EQ(ConvertNumber<int64_t>(9.2e18), int64_t(9200000000000000000));
    EXPECT_EQ(ConvertNumber<int64_t>(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(ConvertNumber<int64_t>(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(ConvertNumber<int64_t>(kNaN), INT64_MIN);

    // uint64: below 2^63 directly (negative values wrap through int64), from 2^63 on with the
    // top bit set.
    EXPECT_EQ(ConvertNumber<uint64_t>(1.5), 1u);
    EXPECT_EQ(ConvertNumber<uint64_t>(-1.0), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(ConvertNumber<uint64_t>(9223372036854775808.0), 0x8000000000000000ull);
    EXPECT_EQ(ConvertNumber<uint64_t>(13835058055282163712.0), 0xC000000000000000ull); // 1.5 * 2^63
    EXPECT_EQ(ConvertNumber<uint64_t>(18446744073709549568.0), 0xFFFFFFFFFFFFF800ull); // largest below 2^64
    EXPECT_EQ(ConvertNumber<uint64_t>(18446744073709551616.0), 0x8000000000000000ull); // 2^64
    EXPECT_EQ(ConvertNumber<uint64_t>(kInf), 0x8000000000000000ull);
    EXPECT_EQ(ConvertNumber<uint64_t>(-1e30), 0x8000000000000000ull);

    // uint32 through int64, low 32 bits.
    EXPECT_EQ(ConvertNumber<uint32_t>(-1.0), 4294967295u);
    EXPECT_EQ(ConvertNumber<uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(ConvertNumber<uint32_t>(1e10f), 1410065408u); // 10000000000 mod 2^32
    EXPECT_EQ(ConvertNumber<uint32_t>(1e20), 0u);
}

TEST(NumericConversion, IntegerToInteger) {
    EXPECT_EQ(ConvertNumber<uint32_t>(int8_t(-1)), 4294967295u);
    EXPECT_EQ(ConvertNumber<int8_t>(uint16_t(65535)), -1);
    EXPECT_EQ(ConvertNumber<uint64_t>(int32_t(-2)), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(ConvertNumber<int64_t>(uint32_t(0xFFFFFFFF)), 4294967295);
    EXPECT_EQ(ConvertNumber<uint8_t>(int16_t(-300)), 212);
    EXPECT_EQ(ConvertNumber<int32_t>(uint64_t(0x123456789ull)), 0x23456789);
    EXPECT_EQ(ConvertNumber<int16_t>(int16_t(-5)), -5);
}

TEST(NumericConversion, IntegerToFloatByMagnitude) {
    EXPECT_EQ(ConvertNumber<double>(uint64_t(1) << 63), 9223372036854775808.0);
    EXPECT_EQ(ConvertNumber<double>(uint64_t(0xFFFFFFFFFFFFFFFFull)), 18446744073709551616.0);
    EXPECT_EQ(ConvertNumber<float>(uint64_t(0xFFFFFFFFFFFFFFFFull)), 18446744073709551616.0f);
    EXPECT_EQ(ConvertNumber<double>(uint32_t(0xFFFFFFFF)), 4294967295.0);
    EXPECT_EQ(ConvertNumber<float>(uint32_t(0xFFFFFFFF)), 4294967296.0f);
    EXPECT_EQ(ConvertNumber<double>(int64_t(-5)), -5.0);
    EXPECT_EQ(ConvertNumber<float>(int32_t(16777217)), 16777216.0f); // rounded to nearest even
    EXPECT_EQ(ConvertNumber<double>(int8_t(-128)), -128.0);
}

TEST(NumericConversion, FloatToFloat) {
    EXPECT_EQ(ConvertNumber<double>(0.1f), double(0.1f));
    EXPECT_EQ(ConvertNumber<float>(0.1), 0.1f);
    const double max = std::numeric_limits<float>::max();
    EXPECT_EQ(ConvertNumber<float>(max), std::numeric_limits<float>::max());
    // Up to half an ulp above the largest float32 rounds down to it; from there on, infinity.
    EXPECT_EQ(ConvertNumber<float>(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
    EXPECT_EQ(ConvertNumber<float>(0x1.ffffffp127), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ConvertNumber<float>(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ConvertNumber<float>(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ConvertNumber<float>(kInf), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ConvertNumber<float>(kNaN)));
    EXPECT_EQ(std::bit_cast<uint32_t>(ConvertNumber<float>(-0.0)), 0x80000000u);
}

} // namespace
