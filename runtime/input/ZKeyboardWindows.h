#pragma once
// ZKeyboardWindows: the keyboard of the PC build, read through the input layer's buffered key
// events (platform/input). Each poll applies the buffered events to the 256 keys by key code,
// stamped with the frame clock, and turns presses and releases into text key events for the
// text listeners, with auto-repeat of the held key (first after 0.2 s, then every 0.03 s) done
// here rather than by the system.
//
// Right Shift is taken from the system's key state every poll (its events may be lost), and Tab
// and Enter are dropped while either Alt key is down, so that Alt+Tab and Alt+Enter never reach
// the game. With `blocked` the keys still update but no text events are sent.
//
// Text key codes: the fixed codes of the navigation, function and numeric-pad keys (below), 12
// Backspace, 14 Tab, 9 Enter, 10 the console key (grave, or a key that types a backslash);
// otherwise the character the key types in the keyboard layout (with Shift when a Shift key is
// down), when it is one printable character. Modifier flags: 0x200 press, 0x1/0x2 left/right
// Shift, 0x4 either, 0x8/0x10 Ctrl, 0x20 either, 0x40/0x80 Alt, 0x100 either.
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "platform/window/Window.h"
#include "runtime/input/ZInputLayerDevice.h"
#include "runtime/input/ZKeyboardDevice.h"

class ZKeyboardWindows final : public ZKeyboardDevice {
public:
    static constexpr int32_t kEventCapacity = 256;
    static constexpr int64_t kFirstRepeatTicks = 209715;  // 0.2 s
    static constexpr int64_t kRepeatTicks = 31457;        // 0.03 s

    ZKeyboardWindows(const platform::SInputGuid& instance, platform::WindowHandle window, const char* instanceName,
                     const char* productName);
    // Closes the device.
    ~ZKeyboardWindows() override;

    void Activate() override;
    bool IsConnected() const override { return m_Device.Exists(); }
    // Opens the layer's keyboard and acquires it: false when either fails (the device may stay).
    bool Open(bool background) override;
    bool Close() override { return m_Device.Close(); }
    void Poll(bool blocked) override;
    bool Acquire() override { return AcquireWithRetries(0); }
    bool AcquireWithRetries(int32_t retries) override { return m_Device.AcquireWithRetries(retries); }
    bool Unacquire() override { return m_Device.Unacquire(); }
    // The key's name in the keyboard layout (English without one), from one process-wide buffer
    // that the next call overwrites; empty without a device.
    const char* GetButtonDisplayName(int32_t key) const override;

    const platform::SInputGuid& GetInstanceGuid() const { return m_Device.GetInstance(); }
    bool IsAcquired() const { return m_Device.IsAcquired(); }
    const char* GetInstanceName() const { return m_szInstanceName; }
    const char* GetProductName() const { return m_szProductName; }

    // The text key code of a key with the Shift state (0 when it gives no text event).
    static int32_t TranslateTextKey(int32_t key, bool shifted);

private:
    int32_t CurrentModifiers(bool pressed) const;

    ZInputLayerDevice m_Device;
    platform::WindowHandle m_pWindow = nullptr;
    char m_szInstanceName[260] = {};
    char m_szProductName[260] = {};
    platform::SKeyEvent m_aEvents[kEventCapacity];
    int32_t m_nRepeatKey = 0;
    int32_t m_nRepeatModifiers = 0;
    int64_t m_tRepeat = 0;  // frame-clock time of the next repeat; 0: none
};
