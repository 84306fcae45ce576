#include "runtime/input/ZScriptedInputDeviceManager.h"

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

void ZScriptedInputDeviceManager::SetLastUsedDevice(ZInputDevice* device) { ChangeLastUsedDevice(device); }

void ZScriptedInputDeviceManager::UpdateLastUsedDevice() {
    m_aCalls.push_back({SInputManagerCall::eUpdateLastUsedDevice});
    if (ZInputDevice* device = FindDeviceWithInput(m_pLastUsedDevice)) ChangeLastUsedDevice(device);
}

bool ZScriptedInputDeviceManager::HasLastUsedDeviceChanged() {
    m_aCalls.push_back({SInputManagerCall::eHasLastUsedDeviceChanged});
    return m_bLastUsedChanged;
}

void ZScriptedInputDeviceManager::EndUpdate() { m_aCalls.push_back({SInputManagerCall::eEndUpdate}); }

void ZScriptedInputDeviceManager::SetClipboardText(const char* text) { m_sClipboard = text != nullptr ? text : ""; }

const char* ZScriptedInputDeviceManager::GetClipboardText() {
    if (m_sClipboard.empty()) return nullptr;
    std::strncpy(m_szClipboard, m_sClipboard.c_str(), kClipboardCapacity - 1);
    m_szClipboard[kClipboardCapacity - 1] = '\0';
    return m_szClipboard;
}
