#include "runtime/input/ZScriptedInputDevices.h"

#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/SInputFrameClock.h"

namespace {

// The buttons of the script into the device, stamped with the current time.
void CopyButtons(ZInputDevice& device, const platform::ScriptedInputDevice& script, int64_t now) {
    const int32_t count = device.GetButtonCount();
    for (int32_t button = 0; button < count; ++button) device.SetButtonState(button, script.IsButtonDown(button), now);
}

} // namespace

// ---- keyboard ----

ZScriptedKeyboard::ZScriptedKeyboard(const char* name)
    : m_Script(platform::EInputDeviceKind::Keyboard, kKeyCount, 0) {
    SetName(name);
    m_Script.SetName(name);
    SetButtonNames(kKeyboardKeyNames);
}

bool ZScriptedKeyboard::SetKey(const char* name, bool down) { return m_Script.SetButton(GetButtonId(name), down); }

void ZScriptedKeyboard::QueueTextKey(int32_t key, int32_t modifiers) { m_TextKeys.emplace_back(key, modifiers); }

void ZScriptedKeyboard::Poll(bool blocked) {
    if (!IsActive() || !m_Script.IsConnected()) return;
    SetCurrentTime(GetInputFrameClock().m_tNow);
    CopyButtons(*this, m_Script, GetCurrentTime());
    while (!m_TextKeys.empty()) {
        const auto [key, modifiers] = m_TextKeys.front();
        m_TextKeys.pop_front();
        if (!blocked && HasTextListeners()) NotifyTextListeners(key, modifiers);
    }
}

// ---- mouse ----

ZScriptedMouse::ZScriptedMouse(const char* name)
    : ZMouseDevice(kMouseButtonCount, kMouseAxisCount),
      m_Script(platform::EInputDeviceKind::Mouse, kMouseButtonCount, kMouseAxisCount) {
    SetName(name);
    m_Script.SetName(name);
    SetButtonNames(kMouseButtonNames);
    SetAxisNames(kMouseAxisNames);
}

bool ZScriptedMouse::SetButton(const char* name, bool down) { return m_Script.SetButton(GetButtonId(name), down); }

void ZScriptedMouse::Move(float dx, float dy, float wheel) {
    m_Script.SetAxis(0, dx);
    m_Script.SetAxis(1, dy);
    m_Script.SetAxis(2, wheel);
}

void ZScriptedMouse::SetCursorPosition(float x, float y) {
    m_Script.SetAxis(3, x);
    m_Script.SetAxis(4, y);
}

void ZScriptedMouse::Poll(bool /*blocked*/) {
    if (!IsActive() || !m_Script.IsConnected()) return;
    SetCurrentTime(GetInputFrameClock().m_tNow);
    CopyButtons(*this, m_Script, GetCurrentTime());
    for (int32_t axis = 0; axis < 3 && axis < GetAxisCount(); ++axis) {
        const float motion = m_Script.GetAxisValue(axis);
        SetAxisState(axis, GetAxisValue(axis) + motion, GetAxisRawValue(axis) + motion);
        m_Script.SetAxis(axis, 0.0f);
    }
    for (int32_t axis = 3; axis < GetAxisCount(); ++axis)
        SetAxisState(axis, m_Script.GetAxisValue(axis), m_Script.GetAxisRawValue(axis));
}

// ---- game controller ----

ZScriptedGameControl::ZScriptedGameControl(uint16_t vendorId, uint16_t productId, const char* name,
                                           int32_t buttonCount, int32_t axisCount)
    : ZGameControlDevice(buttonCount, axisCount),
      m_Script(platform::EInputDeviceKind::GameController, buttonCount, axisCount) {
    SetName(name);
    m_Script.SetName(name);
    SetButtonNames(kStandardPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
    SetDeadZone(0.25f);
    SetVibrationEnabled(true);
    SetProduct(vendorId, productId);
    for (SInputOriginInfo& origin : m_aOrigins) origin.Clear();
}

void ZScriptedGameControl::SetProduct(uint16_t vendorId, uint16_t productId) {
    m_Script.SetProduct(vendorId, productId);
    SetProductGuid(MakeProductGuid(vendorId, productId));
}

bool ZScriptedGameControl::SetButton(const char* name, bool down) { return m_Script.SetButton(GetButtonId(name), down); }

bool ZScriptedGameControl::SetAxis(const char* name, float value) { return m_Script.SetAxis(GetAxisId(name), value); }

const SInputOriginInfo& ZScriptedGameControl::GetOriginInfo(int32_t slot) const {
    return slot >= 0 && slot < kOriginSlots ? m_aOrigins[slot] : SInputOriginInfo::Empty();
}

void ZScriptedGameControl::SetOriginInfo(int32_t slot, const SInputOriginInfo& info) {
    if (slot >= 0 && slot < kOriginSlots) m_aOrigins[slot] = info;
}

void ZScriptedGameControl::Poll(bool /*blocked*/) {
    SetCurrentTime(GetInputFrameClock().m_tNow);
    UpdateHaptics();
    if (!IsActive() || !m_Script.IsConnected()) return;
    CopyButtons(*this, m_Script, GetCurrentTime());
    for (int32_t axis = 0; axis < GetAxisCount(); ++axis)
        SetAxisState(axis, m_Script.GetAxisValue(axis), m_Script.GetAxisRawValue(axis));
}

// ---- combo device ----

ZScriptedComboDevice::ZScriptedComboDevice(const char* name)
    : ZInputDevice(eInputDevice_Combo, kComboBindingCount, 0),
      m_Script(platform::EInputDeviceKind::Combo, kComboBindingCount, 0) {
    SetName(name);
    m_Script.SetName(name);
    SetButtonNames(kComboBindingNames);
}

bool ZScriptedComboDevice::SetBinding(const char* name, bool down) { return m_Script.SetButton(GetButtonId(name), down); }

void ZScriptedComboDevice::Poll(bool /*blocked*/) {
    if (!IsActive()) return;
    SetCurrentTime(GetInputFrameClock().m_tNow);
    CopyButtons(*this, m_Script, GetCurrentTime());
}
