#pragma once
// ZScriptedInputDeviceManager: the device manager whose devices are scripted. Tests (the input
// subsystem's and game code's) add keyboards, mice, pads and a combo device, set their buttons,
// axes, names and product ids through the devices' scripts, and drive the frame's input step;
// the runtime input module constructs one as the process's manager until the platform's own
// manager takes its place, so the program runs with no devices until then.
//
// It behaves as a platform's manager does: it tracks the last-used device (the first device that
// produced input in a poll, the combo device and the pads other than the current one skipped;
// changes that involve a pad are reported), raises the pad-presence event when the first usable
// pad appears or the last one goes, and hands out a clipboard text. It also records the calls the
// input step makes, so that tests can check their order.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/input/ZInputDeviceManager.h"
#include "runtime/input/ZScriptedInputDevices.h"

// One call of the input step, as the scripted manager records it.
struct SInputManagerCall {
    enum EKind : int32_t {
        eUpdate,
        eResetAllDevices,
        ePollDevicesOfType,
        eUpdateLastUsedDevice,
        eHasLastUsedDeviceChanged,
        eEndUpdate,
    };
    EKind m_eKind;
    int32_t m_nType = -1;     // polled type
    bool m_bFlag = false;     // blocked (polls) or clearStates (resets)
    bool operator==(const SInputManagerCall&) const = default;
};

class ZScriptedInputDeviceManager : public ZInputDeviceManager {
public:
    static constexpr int32_t kClipboardCapacity = 1024;

    ZScriptedInputDeviceManager() = default;

    // ---- devices (active, added to the array; null when the array is full) ----
    ZScriptedKeyboard* AddKeyboard(const char* name = "Scripted Keyboard");
    ZScriptedMouse* AddMouse(const char* name = "Scripted Mouse");
    ZScriptedGameControl* AddGameControl(uint16_t vendorId = 0x045E, uint16_t productId = 0x028E,
                                         const char* name = "Scripted Pad");
    ZScriptedComboDevice* AddComboDevice(const char* name = "Scripted Combo Device");

    // IInputDeviceManager.
    void SetWindowHandle(platform::WindowHandle window) override;
    bool Initialize(platform::WindowHandle window, bool background) override;
    void Update() override;
    bool PollDevicesOfType(int32_t type, bool blocked) override;
    void ResetAllDevices(bool clearStates) override;
    void UpdateLastUsedDevice() override;
    ZInputDevice* GetLastUsedDevice() override { return m_pLastUsedDevice; }
    bool HasLastUsedDeviceChanged() override;
    void AddLastUsedDeviceListener(const InputDeviceListener& listener) override { m_LastUsedDeviceEvent.AddListener(listener); }
    void RemoveLastUsedDeviceListener(const InputDeviceListener& listener) override {
        m_LastUsedDeviceEvent.RemoveListener(listener);
    }
    const char* GetClipboardText() override;
    void EndUpdate() override;
    bool IsAnyPadConnected() override { return CountUsablePads() > 0; }
    bool IsKeyboardAvailable() override { return CountDevicesOfType(eInputDevice_Keyboard) > 0; }
    void AddPadPresenceListener(const InputDeviceListener& listener) override { m_PadPresenceEvent.AddListener(listener); }
    void RemovePadPresenceListener(const InputDeviceListener& listener) override {
        m_PadPresenceEvent.RemoveListener(listener);
    }

    // Makes the device the last-used one, reporting the change as a poll would.
    void SetLastUsedDevice(ZInputDevice* device);
    // Pads that are active, connected and report input.
    using ZInputDeviceManager::CountUsablePads;
    bool HasPadPresenceFlipped() const { return m_bPadPresenceFlipped; }

    // The text GetClipboardText hands out (cut to 1023 characters); empty: none.
    void SetClipboardText(const char* text);

    // The hot-plugging option as the runtime input module read it.
    void SetHotplugEnabled(bool enabled) { m_bHotplugEnabled = enabled; }
    bool IsHotplugEnabled() const { return m_bHotplugEnabled; }
    platform::WindowHandle GetWindowHandle() const { return m_pWindow; }
    bool IsBackgroundInput() const { return m_bBackground; }

    // The calls of the input step since the log was last cleared.
    const std::vector<SInputManagerCall>& GetCallLog() const { return m_aCalls; }
    void ClearCallLog() { m_aCalls.clear(); }

private:
    template <typename T>
    T* Adopt(T* device);

    bool m_bPadPresenceFlipped = false;
    bool m_bHotplugEnabled = true;
    bool m_bBackground = false;
    platform::WindowHandle m_pWindow = nullptr;
    int32_t m_nUsablePads = 0;
    std::string m_sClipboard;  // as set
    char m_szClipboard[kClipboardCapacity] = {};
    std::vector<SInputManagerCall> m_aCalls;
};
