#pragma once
// The input layer: the keyboard, the mouse and the game controllers attached to the machine, as
// the engine's input devices read them.
//
// What it gives:
//  - the attached devices (EnumerateDevices): one record per device instance with an instance
//    identifier that is the same again when the same device is unplugged and plugged back in,
//    the product identifier (vendor and product ids in the PIDVID form), the names and a device
//    type word; and a count that grows whenever a device comes or goes (device-change notices);
//  - the keyboard as buffered key events numbered by key code (the PC set-1 scan code with the
//    0xE0 keys in bit 7, KeyboardLayout.h of the window layer), and the keys' current state;
//  - the mouse as its state: motion and wheel counts since the last read and 8 buttons (primary
//    first), and the cursor position in client coordinates;
//  - pads that have the standard layout in up to four standard pad slots: a button word, signed
//    16-bit sticks (y up), byte triggers, a packet number that changes with the state, and the
//    two rumble motors;
//  - any other game controller as a generic joystick: up to 8 axes in a settable range (the engine
//    asks for -999 .. 999), point-of-view hats in hundredths of degrees, 128 buttons;
//  - the pads of one maker (vendor 054C) through their own records (SSonyPad*), handed out by
//    user number 1 to 4;
//  - a foot controller kit, which no back end here provides.
//
// Back ends, chosen at run time (SetInputBackEnd):
//  - the SDL2 back end (SdlInputBackEnd.h, the default): game controllers and joysticks through
//    SDL's joystick subsystem; key and mouse events as the window layer's desktop event pump
//    delivers them (an SDL event watch), so without a desktop there are none;
//  - a scripted back end for tests (ScriptedInputBackEnd.h): devices, events, pad states and
//    hot-plugs that a test sets.
// A back end that cannot start lists no devices and answers every read with failure.
//
// Threads: EnumerateDevices and the foot controller count may be called on any thread (the
// engine enumerates on a job); everything else on the engine's main thread. Key and mouse events
// arrive on the window's message thread.
#include <cstdint>
#include <vector>

namespace platform {

// ---- identifiers ---------------------------------------------------------------------------------

// 16 bytes in the layout of a GUID.
struct SInputGuid {
    uint32_t m_nData1 = 0;
    uint16_t m_nData2 = 0;
    uint16_t m_nData3 = 0;
    uint8_t m_aData4[8] = {};

