#pragma once
// Process-wide colour constants, complete before any code runs.
//
// g_DefaultColorWhite (1, 1, 1): the colour that colour selectors answer when they have nothing to
// select from. Callers receive a reference to it, so it has one address for the whole program.
#include "runtime/core/math/SColor.h"

inline constexpr SColorRGB g_DefaultColorWhite{1.0f, 1.0f, 1.0f};
