#pragma once
// The name tables by which action maps find buttons and axes: the keyboard's keys (by key code),
// the mouse's buttons and axes, the standard pad layout, and the combo device's bindings. Each
// ends with an entry whose name is null.
#include "runtime/input/ZInputDevice.h"

// Keyboard keys, name -> key code (the keyboard's 256 buttons).
extern const SInputNameRecord kKeyboardKeyNames[];
// Mouse buttons: 0 left, 1 right, 2 middle, 3-7 further buttons, 8 wheel up, 9 wheel down.
inline constexpr int32_t kMouseButtonCount = 10;
extern const SInputNameRecord kMouseButtonNames[];
// Mouse axes: 0 x motion, 1 y motion, 2 wheel, 3 cursor x, 4 cursor y.
inline constexpr int32_t kMouseAxisCount = 5;
extern const SInputNameRecord kMouseAxisNames[];
// The standard pad layout: buttons 0-13 (dpad_up ... y) and axes 0-5 (+1 is right or up).
inline constexpr int32_t kStandardPadButtonCount = 14;
inline constexpr int32_t kStandardPadAxisCount = 6;
extern const SInputNameRecord kStandardPadButtonNames[];
extern const SInputNameRecord kStandardPadAxisNames[];
// The combo device's 32 bindings (move_up ... notebook_map).
inline constexpr int32_t kComboBindingCount = 32;
extern const SInputNameRecord kComboBindingNames[];

// The virtual pads' 26 buttons: the standard 14, then the 12 pad binding buttons (melee_use ...
// camera_shoulder).
inline constexpr int32_t kVirtualPadButtonCount = 26;
extern const SInputNameRecord kVirtualPadButtonNames[];
// A generic (joystick) pad's buttons, for the maker's pads and for other pads.
extern const SInputNameRecord kGenericPadButtonNames[];
extern const SInputNameRecord kSonyPadButtonNames[];
// The foot controller's three axes (leftx, lefty, rightx).
extern const SInputNameRecord kFootControllerAxisNames[];
// An empty table.
extern const SInputNameRecord kNoNames[];

// Standard pad buttons and axes by index.
enum EStandardPadButton : int32_t {
    ePadButton_DpadUp = 0,
    ePadButton_DpadDown,
    ePadButton_DpadLeft,
    ePadButton_DpadRight,
    ePadButton_Start,
    ePadButton_Back,
    ePadButton_LeftThumb,
    ePadButton_RightThumb,
    ePadButton_LeftBumper,
    ePadButton_RightBumper,
    ePadButton_A,
    ePadButton_B,
    ePadButton_X,
    ePadButton_Y,
};
enum EStandardPadAxis : int32_t {
    ePadAxis_LeftX = 0,
    ePadAxis_LeftY,
    ePadAxis_RightX,
    ePadAxis_RightY,
    ePadAxis_LeftTrigger,
    ePadAxis_RightTrigger,
};