    bool operator==(const SInputGuid&) const = default;
    bool IsNull() const { return *this == SInputGuid(); }
};
static_assert(sizeof(SInputGuid) == 16);

// The product identifier: {product << 16 | vendor, 0, 0, 00 00 'P' 'I' 'D' 'V' 'I' 'D'}.
SInputGuid MakeInputProductGuid(uint16_t vendorId, uint16_t productId);
// The vendor and product ids of a product identifier; false (ids untouched) when it is not of
// that form.
bool GetInputProductIds(const SInputGuid& product, uint16_t& vendorId, uint16_t& productId);

// ---- the attached devices -------------------------------------------------------------------------

// Device type words: the kind in the low byte, a sub-kind in the second byte, and bit 16 for a
// device of the human-interface class (whose second byte then tells the sub-kind).
inline constexpr uint32_t kInputTypeMouse = 0x12;
inline constexpr uint32_t kInputTypeKeyboard = 0x13;
inline constexpr uint32_t kInputTypeJoystick = 0x14;
inline constexpr uint32_t kInputTypeGamepad = 0x15;
inline constexpr uint32_t kInputTypeHid = 0x10000;
inline constexpr uint32_t kInputSubtypeLimited = 1;   // a controller of few controls
inline constexpr uint32_t kInputSubtypeStandard = 2;  // an ordinary pad or joystick

inline constexpr int32_t kInputNameCapacity = 260;

struct SInputDeviceInstance {
    SInputGuid m_InstanceGuid;
    SInputGuid m_ProductGuid;
    uint32_t m_nType = 0;
    // A pad read in the standard layout: it takes a standard pad slot (the hardware survey lists
    // it with "IG_" in its device id).
    bool m_bStandardPad = false;
    char m_szProductName[kInputNameCapacity] = {};
    char m_szInstanceName[kInputNameCapacity] = {};
};

// ---- keyboard and mouse -----------------------------------------------------------------------------

// One buffered key event (24 bytes).
struct SKeyEvent {
    uint32_t m_nKey = 0;       // key code
    uint32_t m_nData = 0;      // bit 7 set: pressed
    uint32_t m_nTime = 0;      // milliseconds of the layer's clock
    uint32_t m_nSequence = 0;  // grows by one per event
    uint64_t m_nReserved = 0;
};
static_assert(sizeof(SKeyEvent) == 24);

// The keyboard keeps at most this many events between two reads; older ones are dropped first.
inline constexpr int32_t kKeyEventCapacity = 256;

// The mouse's state (20 bytes): motion counts since the last read, and the buttons (bit 7 set:
// down; 0 primary, 1 secondary, 2 middle, 3-7 the further ones).
struct SMouseState {
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWheel = 0;  // 120 per notch, positive away from the user
    uint8_t m_aButtons[8] = {};
};
static_assert(sizeof(SMouseState) == 20);

// ---- standard pads ----------------------------------------------------------------------------------

inline constexpr int32_t kStandardPadSlots = 4;

// Bits of the standard pad's button word.
enum EStandardPadButtonBits : uint16_t {
    eStandardPad_DpadUp = 0x0001,
    eStandardPad_DpadDown = 0x0002,
    eStandardPad_DpadLeft = 0x0004,
    eStandardPad_DpadRight = 0x0008,
    eStandardPad_Start = 0x0010,
    eStandardPad_Back = 0x0020,
    eStandardPad_LeftThumb = 0x0040,
    eStandardPad_RightThumb = 0x0080,
    eStandardPad_LeftShoulder = 0x0100,
    eStandardPad_RightShoulder = 0x0200,
    eStandardPad_A = 0x1000,
    eStandardPad_B = 0x2000,
    eStandardPad_X = 0x4000,
    eStandardPad_Y = 0x8000,
};

struct SStandardPadState {
    uint32_t m_nPacketNumber = 0;  // changes whenever the rest changes
    uint16_t m_nButtons = 0;
    uint8_t m_nLeftTrigger = 0;
    uint8_t m_nRightTrigger = 0;
    int16_t m_nThumbLX = 0;  // +32767 right / up
    int16_t m_nThumbLY = 0;
    int16_t m_nThumbRX = 0;
    int16_t m_nThumbRY = 0;
};
static_assert(sizeof(SStandardPadState) == 16);

struct SStandardPadCapabilities {
    uint8_t m_nType = 0;     // 1: a game controller
    uint8_t m_nSubType = 0;  // 1: a gamepad
    uint16_t m_nFlags = 0;
};

struct SStandardPadVibration {
    uint16_t m_nLeftMotorSpeed = 0;   // low frequency
    uint16_t m_nRightMotorSpeed = 0;  // high frequency
};

// Results of the standard pad calls.
inline constexpr int32_t kInputResultOk = 0;
inline constexpr int32_t kInputResultBusy = 170;
inline constexpr int32_t kInputResultNotConnected = 1167;

// ---- generic joysticks --------------------------------------------------------------------------------

// The joystick's state (272 bytes): six axes, two sliders, four hats (hundredths of degrees
// clockwise from up; 0xFFFFFFFF centred), 128 buttons (bit 7 set: down), then velocity,
// acceleration and force words that stay 0.
struct SJoystickState {
    int32_t m_nX = 0;
    int32_t m_nY = 0;  // grows downwards
    int32_t m_nZ = 0;
    int32_t m_nRx = 0;
    int32_t m_nRy = 0;
    int32_t m_nRz = 0;
    int32_t m_anSliders[2] = {};
    uint32_t m_anPov[4] = {};
    uint8_t m_aButtons[128] = {};
    int32_t m_anExtended[24] = {};
};
static_assert(sizeof(SJoystickState) == 272);

// The joystick's capabilities (44 bytes).
struct SJoystickCapabilities {
    uint32_t m_nSize = 44;
    uint32_t m_nFlags = 0;
    uint32_t m_nType = 0;
    uint32_t m_nAxes = 0;
    uint32_t m_nButtons = 0;
    uint32_t m_nPovs = 0;
    uint32_t m_anReserved[5] = {};
};
static_assert(sizeof(SJoystickCapabilities) == 44);

enum class EJoystickAxis : int32_t { X, Y, Z, Rx, Ry, Rz, Slider };

// One axis object of a joystick: its kind and the id by which its range is set.
struct SJoystickAxisObject {
    EJoystickAxis m_eKind = EJoystickAxis::X;
    int32_t m_nId = 0;
};

// ---- the one maker's pads ---------------------------------------------------------------------------

// Information record (16 bytes).
struct SSonyPadInformation {
    uint8_t m_aReserved0[8] = {};
    uint8_t m_nLeftStickDeadBand = 0;   // byte 8
    uint8_t m_nRightStickDeadBand = 0;  // byte 9
    uint8_t m_nReserved10 = 0;
    uint8_t m_nConnectionCount = 0;     // byte 11: grows by one with every connection of the user's pad
    uint8_t m_nConnected = 0;           // byte 12
    uint8_t m_aReserved13[3] = {};
};
static_assert(sizeof(SSonyPadInformation) == 16 && __builtin_offsetof(SSonyPadInformation, m_nConnected) == 12);

// Bits of the state record's button word.
enum ESonyPadButtonBits : uint32_t {
    eSonyPad_L3 = 1u << 1,
    eSonyPad_R3 = 1u << 2,
    eSonyPad_Options = 1u << 3,
    eSonyPad_Up = 1u << 4,
    eSonyPad_Right = 1u << 5,
    eSonyPad_Down = 1u << 6,
    eSonyPad_Left = 1u << 7,
    eSonyPad_L2 = 1u << 8,
    eSonyPad_R2 = 1u << 9,
    eSonyPad_L1 = 1u << 10,
    eSonyPad_R1 = 1u << 11,
    eSonyPad_Triangle = 1u << 12,
    eSonyPad_Circle = 1u << 13,
    eSonyPad_Cross = 1u << 14,
    eSonyPad_Square = 1u << 15,
    eSonyPad_Home = 1u << 16,
    eSonyPad_TouchPad = 1u << 20,
};

// State record (80 bytes): the button word, the sticks (0-255, y growing downwards), the analog
// triggers (0-255), and byte 76: connected.
struct SSonyPadState {
    uint32_t m_nButtons = 0;
    uint8_t m_nLeftX = 128;
    uint8_t m_nLeftY = 128;
    uint8_t m_nRightX = 128;
    uint8_t m_nRightY = 128;
    uint8_t m_nLeftTrigger = 0;
    uint8_t m_nRightTrigger = 0;
    uint8_t m_aReserved10[66] = {};
    uint8_t m_nConnected = 0;  // byte 76
    uint8_t m_aReserved77[3] = {};
};
static_assert(sizeof(SSonyPadState) == 80 && __builtin_offsetof(SSonyPadState, m_nLeftTrigger) == 8 &&
              __builtin_offsetof(SSonyPadState, m_nConnected) == 76);

struct SSonyPadVibration {
    uint8_t m_nLargeMotor = 0;
    uint8_t m_nSmallMotor = 0;
};

inline constexpr int32_t kSonyPadUsers = 4;

// ---- the layer ------------------------------------------------------------------------------------

class InputBackEnd {
public:
    virtual ~InputBackEnd() = default;

