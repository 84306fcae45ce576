#include "runtime/input/ZVirtualControlWindows.h"

#include <cstdio>

#include "platform/settings/SettingsStore.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/SInputFrameClock.h"

namespace {

struct SDefaultBinding {
    const char* m_pName;
    const char* m_pTextKey;
    int32_t m_nDevice0;
    int32_t m_nKey0;
    int32_t m_nDevice1;
    int32_t m_nKey1;
};

constexpr int32_t K = SComboBinding::kKeyboard;
constexpr int32_t M = SComboBinding::kMouse;
constexpr int32_t U = SComboBinding::kUnused;

// In binding order; the names are those of the settings values.
constexpr SDefaultBinding kDefaults[ZVirtualControlWindows::kBindingCount] = {
    {"move_up", "EUI_TEXT_BINDING_MOVE_FORWARD", K, 17, U, -1},
    {"move_down", "EUI_TEXT_BINDING_MOVE_BACKWARDS", K, 31, U, -1},
    {"move_left", "EUI_TEXT_BINDING_MOVE_LEFT", K, 30, U, -1},
    {"move_right", "EUI_TEXT_BINDING_MOVE_RIGHT", K, 32, U, -1},
    {"use", "EUI_TEXT_BINDING_USE", K, 18, U, -1},
    {"use2", "EUI_TEXT_BINDING_USE_2", K, 45, U, -1},
    {"pickup", "EUI_TEXT_BINDING_PICK_UP", K, 33, U, -1},
    {"cover", "EUI_TEXT_BINDING_COVER", K, 57, U, -1},
    {"dragbody", "EUI_TEXT_BINDING_DRAG_BODY", K, 48, U, -1},
    {"melee", "EUI_TEXT_BINDING_MELEE", K, 16, U, -1},
    {"activateprop", "EUI_TEXT_BINDING_USE_ITEM", K, 34, U, -1},
    {"takedisguise", "EUI_TEXT_BINDING_TAKE_DISGUISE", K, 20, U, -1},
    {"run", "EUI_TEXT_BINDING_RUN", K, 42, U, -1},
    {"aim", "EUI_TEXT_BINDING_AIM", M, 1, U, -1},
    {"shoot", "EUI_TEXT_BINDING_SHOOT", M, 0, U, -1},
    {"reload", "EUI_TEXT_BINDING_RELOAD", K, 19, U, -1},
    {"instinct", "EUI_TEXT_BINDING_INSTINCT", K, 29, U, -1},
    {"camswitch", "EUI_TEXT_BINDING_CAMERA_SHOULDER", K, 47, U, -1},
    {"sneak", "EUI_TEXT_BINDING_SNEAK", K, 46, U, -1},
    {"holster", "EUI_TEXT_BINDING_HOLSTER", K, 35, M, 2},
    {"precisionaim", "EUI_TEXT_BINDING_PRECISION_AIM", K, 42, U, -1},
    {"zoomin", "EUI_TEXT_BINDING_ZOOM_IN", M, 8, U, -1},
    {"zoomout", "EUI_TEXT_BINDING_ZOOM_OUT", M, 9, U, -1},
    {"dropitem", "EUI_TEXT_BINDING_DROP_ITEM", K, 44, U, -1},
    {"inventory", "EUI_TEXT_BINDING_INVENTORY", K, 23, U, -1},
    {"surrender", "EUI_TEXT_BINDING_SURRENDER", K, 45, U, -1},
    {"toggle_placement", "EUI_TEXT_BINDING_ITEM_PLACEMENT", K, 58, U, -1},
    {"next_ammo", "EUI_TEXT_BINDING_NEXT_AMMO", K, 45, U, -1},
    {"previous_ammo", "EUI_TEXT_BINDING_PREVIOUS_AMMO", K, 44, U, -1},
    {"walkslow", "EUI_TEXT_BINDING_WALK_SLOW", K, 56, U, -1},
    {"concealretrieve", "EUI_TEXT_BINDING_CONCEAL_RETRIEVE", K, 21, U, -1},
    {"notebook_map", "EUI_TEXT_BINDING_OPEN_MAP", K, 50, U, -1},
};

struct SDefaultTable {
    SComboBinding m_aBindings[ZVirtualControlWindows::kBindingCount];
    SDefaultTable() {
        for (int32_t b = 0; b < ZVirtualControlWindows::kBindingCount; ++b) {
            const SDefaultBinding& from = kDefaults[b];
            m_aBindings[b].m_sTextKey = ZString::FromCString(from.m_pTextKey);
            m_aBindings[b].Set(0, from.m_nDevice0, from.m_nKey0);
            m_aBindings[b].Set(1, from.m_nDevice1, from.m_nKey1);
        }
    }
};

const SDefaultTable& Defaults() {
    static const SDefaultTable table;
    return table;
}

// The names of a slot's two values, "<name>_<slot>_nr" and "<name>_<slot>_dev", made from the
// fixed binding names only.
struct SSlotValueNames {
    char m_szKey[64];
    char m_szDevice[64];
    SSlotValueNames(int32_t binding, int32_t slot) {
        std::snprintf(m_szKey, sizeof m_szKey, "%s_%d_nr", kDefaults[binding].m_pName, slot);
        std::snprintf(m_szDevice, sizeof m_szDevice, "%s_%d_dev", kDefaults[binding].m_pName, slot);
    }
};

bool IsValidSlot(int32_t device, int32_t key) { return device >= 0 && key >= 0; }

bool ShareKey(const SComboBinding& a, const SComboBinding& b) {
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            if (IsValidSlot(a.Device(i), a.Key(i)) && a.Device(i) == b.Device(j) && a.Key(i) == b.Key(j)) return true;
        }
    }
    return false;
}

} // namespace

