#include "runtime/input/ControllerPresentation.h"

#include <cstring>
#include <mutex>

#include "application/services/ApplicationOptions.h"
#include "platform/window/KeyboardLayout.h"
#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/ZGameControlDevice.h"

namespace {

const char* const kControllerTypeNames[kControllerTypeCount] = {
    "xboxone", "xboxseriesx", "ps4", "ps5", "stadia", "nsjc", "nspro", "key", "pc", "oculusvr", "openvr",
};

constexpr uint16_t kSonyVendor = 0x054C;
constexpr uint16_t kMicrosoftVendor = 0x045E;

// The two reads GetUIControllerType makes once per process.
struct SPresentationCache {
    std::mutex m_Lock;
    bool m_bOptionRead = false;
    ZString m_sOverride;
    bool m_bVariableRead = false;
    bool m_bKeyboardMappingAllowed = false;
};

SPresentationCache& GetCache() {
    static SPresentationCache s_cache;
    return s_cache;
}

// The override option's text (empty when not set).
ZString ReadOverride() {
    SPresentationCache& cache = GetCache();
    std::lock_guard<std::mutex> guard(cache.m_Lock);
    if (!cache.m_bOptionRead) {
        cache.m_sOverride = GetApplicationOption("TempUIHackControllerType"_zs);
        cache.m_bOptionRead = true;
    }
    return cache.m_sOverride;
}

bool IsKeyboardMappingAllowed() {
    SPresentationCache& cache = GetCache();
    std::lock_guard<std::mutex> guard(cache.m_Lock);
    if (!cache.m_bVariableRead) {
        const ZConfigCommand* variable = FindConfigCommandByName("Input_MayUseKeyboardMapping");
        cache.m_bKeyboardMappingAllowed = variable != nullptr && variable->GetType() == eConfigType_Int &&
                                          static_cast<const ZConfigInt*>(variable)->GetValue() == 1;
        cache.m_bVariableRead = true;
    }
    return cache.m_bKeyboardMappingAllowed;
}

bool IsPs4Product(const ZGuid& guid) {
    return ZGameControlDevice::IsProduct(guid, kSonyVendor, 0x05C4) ||
           ZGameControlDevice::IsProduct(guid, kSonyVendor, 0x09CC) ||
           ZGameControlDevice::IsProduct(guid, kSonyVendor, 0x0BA0);
}

ZInputDevice* GetFirstPad() {
    IInputDeviceManager* manager = GetInputDeviceManager();
    return manager != nullptr ? manager->GetFirstDeviceOfType(eInputDevice_GameController) : nullptr;
}

const SPadBindingButton kDefaultPadBindings[kPadBindingButtonCount] = {
    {"EUI_TEXT_BINDING_MELEE_USE"_zs, 12},
    {"EUI_TEXT_BINDING_AGILITY_DISGUISE"_zs, 10},
    {"EUI_TEXT_BINDING_COVER_DRAG_BODY"_zs, 11},
    {"EUI_TEXT_BINDING_INTERACT_PICKUP"_zs, 13},
    {"EUI_TEXT_BINDING_RELOAD_INSTINCT"_zs, 9},
    {"EUI_TEXT_BINDING_RUN_PRECISION_AIM"_zs, 8},
    {"EUI_TEXT_BINDING_HOLSTER"_zs, 0},
    {"EUI_TEXT_BINDING_INVENTORY"_zs, 3},
    {"EUI_TEXT_BINDING_INVENTORY"_zs, 2},
    {"EUI_TEXT_BINDING_DROP_ITEM"_zs, 1},
    {"EUI_TEXT_BINDING_SNEAK"_zs, 7},
    {"EUI_TEXT_BINDING_CAMERA_SHOULDER"_zs, 6},
};

SPadBindingButton g_aPadBindings[kPadBindingButtonCount] = {
    kDefaultPadBindings[0], kDefaultPadBindings[1], kDefaultPadBindings[2],  kDefaultPadBindings[3],
    kDefaultPadBindings[4], kDefaultPadBindings[5], kDefaultPadBindings[6],  kDefaultPadBindings[7],
    kDefaultPadBindings[8], kDefaultPadBindings[9], kDefaultPadBindings[10], kDefaultPadBindings[11],
};

SNumericPadScancode g_aNumericPad[kNumericPadScancodeCount] = {
    {0x60, 0}, {0x61, 0}, {0x62, 0}, {0x63, 0}, {0x64, 0}, {0x65, 0},
    {0x66, 0}, {0x67, 0}, {0x68, 0}, {0x69, 0}, {0x6E, 0}, {0x6F, 0},
};

} // namespace

int32_t GetControllerTypeByName(const char* name) {
    if (name == nullptr) return eController_PC;
    for (int32_t type = 0; type < kControllerTypeCount; ++type) {
        if (CompareTextNoCase(name, kControllerTypeNames[type]) == 0) return type;
    }
    return eController_PC;
}

const char* GetControllerTypeName(int32_t type) {
    return type >= 0 && type < kControllerTypeCount ? kControllerTypeNames[type] : kControllerTypeNames[eController_PC];
}

