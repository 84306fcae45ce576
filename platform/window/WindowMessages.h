#pragma once
// The message numbers, parameter layouts and key codes of the window layer.
//
// A window procedure receives (window, message, wParam, lParam). The numbers and the packing of
// the parameters follow the classic desktop message set, so that code written against it reads
// the same here: sizes and points pack two signed 16-bit words into lParam (x or width in the low
// word), key messages carry a virtual-key code in wParam and the key's context bits in lParam.
#include <cstdint>

namespace platform {

namespace wm {
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Move = 0x0003;         // lParam: client origin (x low, y high)
inline constexpr uint32_t Size = 0x0005;         // wParam: size kind; lParam: client size
inline constexpr uint32_t Activate = 0x0006;     // wParam low word: activation kind, high word: minimised
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;         // never dispatched: GetMessage answers 0 for it
inline constexpr uint32_t ActivateApp = 0x001C;  // wParam: 1 when the application becomes active
inline constexpr uint32_t SetCursor = 0x0020;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;         // wParam: one UTF-16 code unit
inline constexpr uint32_t SysKeyDown = 0x0104;   // a key pressed while Alt is held (or Alt itself)
inline constexpr uint32_t SysKeyUp = 0x0105;
inline constexpr uint32_t SysCommand = 0x0112;   // wParam: command (low four bits reserved)
inline constexpr uint32_t MenuChar = 0x0120;
inline constexpr uint32_t MouseMove = 0x0200;    // lParam: client point
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t MouseWheel = 0x020A;   // wParam high word: signed delta (120 a notch); lParam: screen point
inline constexpr uint32_t PowerBroadcast = 0x0218;
inline constexpr uint32_t DeviceChange = 0x0219;
inline constexpr uint32_t EnterSizeMove = 0x0231;
inline constexpr uint32_t ExitSizeMove = 0x0232;
inline constexpr uint32_t SessionChange = 0x02B1; // wParam: session event
inline constexpr uint32_t User = 0x0400;          // first number free for a program's own messages
} // namespace wm

// wParam of wm::Size.
namespace sizekind {
inline constexpr uint64_t Restored = 0;
inline constexpr uint64_t Minimised = 1;
inline constexpr uint64_t Maximised = 2;
} // namespace sizekind

// Low word of wParam of wm::Activate.
namespace activation {
inline constexpr uint64_t Inactive = 0;
inline constexpr uint64_t Active = 1;
inline constexpr uint64_t ClickActive = 2;
} // namespace activation

// wParam of wm::SysCommand (after masking with 0xFFF0).
namespace syscommand {
inline constexpr uint64_t Close = 0xF060;
inline constexpr uint64_t ScreenSave = 0xF140;
inline constexpr uint64_t MonitorPower = 0xF170;
} // namespace syscommand

// wParam of wm::PowerBroadcast.
namespace power {
inline constexpr uint64_t Suspend = 0x4;
inline constexpr uint64_t ResumeCritical = 0x6;
inline constexpr uint64_t ResumeSuspend = 0x7;
inline constexpr uint64_t ResumeAutomatic = 0x12;
} // namespace power

// wParam of wm::SessionChange.
namespace session {
inline constexpr uint64_t Lock = 0x7;
inline constexpr uint64_t Unlock = 0x8;
} // namespace session

// Virtual-key codes: letters and digits are their upper-case ASCII codes ('A', '0').
namespace vk {
inline constexpr uint32_t LButton = 0x01;
inline constexpr uint32_t Back = 0x08;
inline constexpr uint32_t Tab = 0x09;
inline constexpr uint32_t Return = 0x0D;
inline constexpr uint32_t Shift = 0x10;
inline constexpr uint32_t Control = 0x11;
inline constexpr uint32_t Menu = 0x12;   // either Alt key
inline constexpr uint32_t Pause = 0x13;
inline constexpr uint32_t Capital = 0x14;
inline constexpr uint32_t Escape = 0x1B;
inline constexpr uint32_t Space = 0x20;
inline constexpr uint32_t Prior = 0x21;  // Page Up
inline constexpr uint32_t Next = 0x22;   // Page Down
inline constexpr uint32_t End = 0x23;
inline constexpr uint32_t Home = 0x24;
inline constexpr uint32_t Left = 0x25;
inline constexpr uint32_t Up = 0x26;
inline constexpr uint32_t Right = 0x27;
inline constexpr uint32_t Down = 0x28;
inline constexpr uint32_t Insert = 0x2D;
inline constexpr uint32_t Delete = 0x2E;
inline constexpr uint32_t Numpad0 = 0x60;  // ... Numpad9 = 0x69
inline constexpr uint32_t Multiply = 0x6A;
inline constexpr uint32_t Add = 0x6B;
inline constexpr uint32_t Subtract = 0x6D;
inline constexpr uint32_t Decimal = 0x6E;
inline constexpr uint32_t Divide = 0x6F;
inline constexpr uint32_t F1 = 0x70;       // ... F24 = 0x87
inline constexpr uint32_t LShift = 0xA0;
inline constexpr uint32_t RShift = 0xA1;
inline constexpr uint32_t LControl = 0xA2;
inline constexpr uint32_t RControl = 0xA3;
inline constexpr uint32_t LMenu = 0xA4;    // left Alt
inline constexpr uint32_t RMenu = 0xA5;    // right Alt
} // namespace vk

// Bit 29 of a key message's lParam: Alt was held.
inline constexpr int64_t kKeyAltContext = int64_t(1) << 29;
// Bit 30: the key was down before this message; bit 31: the key is being released.
inline constexpr int64_t kKeyPreviousState = int64_t(1) << 30;
inline constexpr int64_t kKeyTransition = int64_t(1) << 31;

// Two signed 16-bit words packed into a parameter, low word first.
constexpr int64_t MakeParam(int32_t low, int32_t high) {
    return int64_t((uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
constexpr int32_t LowWord(uint64_t value) { return int32_t(uint16_t(value & 0xFFFF)); }
constexpr int32_t HighWord(uint64_t value) { return int32_t(uint16_t((value >> 16) & 0xFFFF)); }
constexpr int32_t SignedLowWord(uint64_t value) { return int32_t(int16_t(uint16_t(value & 0xFFFF))); }
constexpr int32_t SignedHighWord(uint64_t value) { return int32_t(int16_t(uint16_t((value >> 16) & 0xFFFF))); }

} // namespace platform