void SComboBinding::Set(int32_t slot, int32_t device, int32_t key) {
    if (slot == 0) {
        m_nDevice0 = device;
        m_nKey0 = key;
    } else if (slot == 1) {
        m_nDevice1 = device;
        m_nKey1 = key;
    }
}

ZVirtualControlWindows::ZVirtualControlWindows() : ZInputDevice(eInputDevice_Combo, kBindingCount, 0) {
    SetName("combodevice");
    SetButtonNames(kComboBindingNames);
    ResetBindingsToDefaults();
}

const SComboBinding& ZVirtualControlWindows::GetDefaultBinding(int32_t binding) {
    static const SComboBinding s_None;
    return binding >= 0 && binding < kBindingCount ? Defaults().m_aBindings[binding] : s_None;
}

const SComboBinding& ZVirtualControlWindows::GetBinding(int32_t binding) const {
    return binding >= 0 && binding < kBindingCount ? m_aBindings[binding] : GetDefaultBinding(-1);
}

void ZVirtualControlWindows::SetBinding(int32_t binding, int32_t slot, int32_t device, int32_t key) {
    if (binding >= 0 && binding < kBindingCount) m_aBindings[binding].Set(slot, device, key);
}

void ZVirtualControlWindows::ResetBindingsToDefaults() {
    for (int32_t b = 0; b < kBindingCount; ++b) m_aBindings[b] = Defaults().m_aBindings[b];
}

bool ZVirtualControlWindows::LoadBindings() {
    platform::SettingsStore* store = platform::GetSettingsStore();
    if (store == nullptr || (!store->KeyExists(kInputSettingsKeyPath) && !store->CreateKey(kInputSettingsKeyPath)))
        return false;
    for (int32_t b = 0; b < kBindingCount; ++b) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const SSlotValueNames names(b, slot);
            uint32_t key = 0;
            uint32_t device = 0;
            if (store->ReadNumber(kInputSettingsKeyPath, names.m_szKey, key) &&
                store->ReadNumber(kInputSettingsKeyPath, names.m_szDevice, device)) {
                m_aBindings[b].Set(slot, int32_t(device), int32_t(key));
            } else {
                const SComboBinding& fallback = Defaults().m_aBindings[b];
                m_aBindings[b].Set(slot, fallback.Device(slot), fallback.Key(slot));
            }
        }
    }
    return true;
}

