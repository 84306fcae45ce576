#pragma once
// ZKeyboardDevice: a keyboard (type 1): 256 buttons indexed by key code, no axes. It adds the
// modifier keys and an edge query ("pressed since last asked") per key.
#include <cstdint>

#include "runtime/input/ZInputDevice.h"

// Flags of IsKeyDown and GetModifierFlags.
enum EKeyboardModifierFlags : uint32_t {
    eKeyMod_LeftShift = 0x01,
    eKeyMod_RightShift = 0x02,
    eKeyMod_EitherShift = 0x04,
    eKeyMod_LeftCtrl = 0x08,
    eKeyMod_RightCtrl = 0x10,
    eKeyMod_EitherCtrl = 0x20,
    eKeyMod_LeftAlt = 0x40,
    eKeyMod_RightAlt = 0x80,
    eKeyMod_EitherAlt = 0x100,
    eKeyMode_Mask = 0x600,
    eKeyMode_PressedSinceAsked = 0x400,  // true once per press, for the first query after it
    eKeyMod_Ignore = 0x800,              // the held modifiers do not matter
};

class ZKeyboardDevice : public ZInputDevice {
public:
    static constexpr int32_t kKeyCount = 256;

    ZKeyboardDevice();

    // The base reset, then every last-seen-down flag 1 and every last-seen time 0.
    void Reset(bool clearStates) override;

    // The held modifiers: 0x01 lshift, 0x02 rshift, 0x08 lctrl, 0x10 rctrl, 0x40 lalt, 0x80 ralt.
    uint32_t GetModifierFlags();

    // Whether the key is down with exactly the held modifiers the flags ask for (unless 0x800);
    // in mode 0x400, whether it was pressed since the last such query. A null name asks about the
    // modifiers alone (false with 0x800). Unknown keys are never down.
    bool IsKeyDown(const char* keyName, uint32_t flags);

private:
    void ResolveModifiers();
    bool IsIndexDown(int32_t key) const { return key >= 0 && IsButtonDown(key) != 0; }

    int32_t m_nLeftShift = -1;
    int32_t m_nRightShift = -1;
    int32_t m_nLeftAlt = -1;
    int32_t m_nRightAlt = -1;
    int32_t m_nLeftCtrl = -1;
    int32_t m_nRightCtrl = -1;
    int32_t m_bModifiersResolved = 0;
    uint8_t m_aLastSeenDown[kKeyCount];
    int64_t m_aLastSeenTime[kKeyCount];
};
