#include <gtest/gtest.h>

#include "runtime/core/string/FormatToBuffer.h"

namespace {

TEST(FormatToBuffer, WritesWhenTheTextAndItsZeroFit) {
    char buffer[6];
    EXPECT_EQ(FormatToBuffer(buffer, sizeof buffer, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
}

TEST(FormatToBuffer, MinusOneWhenTheZeroDoesNotFit) {
    char buffer[5];
    EXPECT_EQ(FormatToBuffer(buffer, sizeof buffer, "%d-%s", 12, "ab"), -1);
    EXPECT_EQ(FormatToBuffer(buffer, 0, "x"), -1);
}

} // namespace