bool ZVirtualControlWindows::SaveBindings() {
    platform::SettingsStore* store = platform::GetSettingsStore();
    if (store == nullptr) return false;
    bool saved = true;
    for (int32_t b = 0; b < kBindingCount; ++b) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const SSlotValueNames names(b, slot);
            saved &= store->WriteNumber(kInputSettingsKeyPath, names.m_szKey, uint32_t(m_aBindings[b].Key(slot)));
            saved &= store->WriteNumber(kInputSettingsKeyPath, names.m_szDevice, uint32_t(m_aBindings[b].Device(slot)));
        }
    }
    return saved;
}

bool ZVirtualControlWindows::ValidateBindings() const {
    for (int32_t b = 0; b < kBindingCount; ++b) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const int32_t device = m_aBindings[b].Device(slot);
            const int32_t key = m_aBindings[b].Key(slot);
            if (device != SComboBinding::kUnused && device != SComboBinding::kMouse && device != SComboBinding::kKeyboard)
                return false;
            if (device == SComboBinding::kUnused) continue;
            if (key < 0) return false;
            const ZInputDevice* attached = DeviceOf(device);
            if (attached != nullptr && key >= attached->GetButtonCount()) return false;
        }
    }
    for (int32_t a = 0; a < kBindingCount; ++a) {
        for (int32_t b = a + 1; b < kBindingCount; ++b) {
            if (ShareKey(m_aBindings[a], m_aBindings[b]) && !ShareKey(Defaults().m_aBindings[a], Defaults().m_aBindings[b]))
                return false;
        }
    }
    return true;
}

bool ZVirtualControlWindows::Open(bool /*background*/) {
    LoadBindings();
    if (!ValidateBindings()) {
        ResetBindingsToDefaults();
        SaveBindings();
    }
    SaveBindings();
    return true;
}

bool ZVirtualControlWindows::BindingsShareKey(int32_t a, int32_t b) const {
    if (a < 0 || b < 0 || a >= kBindingCount || b >= kBindingCount) return false;
    return ShareKey(m_aBindings[a], m_aBindings[b]);
}

ZInputDevice* ZVirtualControlWindows::DeviceOf(int32_t kind) const {
    if (kind == SComboBinding::kKeyboard) return m_pKeyboard;
    if (kind == SComboBinding::kMouse) return m_pMouse;
    return nullptr;
}

bool ZVirtualControlWindows::IsSlotDown(int32_t device, int32_t key) const {
    const ZInputDevice* attached = DeviceOf(device);
    return attached != nullptr && key >= 0 && key < attached->GetButtonCount() && attached->IsButtonDown(key) != 0;
}

const char* ZVirtualControlWindows::GetButtonDisplayName(int32_t binding) const {
    if (binding < 0 || binding >= kBindingCount) return "";
    const ZInputDevice* device = DeviceOf(m_aBindings[binding].m_nDevice0);
    if (device == nullptr) return "";
    const char* name = device->GetButtonDisplayName(m_aBindings[binding].m_nKey0);
    return name != nullptr ? name : "";
}

void ZVirtualControlWindows::Poll(bool /*blocked*/) {
    if (!IsActive()) return;
    const int64_t now = GetInputFrameClock().m_tNow;
    SetCurrentTime(now);
    if (!m_Capture.IsEmpty()) {
        const int32_t kinds[2] = {SComboBinding::kKeyboard, SComboBinding::kMouse};
        for (const int32_t kind : kinds) {
            const ZInputDevice* device = DeviceOf(kind);
            if (device == nullptr) continue;
            int32_t pressed = -1;
            for (int32_t button = 0; button < device->GetButtonCount() && pressed < 0; ++button)
                if (device->IsButtonDown(button) != 0) pressed = button;
            if (pressed < 0) continue;
            const int32_t id = device->GetButtonName(pressed) != nullptr ? pressed : -1;
            const ComboCaptureDelegate capture = m_Capture;
            m_Capture = ComboCaptureDelegate();
            capture(kind, id);
            break;
        }
    }
    for (int32_t b = 0; b < kBindingCount; ++b) {
        const SComboBinding& binding = m_aBindings[b];
        const bool down = IsSlotDown(binding.m_nDevice0, binding.m_nKey0) || IsSlotDown(binding.m_nDevice1, binding.m_nKey1);
        SetButtonState(b, down, now);
    }
}
