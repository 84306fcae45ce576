#pragma once
// ZVirtualControlWindows: the combo device ("combodevice", "cb"; type 4): 32 named bindings, each
// bound to up to two keys or mouse buttons of the first keyboard and the first mouse, which the
// device manager attaches. A binding is down while any of its slots names a key or button that is
// down.
//
// The bindings are kept in the settings store under "Software\Brennvik\VANTOR3\Input" as 32-bit
// values "<name>_<slot>_nr" (the key) and "<name>_<slot>_dev" (the device: 1 keyboard, 0 mouse,
// -1 unused), all 128 written together. Opening loads them (a slot whose values cannot be read
// takes its default), validates them and, when any is broken, resets all 32 to the defaults;
// then saves them. Broken: a device other than -1, 0 or 1; a negative key for a device; a key
// not below the button count of an attached device; two bindings sharing a key when their
// defaults share none. Keys are checked against the devices again when the device is read, so a
// mouse attached after the check never reads beyond its buttons.
//
// A capture (SetCaptureDelegate) reports the next key or mouse button that is down, once.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"
#include "runtime/input/ZInputDevice.h"

class ZKeyboardDevice;
class ZMouseDevice;

inline constexpr const char* kInputSettingsKeyPath = "Software\\Brennvik\\VANTOR3\\Input";

// Called with the device kind (1 keyboard, 0 mouse) and the button id (-1 when the device's name
// table has no name for it).
using ComboCaptureDelegate = ZDelegate<void(int32_t, int32_t)>;

struct SComboBinding {
    static constexpr int32_t kUnused = -1;
    static constexpr int32_t kMouse = 0;
    static constexpr int32_t kKeyboard = 1;

    ZString m_sTextKey;
    int32_t m_nDevice0 = kUnused;
    int32_t m_nKey0 = -1;
    int32_t m_nDevice1 = kUnused;
    int32_t m_nKey1 = -1;

    int32_t Device(int32_t slot) const { return slot == 0 ? m_nDevice0 : m_nDevice1; }
    int32_t Key(int32_t slot) const { return slot == 0 ? m_nKey0 : m_nKey1; }
    void Set(int32_t slot, int32_t device, int32_t key);
};

class ZVirtualControlWindows final : public ZInputDevice {
public:
    static constexpr int32_t kBindingCount = 32;

    // Type 4, 32 buttons named after the bindings, the default bindings.
    ZVirtualControlWindows();

    bool IsConnected() const override { return true; }
    int32_t GetBindingCount() const override { return kBindingCount; }
    // Loads, validates (resetting to the defaults when broken) and saves the bindings; true.
    bool Open(bool background) override;
    void Poll(bool blocked) override;
    // The display name of the key of slot 0 from its device; "" when the slot is unused or its
    // device is not attached.
    const char* GetButtonDisplayName(int32_t binding) const override;

    // Whether any slot of each names the same valid device and key; false for an index outside
    // the bindings.
    bool BindingsShareKey(int32_t a, int32_t b) const;
    void ResetBindingsToDefaults();
    // Writes all 128 values; false when the store refused any.
    bool SaveBindings();
    // Reads the bindings (a slot that cannot be read takes its default); false when the key can
    // be neither opened nor made.
    bool LoadBindings();
    // Whether the bindings are valid (see the top of the file).
    bool ValidateBindings() const;

    const SComboBinding& GetBinding(int32_t binding) const;
    // Sets one slot of a binding (the key-binding screen's change); nothing outside the bindings.
    void SetBinding(int32_t binding, int32_t slot, int32_t device, int32_t key);
    static const SComboBinding& GetDefaultBinding(int32_t binding);

    // The devices the bindings read (not owned; set once by the device manager).
    void SetKeyboard(ZInputDevice* keyboard) { m_pKeyboard = keyboard; }
    void SetMouse(ZInputDevice* mouse) { m_pMouse = mouse; }
    ZInputDevice* GetKeyboard() const { return m_pKeyboard; }
    ZInputDevice* GetMouse() const { return m_pMouse; }

    void SetCaptureDelegate(const ComboCaptureDelegate& capture) { m_Capture = capture; }
    bool IsCapturing() const { return !m_Capture.IsEmpty(); }

private:
    ZInputDevice* DeviceOf(int32_t kind) const;
    bool IsSlotDown(int32_t device, int32_t key) const;

    ComboCaptureDelegate m_Capture;
    SComboBinding m_aBindings[kBindingCount];
    ZInputDevice* m_pKeyboard = nullptr;
    ZInputDevice* m_pMouse = nullptr;
};