    // ---- life ----
    // Starts the layer; true when it runs (also when it ran already). A layer that cannot start
    // lists no devices.
    virtual bool Start() = 0;
    // Closes everything the layer opened and stops it.
    virtual void Stop() = 0;
    virtual bool IsStarted() const = 0;
    // Once a frame, on the main thread, before the devices are read: takes the pads' new state
    // and notices devices that came or went.
    virtual void Update() = 0;
    // Grows by one whenever a device came or went.
    virtual uint32_t GetDeviceChangeCount() const = 0;

    // ---- the attached devices (any thread) ----
    // The keyboard, the mouse and the game controllers; false (out emptied) when not started.
    virtual bool EnumerateDevices(std::vector<SInputDeviceInstance>& out) = 0;

    // ---- keyboards, mice and generic joysticks, by instance ----
    // A handle of the device (0 or more), or -1 when no such device is attached or the layer is
    // not started. A joystick handle reads a generic joystick; a keyboard or mouse handle reads
    // the system's keyboard or mouse.
    virtual int32_t OpenDevice(const SInputGuid& instance) = 0;
    virtual void CloseDevice(int32_t handle) = 0;
    // Whether the device can be read now (the layer runs and the device is there).
    virtual bool AcquireDevice(int32_t handle) = 0;
    virtual void UnacquireDevice(int32_t handle) = 0;

    // Takes up to `capacity` key events, oldest first: their number, or -1 when the handle is not
    // an acquired keyboard.
    virtual int32_t ReadKeyEvents(int32_t handle, SKeyEvent* out, int32_t capacity) = 0;
    // The key's current state as the system sees it (also without a keyboard handle).
    virtual bool IsKeyDown(uint32_t keyCode) const = 0;

