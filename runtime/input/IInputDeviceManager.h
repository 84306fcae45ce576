#pragma once
// The interface of the input device manager: the directory of input devices (Part of the input
// subsystem that every other subsystem reaches). After the five operations of
// IComponentInterface come its own, in slot order; the behaviour here is nothing, false, 0 or
// null, and ZInputDeviceManager gives the common behaviour.
#include <cstdint>

#include "platform/window/Window.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "runtime/input/IInputDevice.h"

class ZInputDevice;

// Listeners of the manager's events.
using InputResetListener = ZDelegate<void(bool)>;    // ResetAllDevices, with its clearStates
using InputDeviceListener = ZDelegate<void()>;       // last-used device and pad presence changes

class IInputDeviceManager : public IComponentInterface {
public:
    virtual void SetWindowHandle(platform::WindowHandle /*window*/) {}
    virtual bool Initialize(platform::WindowHandle /*window*/, bool /*background*/) { return false; }
    virtual void Update() {}
    virtual bool PollDevicesOfType(int32_t /*type*/, bool /*blocked*/) { return false; }
    virtual bool PollAll(bool /*blocked*/) { return false; }
    virtual void UpdateLastUsedDevice() {}
    virtual ZInputDevice* GetLastUsedDevice() { return nullptr; }
    virtual bool HasLastUsedDeviceChanged() { return false; }
    virtual void AddLastUsedDeviceListener(const InputDeviceListener& /*listener*/) {}
    virtual void RemoveLastUsedDeviceListener(const InputDeviceListener& /*listener*/) {}
    virtual void ResetAllDevices(bool /*clearStates*/) {}
    virtual void AddResetListener(const InputResetListener& /*listener*/) {}
    virtual void RemoveResetListener(const InputResetListener& /*listener*/) {}
    virtual ZInputDevice* GetDevice(int32_t /*index*/) { return nullptr; }
    virtual ZString GetDeviceName(int32_t /*index*/) { return ZString(); }
    virtual int32_t FindDeviceByName(const char* /*name*/) { return -1; }
    virtual int32_t FindDeviceOfType(int32_t /*type*/, int32_t /*n*/) { return -1; }
    virtual void SetDefaultGameControl(int32_t /*number*/) {}
    virtual int32_t GetDefaultGameControl() { return 0; }
    virtual int32_t CountDevicesOfType(int32_t /*type*/) { return 0; }
    virtual int32_t CountConnectedGameControls() { return 0; }
    virtual int32_t GetDeviceType(int32_t /*index*/) { return -1; }
    virtual int32_t FindFirstDeviceOfType(int32_t /*type*/) { return -1; }
    virtual ZInputDevice* GetFirstDeviceOfType(int32_t /*type*/) { return nullptr; }
    virtual ZInputDevice* GetNthDeviceOfType(int32_t /*type*/, int32_t /*n*/) { return nullptr; }
    virtual bool FindButton(const char* /*deviceName*/, const char* /*buttonName*/, int32_t& /*device*/,
                            int32_t& /*button*/) { return false; }
    virtual bool FindAxis(const char* /*deviceName*/, const char* /*axisName*/, int32_t& /*device*/,
                          int32_t& /*axis*/) { return false; }
    virtual float GetAxisValue(int32_t /*device*/, int32_t /*axis*/) { return 0.0f; }
    virtual float GetAxisDelta(int32_t /*device*/, int32_t /*axis*/) { return 0.0f; }
    virtual int32_t IsButtonDown(int32_t /*device*/, int32_t /*button*/) { return 0; }
    virtual void DeactivateAllDevices() {}
    virtual void ActivateAllDevices() {}
    virtual void DeactivateDevice(const char* /*name*/) {}
    virtual void ActivateDevice(const char* /*name*/) {}
    virtual bool AddTextListener(int32_t /*device*/, InputTextCallback /*callback*/, void* /*context*/,
                                 bool /*exclusive*/) { return false; }
    virtual bool RemoveTextListener(int32_t /*device*/, InputTextCallback /*callback*/) { return false; }
    virtual bool ReservedQuery41() { return false; }
    virtual bool FindAnyUsedButton(int32_t& /*device*/, int32_t& /*button*/) { return false; }
    virtual bool IsKeyboardKeyDown(const char* /*keyName*/, uint32_t /*flags*/) { return false; }
    virtual uint32_t GetKeyboardModifiers() { return 0; }
    virtual bool IsKeyboardQueryEnabled() { return false; }
    virtual void SetKeyboardQueryEnabled(bool /*enabled*/) {}
    virtual void SetFirstPadVibrationEnabled(bool /*enabled*/) {}
    virtual void LatchHeldButtons() {}
    virtual bool ReservedQuery49() { return false; }
    virtual void SetKeyboardQueryToggleLocked(bool /*locked*/) {}
    virtual const char* GetClipboardText() { return nullptr; }
    virtual void EndUpdate() {}
    virtual int32_t ReservedQuery53() { return 0; }
    virtual void ReservedHook54() {}
    virtual void SetDeviceTypeBlocked(int32_t /*type*/, bool /*blocked*/) {}
    virtual bool IsDeviceBlocked(int32_t /*index*/) { return false; }
    virtual bool IsAnyDeviceBlocked() { return false; }
    virtual bool IsAnyPadConnected() { return false; }
    virtual bool IsKeyboardAvailable() { return false; }
    virtual void AddPadPresenceListener(const InputDeviceListener& /*listener*/) {}
    virtual void RemovePadPresenceListener(const InputDeviceListener& /*listener*/) {}

    static TypeID StaticTypeID() { return TypeOf<IInputDeviceManager>(); }
};

// The process's device manager (constructed by the runtime input module); null before.
IInputDeviceManager* GetInputDeviceManager();
// Installs the process's device manager (null removes it); returns the previous one.
IInputDeviceManager* SetInputDeviceManager(IInputDeviceManager* manager);