int32_t GetUIControllerType(bool useKeyboardMapping, ZInputDevice* device) {
    const ZString override = ReadOverride();
    if (!override.IsEmpty()) return GetControllerTypeByName(override.CStr());
    if (useKeyboardMapping && !IsKeyboardMappingAllowed()) return eController_PC;
    if (device == nullptr) {
        IInputDeviceManager* manager = GetInputDeviceManager();
        device = manager != nullptr ? manager->GetLastUsedDevice() : nullptr;
    }
    if (device == nullptr || device->GetType() != eInputDevice_GameController) return eController_Keyboard;
    const auto* pad = dynamic_cast<const ZGameControlDevice*>(device);
    if (pad == nullptr) return eController_PC;
    if (IsPs4Product(pad->GetProductGuid())) return eController_PS4;
    if (ZGameControlDevice::IsProduct(pad->GetProductGuid(), kSonyVendor, 0x0CE6)) return eController_PS5;
    if (pad->IsOculus()) return eController_OculusVR;
    if (pad->IsOpenVR()) return eController_OpenVR;
    return eController_PC;
}

int32_t GetFirstPadUIControllerType() {
    const ZString override = ReadOverride();
    if (!override.IsEmpty()) return GetControllerTypeByName(override.CStr());
    ZInputDevice* pad = GetFirstPad();
    return pad != nullptr ? GetUIControllerType(true, pad) : eController_PC;
}

bool IsXbox360PadPresented() {
    if (GetFirstPadUIControllerType() != eController_PC) return false;
    const auto* pad = dynamic_cast<const ZGameControlDevice*>(GetFirstPad());
    return pad != nullptr && (ZGameControlDevice::IsProduct(pad->GetProductGuid(), kMicrosoftVendor, 0x028E) ||
                              ZGameControlDevice::IsProduct(pad->GetProductGuid(), kMicrosoftVendor, 0x02A1));
}

void ResetControllerPresentationCache() {
    SPresentationCache& cache = GetCache();
    std::lock_guard<std::mutex> guard(cache.m_Lock);
    cache.m_bOptionRead = false;
    cache.m_sOverride = ZString();
    cache.m_bVariableRead = false;
    cache.m_bKeyboardMappingAllowed = false;
}

// ---- origin watch ----

int32_t RefreshOriginWatch(SInputOriginWatch& watch) {
    const auto* pad = dynamic_cast<const ZGameControlDevice*>(GetFirstPad());
    if (pad == nullptr) return 0;
    bool changed = false;
    for (int32_t slot = 0; slot < SInputOriginWatch::kSlots; ++slot) {
        const SInputOriginInfo& info = pad->GetOriginInfo(slot);
        if (info != watch.m_aRecords[slot]) changed = true;
        watch.m_aRecords[slot] = info;
    }
    return changed ? 2 : 1;
}

void InitOriginWatch(SInputOriginWatch& watch) {
    for (SInputOriginInfo& record : watch.m_aRecords) record.Clear();
    watch.m_nNextSlot = 0;
    watch.m_bChanged = false;
    watch.m_bPending = RefreshOriginWatch(watch) == 0;
}

bool PollOriginWatch(SInputOriginWatch& watch, bool incremental) {
    if (watch.m_bPending) {
        if (RefreshOriginWatch(watch) == 0) return false;
        watch.m_bPending = false;
        return true;
    }
    if (!incremental) return RefreshOriginWatch(watch) == 2;
    int32_t slot = watch.m_nNextSlot;
    if (slot < 0 || slot >= SInputOriginWatch::kSlots) slot = 0;
    if (const auto* pad = dynamic_cast<const ZGameControlDevice*>(GetFirstPad())) {
        const SInputOriginInfo& info = pad->GetOriginInfo(slot);
        if (info != watch.m_aRecords[slot]) {
            watch.m_aRecords[slot] = info;
            watch.m_bChanged = true;
        }
    }
    ++slot;
    if (slot < SInputOriginWatch::kSlots) {
        watch.m_nNextSlot = int16_t(slot);
        return false;
    }
    watch.m_nNextSlot = 0;
    if (!watch.m_bChanged) return false;
    watch.m_bChanged = false;
    return true;
}

// ---- pad binding buttons ----

SPadBindingButton* GetPadBindingButtons() { return g_aPadBindings; }
const SPadBindingButton* GetDefaultPadBindingButtons() { return kDefaultPadBindings; }

ZEvent<void()>& GetPadBindingButtonsChangedEvent() {
    static ZEvent<void()> s_event;
    return s_event;
}

void ResetPadBindingButtons() {
    for (int32_t i = 0; i < kPadBindingButtonCount; ++i) g_aPadBindings[i] = kDefaultPadBindings[i];
    GetPadBindingButtonsChangedEvent().Invoke();
}

// ---- numeric pad ----

SNumericPadScancode* GetNumericPadScancodes() { return g_aNumericPad; }

void FillNumericPadScancodes() {
    for (int32_t i = 0; i < kNumericPadScancodeCount; ++i)
        g_aNumericPad[i].m_nScancode = platform::GetNumericPadKeyCode(platform::ENumericPadKey(i));
}
