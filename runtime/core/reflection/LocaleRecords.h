#pragma once
// Process-wide locale tags that several subsystems compare against.
#include "runtime/core/reflection/SLocaleTag.h"

// "en-US" and "zh-Hans", parsed once on first use (thread-safe) and never changed.
const SLocaleTag& GetLocaleEnUS();
const SLocaleTag& GetLocaleZhHans();
