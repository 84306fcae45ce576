#pragma once
// What the main game module lends the input subsystem: the "." key check the device manager
// makes after each poll, and the refresh of the hero's input bindings that the frame's input step
// asks for when the last-used device changed (the hero's input control listens to it, so that its
// prompts show the buttons of the device now in use).
#include "runtime/core/containers/ZEvent.h"

class IInputDeviceManager;

// Whether "." was pressed on any keyboard since it was last asked (IsKeyboardKeyDown(".", 0x400)).
bool KeyboardDotToggleCheck(IInputDeviceManager& manager);

// Raised by HeroInputBindingsRefresh; the hero's input control subscribes to it.
ZEvent<void()>& GetHeroInputBindingsRefreshEvent();
// Tells the hero's input control to refresh the bindings its prompts show.
void HeroInputBindingsRefresh();
