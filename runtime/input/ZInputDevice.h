#pragma once
// ZInputDevice: the common base of every input device. For a fixed number of buttons and axes it
// keeps the current state and the times of the last two changes of each button, a value, a raw
// value and a per-frame delta of each axis, and the names by which action maps find them. The
// device classes fill the state in their Poll through SetButtonState and the axis arrays.
//
// Every button and axis query checks its index against the device's counts: outside them a
// button reads as up with time 0, an axis as 0, and setters change nothing.
#include <cstdint>

#include "runtime/input/IInputDevice.h"

// One entry of a device's name table: {name, id}; the table ends with an entry whose name is null.
// Several names may share an id.
struct SInputNameRecord {
    const char* m_pName;
    int32_t m_nId;
};

class ZInputDevice : public IInputDevice {
public:
    static constexpr int32_t kNameCapacity = 32;
    static constexpr int32_t kTextListenerPlaces = 2;

    ZInputDevice(int32_t type, int32_t buttonCount, int32_t axisCount);
    ~ZInputDevice() override;
    ZInputDevice(const ZInputDevice&) = delete;
    ZInputDevice& operator=(const ZInputDevice&) = delete;

    // IInputDevice.
    int32_t GetType() const override { return m_nType; }
    int32_t GetButtonCount() const override { return m_nButtonCount; }
    int32_t IsButtonDown(int32_t button) const override {
        return IsButtonIndex(button) && m_pButtonStates[button] != 0 ? 1 : 0;
    }
    const char* GetButtonName(int32_t id) const override { return FindName(m_pButtonNames, id); }
    int32_t GetButtonId(const char* name) const override { return FindId(m_pButtonNames, name); }
    int64_t GetButtonTime(int32_t button, int32_t which) const override {
        return IsButtonIndex(button) && (which == 0 || which == 1) ? m_pButtonTimes[2 * button + which] : 0;
    }
    void SetButtonTime(int32_t button, int64_t time) override {
        if (IsButtonIndex(button)) m_pButtonTimes[2 * button] = time;
    }
    int32_t GetAxisCount() const override { return m_nAxisCount; }
    float GetAxisValue(int32_t axis) const override { return IsAxisIndex(axis) ? m_pAxisValues[axis] : 0.0f; }
    float GetAxisRawValue(int32_t axis) const override { return IsAxisIndex(axis) ? m_pAxisRawValues[axis] : 0.0f; }
    const char* GetAxisName(int32_t id) const override { return FindName(m_pAxisNames, id); }
    int32_t GetAxisId(const char* name) const override { return FindId(m_pAxisNames, name); }
    float GetAxisDelta(int32_t axis) const override { return IsAxisIndex(axis) ? m_pAxisDeltas[axis] : 0.0f; }
    // clearStates: every button up; always: latches, button times and the three axis arrays 0.
    void Reset(bool clearStates) override;
    // State 0 and both times 0.
    void ClearButton(int32_t button) override;
    void Activate() override { m_bActive = true; }
    void Deactivate() override { m_bActive = false; }
    bool IsActive() const override { return m_bActive; }
    const char* GetName() const override { return m_szName; }
    bool HasDevice() const override { return true; }
    const char* GetButtonDisplayName(int32_t id) const override { return GetButtonName(id); }

    // Frees the arrays and allocates new ones (all zero) for the counts; counts below 0 count as
    // 0. When memory runs out the device is left without buttons or axes.
    void SetCounts(int32_t buttonCount, int32_t axisCount);

    // The button update of every poll: ignored outside [0, count). A latched button takes the new
    // state into its latch and reads as released (it stays up until it has been let go once).
    // When the state changes, the last-change time moves to the previous-change time and the
    // last-change time becomes `time`.
    void SetButtonState(int32_t button, bool down, int64_t time);

    // Latches the button when it is down (it stays ignored until released) and clears it.
    // Nothing outside [0, count).
    void LatchButton(int32_t button);
    bool HasLatches() const { return m_pButtonLatches != nullptr; }

    // ---- text listeners ----
    // Puts the callback and its context in the first free place; an exclusive one becomes the
    // device's exclusive listener. False when both places are taken.
    bool AddTextListener(InputTextCallback callback, void* context, bool exclusive);
    // Empties the place holding the callback (and clears the exclusive mark when it was that one).
    // False when no place holds it.
    bool RemoveTextListener(InputTextCallback callback);
    // With an exclusive listener: calls only it and returns its result. Otherwise calls every
    // listener; one that answers 0 is removed. Returns 1 then.
    int32_t NotifyTextListeners(int32_t key, int32_t modifiers);
    bool HasTextListeners() const { return m_apTextCallbacks[0] != nullptr || m_apTextCallbacks[1] != nullptr; }
    bool HasExclusiveTextListener() const { return m_nExclusiveTextListener >= 0; }

    // The name ("Unknown" until set); cut to 31 characters; null leaves it unchanged.
    void SetName(const char* name);
    // The name tables (not owned; null for none).
    void SetButtonNames(const SInputNameRecord* names) { m_pButtonNames = names; }
    void SetAxisNames(const SInputNameRecord* names) { m_pAxisNames = names; }
    const SInputNameRecord* GetButtonNames() const { return m_pButtonNames; }
    const SInputNameRecord* GetAxisNames() const { return m_pAxisNames; }

    // The time the subclass stamps changes with.
    int64_t GetCurrentTime() const { return m_tCurrent; }
    void SetCurrentTime(int64_t time) { m_tCurrent = time; }

    // Sets an axis's value and raw value and makes its delta the change of the value; nothing
    // outside [0, count).
    void SetAxisState(int32_t axis, float value, float rawValue);

    bool IsButtonIndex(int32_t button) const { return button >= 0 && button < m_nButtonCount; }
    bool IsAxisIndex(int32_t axis) const { return axis >= 0 && axis < m_nAxisCount; }
    bool IsButtonLatched(int32_t button) const {
        return IsButtonIndex(button) && m_pButtonLatches != nullptr && m_pButtonLatches[button] != 0;
    }

    static const char* FindName(const SInputNameRecord* names, int32_t id);
    static int32_t FindId(const SInputNameRecord* names, const char* name);

protected:
    void FreeArrays();

    char m_szName[kNameCapacity];
    int64_t* m_pButtonTimes = nullptr;  // per button: last change, change before it
    uint8_t* m_pButtonStates = nullptr;
    uint8_t* m_pButtonLatches = nullptr;
    int32_t m_nButtonCount = 0;
    const SInputNameRecord* m_pButtonNames = nullptr;
    float* m_pAxisDeltas = nullptr;
    float* m_pAxisValues = nullptr;
    float* m_pAxisRawValues = nullptr;
    int32_t m_nAxisCount = 0;
    const SInputNameRecord* m_pAxisNames = nullptr;
    int64_t m_tCurrent = 0;
    bool m_bActive = false;
    InputTextCallback m_apTextCallbacks[kTextListenerPlaces] = {nullptr, nullptr};
    void* m_apTextContexts[kTextListenerPlaces] = {nullptr, nullptr};
    int32_t m_nExclusiveTextListener = -1;
    int32_t m_nType;
};
