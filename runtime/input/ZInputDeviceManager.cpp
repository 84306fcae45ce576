#include "runtime/input/ZInputDeviceManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/input/ZGameControlDevice.h"
#include "runtime/input/ZKeyboardDevice.h"

namespace {

IInputDeviceManager* g_pInputDeviceManager = nullptr;
KeyboardToggleCheck g_pKeyboardToggleCheck = nullptr;

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZInputDeviceManager::StaticTypeID(), 0},
    {IInputDeviceManager::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

IInputDeviceManager* GetInputDeviceManager() { return g_pInputDeviceManager; }

IInputDeviceManager* SetInputDeviceManager(IInputDeviceManager* manager) {
    IInputDeviceManager* previous = g_pInputDeviceManager;
    g_pInputDeviceManager = manager;
    return previous;
}

KeyboardToggleCheck SetKeyboardToggleCheck(KeyboardToggleCheck check) {
    KeyboardToggleCheck previous = g_pKeyboardToggleCheck;
    g_pKeyboardToggleCheck = check;
    return previous;
}

ZInputDeviceManager::~ZInputDeviceManager() {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        DeleteObject(m_apDevices[i]);
        m_apDevices[i] = nullptr;
    }
    m_nDeviceCount = 0;
    if (g_pInputDeviceManager == this) g_pInputDeviceManager = nullptr;
}

ZVariantRef ZInputDeviceManager::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZInputDeviceManager::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

int32_t ZInputDeviceManager::AddDevice(ZInputDevice* device) {
    if (device == nullptr || m_nDeviceCount >= kMaxDevices) return -1;
    m_apDevices[m_nDeviceCount] = device;
    return m_nDeviceCount++;
}

bool ZInputDeviceManager::PollDevicesOfType(int32_t type, bool blocked) {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* device = m_apDevices[i];
        if (device != nullptr && device->GetType() == type) device->Poll(blocked);
    }
    if (blocked) ResetAllDevices(true);
    // The toggle has no effect (SetKeyboardQueryEnabled does nothing), but the key's
    // pressed-since-last-asked state is consumed all the same.
    if (!m_bKeyboardQueryToggleLocked && g_pKeyboardToggleCheck != nullptr && g_pKeyboardToggleCheck(*this))
        SetKeyboardQueryEnabled(!IsKeyboardQueryEnabled());
    return true;
}

bool ZInputDeviceManager::PollAll(bool blocked) {
    return PollDevicesOfType(eInputDevice_Mouse, blocked) && PollDevicesOfType(eInputDevice_Keyboard, blocked) &&
           PollDevicesOfType(eInputDevice_GameController, blocked);
}

void ZInputDeviceManager::ResetAllDevices(bool clearStates) {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr) m_apDevices[i]->Reset(clearStates);
    }
    m_ResetEvent.Invoke(clearStates);
}

void ZInputDeviceManager::AddResetListener(const InputResetListener& listener) {
    if (!m_ResetEvent.HasListener(listener)) m_ResetEvent.AddListener(listener);
}

ZInputDevice* ZInputDeviceManager::GetDevice(int32_t index) {
    return index >= 0 && index < m_nDeviceCount ? m_apDevices[index] : nullptr;
}

ZString ZInputDeviceManager::GetDeviceName(int32_t index) {
    ZInputDevice* device = GetDevice(index);
    if (device == nullptr) return "Undefined"_zs;
    const int32_t type = device->GetType();
    int32_t ordinal = 0;
    for (int32_t i = 0; i <= index; ++i) {
        if (m_apDevices[i] != nullptr && m_apDevices[i]->GetType() == type) ++ordinal;
    }
    if (ordinal == 1) {
        switch (type) {
        case eInputDevice_Mouse: return "ms"_zs;
        case eInputDevice_Keyboard: return "kb"_zs;
        case eInputDevice_GameController: return "gc"_zs;
        case eInputDevice_Combo: return "cb"_zs;
        default: break;
        }
    } else if (type == eInputDevice_GameController) {
        char text[16];
        std::snprintf(text, sizeof text, "gc%i", ordinal - 1);
        return ZString::FromCString(text);
    }
    return ZString::FromCString(device->GetName());
}

