#pragma once
// What the user interface asks of the input subsystem to pick its controller artwork and prompts:
// the controller type names, the controller type it should assume for a device, a watch on the VR
// binding origins, the pad binding buttons with their defaults, and the numeric pad's key codes
// in the current keyboard layout.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/input/SInputOriginInfo.h"

class ZInputDevice;

enum EControllerType : int32_t {
    eController_XboxOne = 0,
    eController_XboxSeriesX = 1,
    eController_PS4 = 2,
    eController_PS5 = 3,
    eController_Stadia = 4,
    eController_SwitchJoyCon = 5,
    eController_SwitchPro = 6,
    eController_Keyboard = 7,
    eController_PC = 8,
    eController_OculusVR = 9,
    eController_OpenVR = 10,
};
inline constexpr int32_t kControllerTypeCount = 11;

// The type of a name ("xboxone" ... "openvr"), compared without regard to ASCII case; 8 ("pc")
// for any other name.
int32_t GetControllerTypeByName(const char* name);
// The name of a type; "pc" for any value outside the table.
const char* GetControllerTypeName(int32_t type);

// The controller type the interface assumes for a device (null: the last-used device). The
// application option "TempUIHackControllerType", when set, decides for every call. With
// useKeyboardMapping, 8 unless the configuration variable "Input_MayUseKeyboardMapping" is 1.
// Then: no device or not a pad 7; a PS4-family pad 2, a PS5 pad 3, an Oculus controller 9, an
// OpenVR controller 10, any other pad 8. The option and the variable are read once per process.
int32_t GetUIControllerType(bool useKeyboardMapping, ZInputDevice* device);
// The option's decision when set, else the first pad's type (with keyboard mapping), 8 without
// a pad.
int32_t GetFirstPadUIControllerType();
// Whether the interface shows a wired Xbox 360 pad: type 8 for the first pad, and that pad is
// vendor 045E with product 028E or 02A1.
bool IsXbox360PadPresented();
// Forgets the once-per-process reads of GetUIControllerType (tests).
void ResetControllerPresentationCache();

// ---- VR origin watch ----
struct SInputOriginWatch {
    static constexpr int32_t kSlots = 13;
    SInputOriginInfo m_aRecords[kSlots];
    int16_t m_nNextSlot = 0;
    bool m_bPending = false;
    bool m_bChanged = false;
};
// Copies the first pad's origins of every slot into the watch: 0 without a pad, 2 when any slot
// differed from what the watch held, else 1.
int32_t RefreshOriginWatch(SInputOriginWatch& watch);
// Empties the watch and refreshes it; pending while there is no pad.
void InitOriginWatch(SInputOriginWatch& watch);
// Pending: a refresh, true once it found a pad. Otherwise a full refresh (true when something
// changed), or with `incremental` one slot per call, reporting a change once at the end of the
// 13-slot cycle in which it was seen.
bool PollOriginWatch(SInputOriginWatch& watch, bool incremental);

// ---- pad binding buttons ----
struct SPadBindingButton {
    ZString m_sTextKey;
    int32_t m_nSourceButton;
};
inline constexpr int32_t kPadBindingButtonCount = 12;
// The live table (virtual pad button 14 + j takes the pad button of entry j) and the defaults.
SPadBindingButton* GetPadBindingButtons();
const SPadBindingButton* GetDefaultPadBindingButtons();
// Raised once by ResetPadBindingButtons.
ZEvent<void()>& GetPadBindingButtonsChangedEvent();
// Copies the defaults over the live table and raises the change event.
void ResetPadBindingButtons();

// ---- numeric pad ----
struct SNumericPadScancode {
    uint32_t m_nVirtualKey;  // 0x60-0x69 numeric pad 0-9, 0x6E decimal, 0x6F divide
    uint32_t m_nScancode;    // the key code in the current layout; 0 until filled or without one
};
inline constexpr int32_t kNumericPadScancodeCount = 12;
SNumericPadScancode* GetNumericPadScancodes();
// Fills the key codes from the keyboard layout (the runtime input module does at start).
void FillNumericPadScancodes();
