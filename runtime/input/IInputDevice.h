#pragma once
// The interface of an input device. Its operations, in slot order, with the behaviour of this
// interface itself: nothing, false, 0 or null. ZInputDevice gives the common behaviour of every
// device; the device classes of a platform fill in the rest (opening, polling, vibration).
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"

class IInputDevice;

// A text listener: called with a text key code, the modifier flags, the listener's context and
// the device. With an exclusive listener its result is handed back; a shared listener that
// answers 0 is removed.
using InputTextCallback = int32_t (*)(int32_t key, int32_t modifiers, void* context, IInputDevice* device);

// The haptics outputs of a game controller: set one motor, read one motor, push to the hardware.
using HapticsMotorSetter = ZDelegate<void(int32_t, float)>;
using HapticsMotorGetter = ZDelegate<float(int32_t)>;
using HapticsFlush = ZDelegate<void()>;

// Device type words.
enum EInputDeviceType : int32_t {
    eInputDevice_Mouse = 0,
    eInputDevice_Keyboard = 1,
    eInputDevice_GameController = 2,
    eInputDevice_Combo = 4,
};

class IInputDevice {
public:
    virtual ~IInputDevice() = default;
    virtual int32_t GetType() const { return 0; }
    virtual int32_t GetButtonCount() const { return 0; }
    // Non-zero while the button is down.
    virtual int32_t IsButtonDown(int32_t /*button*/) const { return 0; }
    virtual const char* GetButtonName(int32_t /*id*/) const { return nullptr; }
    virtual int32_t GetButtonId(const char* /*name*/) const { return -1; }
    // which 0: time of the last change; 1: time of the change before it.
    virtual int64_t GetButtonTime(int32_t /*button*/, int32_t /*which*/) const { return 0; }
    virtual void SetButtonTime(int32_t /*button*/, int64_t /*time*/) {}
    virtual int32_t GetAxisCount() const { return 0; }
    virtual float GetAxisValue(int32_t /*axis*/) const { return 0.0f; }
    virtual float GetAxisRawValue(int32_t /*axis*/) const { return 0.0f; }
    virtual const char* GetAxisName(int32_t /*id*/) const { return nullptr; }
    virtual int32_t GetAxisId(const char* /*name*/) const { return -1; }
    virtual float GetAxisDelta(int32_t /*axis*/) const { return 0.0f; }
    virtual void Reset(bool /*clearStates*/) {}
    virtual void ClearButton(int32_t /*button*/) {}
    virtual bool GetVibrationEnabled() const { return false; }
    // Motor 0 or 1, value 0 to 1.
    virtual void SetVibration(int32_t /*motor*/, float /*value*/) {}
    virtual float GetVibration(int32_t /*motor*/) const { return 0.0f; }
    virtual bool PlayHapticEffect(int32_t /*effect*/, float /*delay*/, float /*strength*/, bool /*important*/) { return false; }
    virtual void StopHaptics() {}
    virtual void SetHapticsFloor(float /*left*/, float /*right*/) {}
    virtual void SetMotorSpeeds(float /*left*/, float /*right*/) {}
    virtual void SetHapticsOutputs(const HapticsMotorSetter& /*setter*/, const HapticsMotorGetter& /*getter*/,
                                   const HapticsFlush& /*flush*/) {}
    virtual void ResetHapticsOutputs() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual bool IsActive() const { return false; }
    virtual const char* GetName() const { return nullptr; }
    virtual void ReservedHook29() {}
    virtual bool IsConnected() const { return false; }
    virtual bool HasDevice() const { return false; }
    virtual int32_t GetBindingCount() const { return 0; }
    virtual bool Open(bool /*background*/) { return false; }
    virtual bool Close() { return false; }
    virtual void Poll(bool /*blocked*/) {}
    virtual void ReservedHook36() {}
    virtual bool Acquire() { return false; }
    virtual bool AcquireWithRetries(int32_t /*tries*/) { return false; }
    virtual bool Unacquire() { return false; }
    virtual const char* GetButtonDisplayName(int32_t /*id*/) const { return nullptr; }
};
