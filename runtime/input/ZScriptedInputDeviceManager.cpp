#include "runtime/input/ZScriptedInputDeviceManager.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "runtime/core/memory/MemoryManager.h"

template <typename T>
T* ZScriptedInputDeviceManager::Adopt(T* device) {
    if (device == nullptr) return nullptr;
    if (AddDevice(device) < 0) {
        DeleteObject(device);
        return nullptr;
    }
    device->Activate();
    if constexpr (std::is_base_of_v<ZMouseDevice, T>) device->SetWindowHandle(m_pWindow);
    return device;
}

ZScriptedKeyboard* ZScriptedInputDeviceManager::AddKeyboard(const char* name) {
    return Adopt(NewObject<ZScriptedKeyboard>(name));
}

ZScriptedMouse* ZScriptedInputDeviceManager::AddMouse(const char* name) {
    return Adopt(NewObject<ZScriptedMouse>(name));
}

ZScriptedGameControl* ZScriptedInputDeviceManager::AddGameControl(uint16_t vendorId, uint16_t productId,
                                                                  const char* name) {
    return Adopt(NewObject<ZScriptedGameControl>(vendorId, productId, name));
}

ZScriptedComboDevice* ZScriptedInputDeviceManager::AddComboDevice(const char* name) {
    return Adopt(NewObject<ZScriptedComboDevice>(name));
}

void ZScriptedInputDeviceManager::SetWindowHandle(platform::WindowHandle window) {
    m_pWindow = window;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (auto* mouse = dynamic_cast<ZMouseDevice*>(m_apDevices[i])) mouse->SetWindowHandle(window);
    }
}

bool ZScriptedInputDeviceManager::Initialize(platform::WindowHandle window, bool background) {
    m_bBackground = background;
    SetWindowHandle(window);
    m_nUsablePads = CountUsablePads();
    return true;
}

bool ZScriptedInputDeviceManager::IsUsablePad(ZInputDevice* device) {
    auto* pad = dynamic_cast<ZGameControlDevice*>(device);
    return pad != nullptr && pad->IsActive() && pad->IsConnected() && pad->HasInputPresence();
}

int32_t ZScriptedInputDeviceManager::CountUsablePads() {
    int32_t count = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) count += IsUsablePad(m_apDevices[i]) ? 1 : 0;
    return count;
}

void ZScriptedInputDeviceManager::Update() {
    m_aCalls.push_back({SInputManagerCall::eUpdate});
    m_bLastUsedChanged = false;
    const int32_t before = m_nUsablePads;
    m_nUsablePads = CountUsablePads();
    m_bPadPresenceFlipped = (before > 0) != (m_nUsablePads > 0);
    if (m_bPadPresenceFlipped) m_PadPresenceEvent.Invoke();
}

bool ZScriptedInputDeviceManager::PollDevicesOfType(int32_t type, bool blocked) {
    m_aCalls.push_back({SInputManagerCall::ePollDevicesOfType, type, blocked});
    return ZInputDeviceManager::PollDevicesOfType(type, blocked);
}

void ZScriptedInputDeviceManager::ResetAllDevices(bool clearStates) {
    m_aCalls.push_back({SInputManagerCall::eResetAllDevices, -1, clearStates});
    ZInputDeviceManager::ResetAllDevices(clearStates);
}

void ZScriptedInputDeviceManager::ChangeLastUsedDevice(ZInputDevice* device) {
    if (device == m_pLastUsedDevice) return;
    ZInputDevice* previous = m_pLastUsedDevice;
    m_pLastUsedDevice = device;
    // A change between keyboard and mouse is not reported.
    const bool involvesPad = previous == nullptr || device == nullptr ||
                             previous->GetType() == eInputDevice_GameController ||
                             device->GetType() == eInputDevice_GameController;
    if (!involvesPad) return;
    m_bLastUsedChanged = true;
    m_LastUsedDeviceEvent.Invoke();
}

void ZScriptedInputDeviceManager::SetLastUsedDevice(ZInputDevice* device) { ChangeLastUsedDevice(device); }

void ZScriptedInputDeviceManager::UpdateLastUsedDevice() {
    m_aCalls.push_back({SInputManagerCall::eUpdateLastUsedDevice});
    const int32_t currentPad = FindDeviceOfType(eInputDevice_GameController, m_nDefaultGameControl);
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* device = m_apDevices[i];
        if (device == nullptr) continue;
        const int32_t type = device->GetType();
        if (type == eInputDevice_Combo || (type == eInputDevice_GameController && i != currentPad)) continue;
        bool used = false;
        for (int32_t b = 0; b < device->GetButtonCount() && !used; ++b) used = device->IsButtonDown(b) != 0;
        for (int32_t a = 0; a < device->GetAxisCount() && !used; ++a) {
            if (type == eInputDevice_Mouse) {
                // Jitter of one unit, and the cursor position axes, do not count.
                used = a != 3 && a != 4 && std::fabs(device->GetAxisDelta(a)) > 1.0f;
            } else {
                used = device->GetAxisDelta(a) != 0.0f ||
                       (type == eInputDevice_GameController && device != m_pLastUsedDevice &&
                        device->GetAxisValue(a) != 0.0f);
            }
        }
        if (used) {
            ChangeLastUsedDevice(device);
            return;
        }
    }
}

bool ZScriptedInputDeviceManager::HasLastUsedDeviceChanged() {
    m_aCalls.push_back({SInputManagerCall::eHasLastUsedDeviceChanged});
    return m_bLastUsedChanged;
}

void ZScriptedInputDeviceManager::EndUpdate() { m_aCalls.push_back({SInputManagerCall::eEndUpdate}); }

void ZScriptedInputDeviceManager::AddLastUsedDeviceListener(const InputDeviceListener& listener) {
    m_LastUsedDeviceEvent.AddListener(listener);
}

void ZScriptedInputDeviceManager::RemoveLastUsedDeviceListener(const InputDeviceListener& listener) {
    m_LastUsedDeviceEvent.RemoveListener(listener);
}

void ZScriptedInputDeviceManager::AddPadPresenceListener(const InputDeviceListener& listener) {
    m_PadPresenceEvent.AddListener(listener);
}

void ZScriptedInputDeviceManager::RemovePadPresenceListener(const InputDeviceListener& listener) {
    m_PadPresenceEvent.RemoveListener(listener);
}

void ZScriptedInputDeviceManager::SetClipboardText(const char* text) { m_sClipboard = text != nullptr ? text : ""; }

const char* ZScriptedInputDeviceManager::GetClipboardText() {
    if (m_sClipboard.empty()) return nullptr;
    std::strncpy(m_szClipboard, m_sClipboard.c_str(), kClipboardCapacity - 1);
    m_szClipboard[kClipboardCapacity - 1] = '\0';
    return m_szClipboard;
}
