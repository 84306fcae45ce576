// The process-wide colour constants.
#include <gtest/gtest.h>

#include "runtime/core/statictables/StaticColors.h"

// Constant-initialised: correct in any static initialiser, whatever the order of units.
static_assert(g_DefaultColorWhite.r == 1.0f && g_DefaultColorWhite.g == 1.0f && g_DefaultColorWhite.b == 1.0f);

TEST(StaticColors, TheDefaultWhiteHasOneAddress) {
    const SColorRGB& a = g_DefaultColorWhite;
    const SColorRGB& b = g_DefaultColorWhite;
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.r + a.g + a.b, 3.0f);
}
