#pragma once
// Setting config variables and running console commands by name with a number. The number is
// written as text and handed to ExecuteConfigCommand, exactly as if it had been typed: an integer
// variable given the text of a float takes its integer part, a float variable given an integer
// takes that value. Floats are written with nine significant digits, so the text reads back to
// the same 32-bit value.
#include <cstdint>

#include "runtime/core/config/ZConfigCommand.h"

// Room for any text these functions write, with the terminating zero.
inline constexpr int32_t kConfigNumberTextSize = 32;

void FormatConfigIntText(int32_t value, char (&text)[kConfigNumberTextSize]);
void FormatConfigFloatText(float value, char (&text)[kConfigNumberTextSize]);

// ExecuteConfigCommand(name, text of value): the object found, or null when no such name exists.
ZConfigCommand* ExecuteConfigCommandInt(const char* name, int32_t value);
ZConfigCommand* ExecuteConfigCommandFloat(const char* name, float value);
