#pragma once
// For the layers built on SDL2 (the window layer's desktop back end and the input layer): the
// engine's key code (KeyboardLayout.h: the PC set-1 scan code with the 0xE0 keys in bit 7) of an
// SDL scan code, from the one table both layers read keys through.
#include <cstdint>

namespace platform {

// 0 when the scan code names no key of ours.
uint32_t KeyCodeFromSdlScancode(int32_t scancode);

} // namespace platform