int32_t ZInputDeviceManager::FindDeviceByName(const char* name) {
    if (name == nullptr) return -1;
    if (std::strcmp(name, "mouse") == 0 || std::strcmp(name, "ms") == 0) return FindDeviceOfType(eInputDevice_Mouse, 0);
    if (std::strcmp(name, "keyboard") == 0 || std::strcmp(name, "kb") == 0)
        return FindDeviceOfType(eInputDevice_Keyboard, 0);
    if (name[0] == 'g' && name[1] == 'c') {
        const char* digits = name + 2;
        const size_t length = std::strlen(digits);
        if (length == 0) return FindDeviceOfType(eInputDevice_GameController, m_nDefaultGameControl);
        if (length > 2) return -1;
        int32_t number = 0;
        for (size_t i = 0; i < length; ++i) {
            if (digits[i] < '0' || digits[i] > '9') return -1;
            number = number * 10 + (digits[i] - '0');
        }
        return FindDeviceOfType(eInputDevice_GameController, number);
    }
    if (std::strcmp(name, "combodevice") == 0 || std::strcmp(name, "cb") == 0)
        return FindDeviceOfType(eInputDevice_Combo, 0);
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr && std::strcmp(m_apDevices[i]->GetName(), name) == 0) return i;
    }
    return -1;
}

int32_t ZInputDeviceManager::FindDeviceOfType(int32_t type, int32_t n) {
    if (n < 0) return -1;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] == nullptr || m_apDevices[i]->GetType() != type) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

int32_t ZInputDeviceManager::CountDevicesOfType(int32_t type) {
    int32_t count = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr && m_apDevices[i]->GetType() == type) ++count;
    }
    return count;
}

int32_t ZInputDeviceManager::CountConnectedGameControls() {
    int32_t count = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* device = m_apDevices[i];
        if (device != nullptr && device->GetType() == eInputDevice_GameController && device->HasDevice()) ++count;
    }
    return count;
}

int32_t ZInputDeviceManager::GetDeviceType(int32_t index) {
    ZInputDevice* device = GetDevice(index);
    return device != nullptr ? device->GetType() : -1;
}

bool ZInputDeviceManager::FindButton(const char* deviceName, const char* buttonName, int32_t& device,
                                     int32_t& button) {
    device = FindDeviceByName(deviceName);
    if (device == -1) return false;
    button = m_apDevices[device]->GetButtonId(buttonName);
    return button != -1;
}

bool ZInputDeviceManager::FindAxis(const char* deviceName, const char* axisName, int32_t& device, int32_t& axis) {
    device = FindDeviceByName(deviceName);
    if (device == -1) return false;
    axis = m_apDevices[device]->GetAxisId(axisName);
    return axis != -1;
}

float ZInputDeviceManager::GetAxisValue(int32_t device, int32_t axis) {
    ZInputDevice* entry = GetDevice(device);
    return entry != nullptr ? entry->GetAxisValue(axis) : 0.0f;
}

float ZInputDeviceManager::GetAxisDelta(int32_t device, int32_t axis) {
    ZInputDevice* entry = GetDevice(device);
    return entry != nullptr ? entry->GetAxisDelta(axis) : 0.0f;
}

int32_t ZInputDeviceManager::IsButtonDown(int32_t device, int32_t button) {
    ZInputDevice* entry = GetDevice(device);
    if (entry == nullptr || entry->HasExclusiveTextListener()) return 0;
    return entry->IsButtonDown(button);
}

void ZInputDeviceManager::DeactivateAllDevices() {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr) m_apDevices[i]->Deactivate();
    }
}

void ZInputDeviceManager::ActivateAllDevices() {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr) m_apDevices[i]->Activate();
    }
}

void ZInputDeviceManager::DeactivateDevice(const char* name) {
    if (ZInputDevice* device = GetDevice(FindDeviceByName(name))) device->Deactivate();
}

void ZInputDeviceManager::ActivateDevice(const char* name) {
    if (ZInputDevice* device = GetDevice(FindDeviceByName(name))) device->Activate();
}

bool ZInputDeviceManager::AddTextListener(int32_t device, InputTextCallback callback, void* context, bool exclusive) {
    ZInputDevice* entry = GetDevice(device);
    return entry != nullptr && entry->AddTextListener(callback, context, exclusive);
}

bool ZInputDeviceManager::RemoveTextListener(int32_t device, InputTextCallback callback) {
    ZInputDevice* entry = GetDevice(device);
    return entry != nullptr && entry->RemoveTextListener(callback);
}