    // Motion since the last read and the buttons; false when the handle is not an acquired mouse.
    virtual bool ReadMouseState(int32_t handle, SMouseState& out) = 0;
    // The cursor in client coordinates of the window it was last over; false before it was over
    // any.
    virtual bool GetCursorPosition(int32_t& x, int32_t& y) const = 0;

    virtual bool GetJoystickCapabilities(int32_t handle, SJoystickCapabilities& out) = 0;
    virtual bool GetJoystickAxes(int32_t handle, std::vector<SJoystickAxisObject>& out) = 0;
    // The range the axis's values are reported in (as made: 0 .. 65535).
    virtual bool SetJoystickAxisRange(int32_t handle, int32_t axisId, int32_t minimum, int32_t maximum) = 0;
    virtual bool ReadJoystickState(int32_t handle, SJoystickState& out) = 0;

    // ---- standard pads, by slot 0 to 3 ----
    // kInputResultOk, or kInputResultNotConnected when no pad holds the slot.
    virtual int32_t GetStandardPadCapabilities(int32_t slot, SStandardPadCapabilities& out) = 0;
    virtual int32_t GetStandardPadState(int32_t slot, SStandardPadState& out) = 0;
    // kInputResultOk, kInputResultNotConnected, or kInputResultBusy (try again).
    virtual int32_t SetStandardPadVibration(int32_t slot, const SStandardPadVibration& vibration) = 0;

    // ---- the one maker's pads ----
    // 0 when the records can be used.
    virtual int32_t StartSonyPads() = 0;
    // A handle (0 or more) for user 1 to 4, whether or not a pad is connected for the user; a
    // negative error otherwise.
    virtual int32_t OpenSonyPad(int32_t user) = 0;
    virtual int32_t CloseSonyPad(int32_t handle) = 0;
    // 0 on success.
    virtual int32_t GetSonyPadInformation(int32_t handle, SSonyPadInformation& out) = 0;
    virtual int32_t SetSonyPadVibrationMode(int32_t handle, int32_t mode) = 0;
    virtual int32_t ReadSonyPadState(int32_t handle, SSonyPadState& out) = 0;
    virtual int32_t SetSonyPadVibration(int32_t handle, const SSonyPadVibration& vibration) = 0;

    // ---- the foot controller kit ----
    // 0 when the kit of that version is there; the back ends here have none.
    virtual int32_t LoadFootControllerKit(int32_t /*version*/) { return -1; }
    virtual void StartFootControllerKit() {}
    virtual void StopFootControllerKit() {}
    virtual void UnloadFootControllerKit() {}
    virtual int32_t CountFootControllers() { return 0; }
    virtual bool IsFootControllerConnected(int32_t /*port*/) { return false; }
    virtual int32_t GetFootControllerStatus(int32_t /*port*/) { return 0; }
    // Four values: left-right, forward-backward, up-down, rotation.
    virtual bool ReadFootControllerAxes(int32_t /*port*/, int32_t /*mode*/, float (&/*out*/)[4]) { return false; }
};

// The back end in use: the installed one, else the SDL2 back end.
InputBackEnd* GetInputBackEnd();
// Installs a back end (null goes back to the SDL2 one) and returns the previously installed one
// (null when none was). The caller keeps ownership. Install and remove while no device reads it.
InputBackEnd* SetInputBackEnd(InputBackEnd* backEnd);

class ScopedInputBackEnd {
public:
    explicit ScopedInputBackEnd(InputBackEnd* backEnd) : m_pPrevious(SetInputBackEnd(backEnd)) {}
    ~ScopedInputBackEnd() { SetInputBackEnd(m_pPrevious); }
    ScopedInputBackEnd(const ScopedInputBackEnd&) = delete;
    ScopedInputBackEnd& operator=(const ScopedInputBackEnd&) = delete;

private:
    InputBackEnd* m_pPrevious;
};

// The character a key types, for text entry: in the keyboard layout of the window layer when
// there is one, else in the US layout; with `shifted`, letters in upper case and the other keys
// their shifted character where the layout's key types what the US key types (the layout tells
// only a key's unshifted character). 0 when the key types nothing (a dead key, a control key).
char32_t TranslateKeyText(uint32_t keyCode, bool shifted);

} // namespace platform
