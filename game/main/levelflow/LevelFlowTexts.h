#pragma once
// What the level flow offers other subsystems around its load screens: the game-loop event raised
// when the load screen has gone after a saved game was loaded, and the font tags that texts shown
// on loading and menu screens give their bracketed words.
#include "runtime/core/string/ZString.h"

// The game-loop event (ZGameLoopManager::AddEventListener) raised once the load screen has gone
// after a saved game was loaded; entities that restore their state from the save subscribe to it.
inline constexpr const char* kLoadScreenGoneEvent = "LoadScreenGone";

// Raises "LoadScreenGone" on the game loop manager (nothing without one).
void RaiseLoadScreenGone();

// The text with every "[" replaced by the tag <font color="#ffffff"> and every "]" by "</font>";
// the text itself (shared, unchanged) when it holds no "[".
ZString WrapBracketsInFontTags(const ZString& text);
