#include "runtime/input/ZInputDevice.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"

namespace {

template <typename T>
T* AllocateZeroed(int32_t count, size_t alignment) {
    void* block = MemAllocAligned(sizeof(T) * size_t(count), alignment);
    if (block != nullptr) std::memset(block, 0, sizeof(T) * size_t(count));
    return static_cast<T*>(block);
}

} // namespace

ZInputDevice::ZInputDevice(int32_t type, int32_t buttonCount, int32_t axisCount) : m_nType(type) {
    std::memset(m_szName, 0, sizeof m_szName);
    std::strcpy(m_szName, "Unknown");
    SetCounts(buttonCount, axisCount);
}

ZInputDevice::~ZInputDevice() { FreeArrays(); }

void ZInputDevice::FreeArrays() {
    MemFree(m_pButtonTimes);
    MemFree(m_pButtonStates);
    MemFree(m_pButtonLatches);
    MemFree(m_pAxisDeltas);
    MemFree(m_pAxisValues);
    MemFree(m_pAxisRawValues);
    m_pButtonTimes = nullptr;
    m_pButtonStates = nullptr;
    m_pButtonLatches = nullptr;
    m_pAxisDeltas = nullptr;
    m_pAxisValues = nullptr;
    m_pAxisRawValues = nullptr;
    m_nButtonCount = 0;
    m_nAxisCount = 0;
}

void ZInputDevice::SetCounts(int32_t buttonCount, int32_t axisCount) {
    FreeArrays();
    if (buttonCount > 0) {
        m_pButtonStates = AllocateZeroed<uint8_t>(buttonCount, 16);
        m_pButtonLatches = AllocateZeroed<uint8_t>(buttonCount, 16);
        m_pButtonTimes = AllocateZeroed<int64_t>(2 * buttonCount, 16);
        if (m_pButtonStates != nullptr && m_pButtonLatches != nullptr && m_pButtonTimes != nullptr) {
            m_nButtonCount = buttonCount;
        } else {
            FreeArrays();
            return;
        }
    }
    if (axisCount > 0) {
        m_pAxisDeltas = AllocateZeroed<float>(axisCount, 16);
        m_pAxisValues = AllocateZeroed<float>(axisCount, 16);
        m_pAxisRawValues = AllocateZeroed<float>(axisCount, 16);
        if (m_pAxisDeltas != nullptr && m_pAxisValues != nullptr && m_pAxisRawValues != nullptr) {
            m_nAxisCount = axisCount;
        } else {
            FreeArrays();
        }
    }
}

void ZInputDevice::Reset(bool clearStates) {
    if (m_nButtonCount > 0) {
        if (clearStates) std::memset(m_pButtonStates, 0, size_t(m_nButtonCount));
        std::memset(m_pButtonLatches, 0, size_t(m_nButtonCount));
        std::memset(m_pButtonTimes, 0, sizeof(int64_t) * 2 * size_t(m_nButtonCount));
    }
    if (m_nAxisCount > 0) {
        std::memset(m_pAxisDeltas, 0, sizeof(float) * size_t(m_nAxisCount));
        std::memset(m_pAxisValues, 0, sizeof(float) * size_t(m_nAxisCount));
        std::memset(m_pAxisRawValues, 0, sizeof(float) * size_t(m_nAxisCount));
    }
}

void ZInputDevice::ClearButton(int32_t button) {
    if (!IsButtonIndex(button)) return;
    m_pButtonStates[button] = 0;
    m_pButtonTimes[2 * button] = 0;
    m_pButtonTimes[2 * button + 1] = 0;
}

void ZInputDevice::SetButtonState(int32_t button, bool down, int64_t time) {
    if (!IsButtonIndex(button)) return;
    if (m_pButtonLatches[button] != 0) {
        m_pButtonLatches[button] = down ? 1 : 0;
        down = false;
    }
    const uint8_t state = down ? 1 : 0;
    if (state == m_pButtonStates[button]) return;
    m_pButtonTimes[2 * button + 1] = m_pButtonTimes[2 * button];
    m_pButtonTimes[2 * button] = time;
    m_pButtonStates[button] = state;
}

void ZInputDevice::LatchButton(int32_t button) {
    if (!IsButtonIndex(button)) return;
    m_pButtonLatches[button] |= m_pButtonStates[button];
    ClearButton(button);
}

void ZInputDevice::SetAxisState(int32_t axis, float value, float rawValue) {
    if (!IsAxisIndex(axis)) return;
    m_pAxisDeltas[axis] = value - m_pAxisValues[axis];
    m_pAxisValues[axis] = value;
    m_pAxisRawValues[axis] = rawValue;
}

bool ZInputDevice::AddTextListener(InputTextCallback callback, void* context, bool exclusive) {
    for (int32_t i = 0; i < kTextListenerPlaces; ++i) {
        if (m_apTextCallbacks[i] != nullptr) continue;
        m_apTextCallbacks[i] = callback;
        m_apTextContexts[i] = context;
        if (exclusive) m_nExclusiveTextListener = i;
        return true;
    }
    return false;
}

bool ZInputDevice::RemoveTextListener(InputTextCallback callback) {
    for (int32_t i = 0; i < kTextListenerPlaces; ++i) {
        if (m_apTextCallbacks[i] != callback) continue;
        m_apTextCallbacks[i] = nullptr;
        m_apTextContexts[i] = nullptr;
        if (m_nExclusiveTextListener == i) m_nExclusiveTextListener = -1;
        return true;
    }
    return false;
}

int32_t ZInputDevice::NotifyTextListeners(int32_t key, int32_t modifiers) {
    if (m_nExclusiveTextListener >= 0) {
        const int32_t i = m_nExclusiveTextListener;
        InputTextCallback callback = m_apTextCallbacks[i];
        return callback != nullptr ? callback(key, modifiers, m_apTextContexts[i], this) : 0;
    }
    for (int32_t i = 0; i < kTextListenerPlaces; ++i) {
        InputTextCallback callback = m_apTextCallbacks[i];
        if (callback == nullptr) continue;
        if (callback(key, modifiers, m_apTextContexts[i], this) == 0 && m_apTextCallbacks[i] == callback) {
            m_apTextCallbacks[i] = nullptr;
            m_apTextContexts[i] = nullptr;
        }
    }
    return 1;
}

void ZInputDevice::SetName(const char* name) {
    if (name == nullptr) return;
    std::memset(m_szName, 0, sizeof m_szName);
    std::strncpy(m_szName, name, kNameCapacity - 1);
}

const char* ZInputDevice::FindName(const SInputNameRecord* names, int32_t id) {
    if (names == nullptr) return nullptr;
    for (; names->m_pName != nullptr; ++names) {
        if (names->m_nId == id) return names->m_pName;
    }
    return nullptr;
}

int32_t ZInputDevice::FindId(const SInputNameRecord* names, const char* name) {
    if (names == nullptr || name == nullptr) return -1;
    for (; names->m_pName != nullptr; ++names) {
        if (std::strcmp(names->m_pName, name) == 0) return names->m_nId;
    }
    return -1;
}