bool ZInputDeviceManager::FindAnyUsedButton(int32_t& device, int32_t& button) {
    device = -1;
    button = -1;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* entry = m_apDevices[i];
        if (entry == nullptr) continue;
        const int32_t count = entry->GetButtonCount();
        for (int32_t b = 0; b < count; ++b) {
            if (entry->IsButtonDown(b) != 0 || (entry->GetButtonTime(b, 0) > 0 && entry->GetButtonTime(b, 1) > 0)) {
                device = i;
                button = b;
                return true;
            }
        }
    }
    return false;
}

bool ZInputDeviceManager::IsKeyboardKeyDown(const char* keyName, uint32_t flags) {
    const bool dot = keyName != nullptr && keyName[0] == '.' && keyName[1] == '\0';
    if (!m_bKeyboardQueries && !dot) return false;
    bool down = false;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* entry = m_apDevices[i];
        if (entry == nullptr || entry->GetType() != eInputDevice_Keyboard) continue;
        // Every keyboard is asked: an edge query consumes each keyboard's own state.
        auto* keyboard = dynamic_cast<ZKeyboardDevice*>(entry);
        if (keyboard != nullptr && keyboard->IsKeyDown(keyName, flags)) down = true;
    }
    return down;
}

uint32_t ZInputDeviceManager::GetKeyboardModifiers() {
    uint32_t flags = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* entry = m_apDevices[i];
        if (entry == nullptr || entry->GetType() != eInputDevice_Keyboard) continue;
        if (auto* keyboard = dynamic_cast<ZKeyboardDevice*>(entry)) flags |= keyboard->GetModifierFlags();
    }
    return flags;
}

void ZInputDeviceManager::SetFirstPadVibrationEnabled(bool enabled) {
    if (auto* pad = dynamic_cast<ZGameControlDevice*>(GetFirstDeviceOfType(eInputDevice_GameController)))
        pad->SetVibrationEnabled(enabled);
}

void ZInputDeviceManager::LatchHeldButtons() {
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* entry = m_apDevices[i];
        if (entry == nullptr || !entry->HasLatches()) continue;
        const int32_t count = entry->GetButtonCount();
        for (int32_t b = 0; b < count; ++b) entry->LatchButton(b);
    }
}

void ZInputDeviceManager::SetDeviceTypeBlocked(int32_t type, bool blocked) {
    uint32_t mask = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (m_apDevices[i] != nullptr && m_apDevices[i]->GetType() == type) mask |= 1u << (i % 32);
    }
    if (blocked) {
        m_nBlockedDeviceMask |= mask;
    } else {
        m_nBlockedDeviceMask &= ~mask;
    }
}

bool ZInputDeviceManager::IsDeviceBlocked(int32_t index) {
    ZInputDevice* last = GetLastUsedDevice();
    if (last != nullptr && last->GetType() == eInputDevice_GameController) return false;
    return index >= 0 && m_nBlockedDeviceMask != 0;
}

bool ZInputDeviceManager::IsUsablePad(ZInputDevice* device) {
    if (device == nullptr || !device->IsActive() || !device->IsConnected()) return false;
    auto* pad = dynamic_cast<ZGameControlDevice*>(device);
    return pad == nullptr || pad->HasInputPresence();
}

int32_t ZInputDeviceManager::CountUsablePads() {
    int32_t count = 0;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* device = m_apDevices[i];
        if (device != nullptr && device->GetType() == eInputDevice_GameController && IsUsablePad(device)) ++count;
    }
    return count;
}

ZInputDevice* ZInputDeviceManager::FindDeviceWithInput(const ZInputDevice* lastUsed) {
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
                used = a != 3 && a != 4 && std::fabs(device->GetAxisDelta(a)) > 1.0f;
            } else {
                used = device->GetAxisDelta(a) != 0.0f ||
                       (type == eInputDevice_GameController && device != lastUsed && device->GetAxisValue(a) != 0.0f);
            }
        }
        if (used) return device;
    }
    return nullptr;
}

bool ZInputDeviceManager::IsReportedChange(const ZInputDevice* from, const ZInputDevice* to) {
    return from == nullptr || to == nullptr || from->GetType() == eInputDevice_GameController ||
           to->GetType() == eInputDevice_GameController;
}

void ZInputDeviceManager::ChangeLastUsedDevice(ZInputDevice* device) {
    if (device == m_pLastUsedDevice) return;
    ZInputDevice* previous = m_pLastUsedDevice;
    m_pLastUsedDevice = device;
    if (!IsReportedChange(previous, device)) return;
    m_bLastUsedChanged = true;
    m_LastUsedDeviceEvent.Invoke();
}
