#pragma once
// The scripted devices: a keyboard, a mouse, a game controller and a combo device whose state is
// a platform::ScriptedInputDevice that a test sets. Each poll copies the scripted state into the
// device as a platform device would: button changes stamped with the frame clock's current time,
// axis deltas against the previous poll. Keyboards, mice and pads carry the standard name tables,
// so action maps find "kb,a", "ms,left" or "gc,right_bumper" on them.
#include <cstdint>
#include <deque>

#include "platform/input/ScriptedInputDevice.h"
#include "runtime/input/ZGameControlDevice.h"
#include "runtime/input/ZKeyboardDevice.h"
#include "runtime/input/ZMouseDevice.h"

class ZScriptedKeyboard final : public ZKeyboardDevice {
public:
    explicit ZScriptedKeyboard(const char* name = "Scripted Keyboard");

    void Poll(bool blocked) override;
    bool IsConnected() const override { return m_Script.IsConnected(); }
    bool Open(bool /*background*/) override { return true; }
    bool Close() override { return true; }

    platform::ScriptedInputDevice& GetScript() { return m_Script; }
    // Sets a key of the script by its name ("a", "lshift"); false for a name the keyboard lacks.
    bool SetKey(const char* name, bool down);
    bool PressKey(const char* name) { return SetKey(name, true); }
    bool ReleaseKey(const char* name) { return SetKey(name, false); }
    // A text key event handed to the text listeners by the next poll that is not blocked.
    void QueueTextKey(int32_t key, int32_t modifiers);

private:
    platform::ScriptedInputDevice m_Script;
    std::deque<std::pair<int32_t, int32_t>> m_TextKeys;
};

class ZScriptedMouse final : public ZMouseDevice {
public:
    explicit ZScriptedMouse(const char* name = "Scripted Mouse");

    // Buttons as scripted; axes 0-2 take the scripted motion of this poll (added to their
    // values, which the poll then consumes from the script), axes 3-4 the scripted cursor
    // position.
    void Poll(bool blocked) override;
    bool IsConnected() const override { return m_Script.IsConnected(); }
    bool Open(bool /*background*/) override { return true; }
    bool Close() override { return true; }
    void SetWindowHandle(platform::WindowHandle window) override { m_pWindow = window; }
    platform::WindowHandle GetWindowHandle() const { return m_pWindow; }

    platform::ScriptedInputDevice& GetScript() { return m_Script; }
    bool SetButton(const char* name, bool down);
    // Motion of the next poll (axes 0 x, 1 y, 2 wheel).
    void Move(float dx, float dy, float wheel = 0.0f);
    void SetCursorPosition(float x, float y);

private:
    platform::ScriptedInputDevice m_Script;
    platform::WindowHandle m_pWindow = nullptr;
};

class ZScriptedGameControl final : public ZGameControlDevice {
public:
    static constexpr int32_t kOriginSlots = 13;

    // The standard pad layout (14 buttons, 6 axes) unless other counts are given; vibration
    // enabled.
    ZScriptedGameControl(uint16_t vendorId, uint16_t productId, const char* name = "Scripted Pad",
                         int32_t buttonCount = 14, int32_t axisCount = 6);

    // Stamps the time, updates the haptics, then (while active and connected) copies the state.
    void Poll(bool blocked) override;
    bool IsConnected() const override { return true; }
    bool Open(bool /*background*/) override { return true; }
    bool Close() override { return true; }
    void SetVibration(int32_t motor, float value) override { m_Script.SetVibration(motor, value); }
    float GetVibration(int32_t motor) const override { return m_Script.GetVibration(motor); }

    bool IsXInput() const override { return m_Script.IsXInput(); }
    bool IsOculus() const override { return m_Script.IsOculus(); }
    bool IsOpenVR() const override { return m_Script.IsOpenVR(); }
    const SInputOriginInfo& GetOriginInfo(int32_t slot) const override;
    int32_t GetRank() const override { return IsOculus() || IsOpenVR() ? 0 : IsXInput() ? 1 : 2; }
    bool HasInputPresence() const override { return m_Script.IsConnected(); }

    platform::ScriptedInputDevice& GetScript() { return m_Script; }
    // Sets a button of the script by its name ("a", "right_bumper"); false for an unknown name.
    bool SetButton(const char* name, bool down);
    bool SetAxis(const char* name, float value);
    // The product ids (the product GUID follows them).
    void SetProduct(uint16_t vendorId, uint16_t productId);
    // The origin record the pad reports for an action slot (0 to 12; others are ignored).
    void SetOriginInfo(int32_t slot, const SInputOriginInfo& info);

private:
    platform::ScriptedInputDevice m_Script;
    SInputOriginInfo m_aOrigins[kOriginSlots];
};

class ZScriptedComboDevice final : public ZInputDevice {
public:
    // Type 4 with the 32 combo bindings as buttons.
    explicit ZScriptedComboDevice(const char* name = "Scripted Combo Device");

    void Poll(bool blocked) override;
    bool IsConnected() const override { return true; }
    int32_t GetBindingCount() const override { return GetButtonCount(); }
    bool Open(bool /*background*/) override { return true; }

    platform::ScriptedInputDevice& GetScript() { return m_Script; }
    bool SetBinding(const char* name, bool down);

private:
    platform::ScriptedInputDevice m_Script;
};
