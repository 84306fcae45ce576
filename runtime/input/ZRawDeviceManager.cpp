#include "runtime/input/ZRawDeviceManager.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "application/services/ApplicationOptions.h"
#include "platform/survey/SurveySource.h"
#include "platform/vr/VrInput.h"
#include "platform/window/WindowMessages.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/input/InputGuid.h"
#include "runtime/input/ZGameControlVirtualWindows.h"
#include "runtime/input/ZGameControlWindows.h"
#include "runtime/input/ZGameControlWindows3dRudder.h"
#include "runtime/input/ZGameControlWindowsDualShock4.h"
#include "runtime/input/ZGameControlWindowsOculus.h"
#include "runtime/input/ZGameControlWindowsOpenVR.h"
#include "runtime/input/ZGameControlWindowsX360.h"
#include "runtime/input/ZKeyboardWindows.h"
#include "runtime/input/ZMouseWindows.h"
#include "runtime/render/VRRuntimeState.h"

namespace {

constexpr int32_t kFootControllerKitVersion = 512;

// "DontUseDirectInputGamepads", read once in the process (-1: not yet).
std::atomic<int32_t> g_nGenericPadsAllowed{-1};

bool AreGenericPadsAllowed() {
    int32_t allowed = g_nGenericPadsAllowed.load(std::memory_order_acquire);
    if (allowed < 0) {
        allowed = GetApplicationOptionBool("DontUseDirectInputGamepads"_zs, false) ? 0 : 1;
        g_nGenericPadsAllowed.store(allowed, std::memory_order_release);
    }
    return allowed != 0;
}

bool IsProduct(const ZGuid& product, uint16_t vendor, uint16_t id) {
    return product == ToZGuid(platform::MakeInputProductGuid(vendor, id));
}

// The four hexadecimal digits after the marker ("VID_", "PID_"), read in the C rule whatever
// the locale; 0 when the marker is missing or a digit is not one.
uint32_t HexAfter(const std::string& text, const char* marker) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return 0;
    uint32_t value = 0;
    size_t i = at + std::strlen(marker);
    for (int32_t n = 0; n < 4; ++n, ++i) {
        if (i >= text.size()) return 0;
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint32_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint32_t(c - 'A' + 10);
        } else {
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

int32_t CountOpenVRControllers() {
    platform::VrSystemQueries* system = ZGameControlWindowsOpenVR::GetSystemInterface();
    if (system == nullptr) return 0;
    int32_t count = 0;
    for (uint32_t index = 0; index < platform::kVrMaxTrackedDevices; ++index)
        if (system->GetTrackedDeviceClass(index) == platform::kVrTrackedDeviceClassController) ++count;
    return count;
}

// The VR part of a probe.
void ProbeVr(SRawDeviceProbe& probe) {
    const VRRuntimeState& vr = GetVRRuntimeState();
    if (vr.m_nKind == eVRRuntime_Oculus && vr.m_pHandle != nullptr) {
        const auto count = platform::GetOculusRuntimeFunctions().ovr_GetConnectedControllerTypes;
        probe.m_nOculusControllers = count != nullptr ? count(vr.m_pHandle) : 0;
    } else if (vr.m_nKind == eVRRuntime_OpenVR && vr.m_pHandle != nullptr) {
        probe.m_nOpenVRControllers = CountOpenVRControllers();
    }
}

} // namespace

void ZRawDeviceManager::ForgetApplicationOptions() { g_nGenericPadsAllowed.store(-1, std::memory_order_release); }

ZRawDeviceManager::ZRawDeviceManager(platform::WindowHandle window) : m_pWindow(window) {}

ZRawDeviceManager::~ZRawDeviceManager() {
    for (ZGameControlDeviceWindows* controller : m_aGameControllers) DeleteObject(controller);
    for (ZKeyboardWindows* keyboard : m_aKeyboards) DeleteObject(keyboard);
    for (ZMouseWindows* mouse : m_aMice) DeleteObject(mouse);
    m_aGameControllers.Clear();
    m_aKeyboards.Clear();
    m_aMice.Clear();
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    if (m_bFootKitAvailable) layer->StopFootControllerKit();
    layer->UnloadFootControllerKit();
    for (int32_t& handle : m_anSonyHandles) {
        if (handle >= 0) layer->CloseSonyPad(handle);
        handle = -1;
    }
}

bool ZRawDeviceManager::HasInputLayer() const { return platform::GetInputBackEnd()->IsStarted(); }

void ZRawDeviceManager::StartControllerKits() {
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    for (int32_t& handle : m_anSonyHandles) handle = -1;
    m_bSonyAvailable = layer->StartSonyPads() == 0;
    m_bFootKitAvailable = layer->LoadFootControllerKit(kFootControllerKitVersion) == 0;
    if (m_bFootKitAvailable) layer->StartFootControllerKit();
}

// ---- enumeration ---------------------------------------------------------------------------------

bool ZRawDeviceManager::EnumerateAndApply(bool background) {
    if (!HasInputLayer() || m_nJob != 0) return false;
    m_aDescriptors.Clear();
    EnumerateDevices();
    const bool complete = m_bEnumerationComplete;
    if (complete) ApplyEnumeration(background);
    m_aDescriptors.Clear();
    return complete;
}

void ZRawDeviceManager::ProbeControllers() {
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    m_nXInputCursor = 0;
    platform::SStandardPadCapabilities caps;
    for (int32_t slot = 0; slot < kXInputSlots; ++slot) layer->GetStandardPadCapabilities(slot, caps);

    SRawDeviceProbe probe;
    if (m_bSonyAvailable) {
        m_nSonyCursor = 0;
        for (int32_t user = 1; user <= kSonyUsers; ++user) {
            int32_t& handle = m_anSonyHandles[user - 1];
            platform::SSonyPadInformation information;
            const bool answers = handle >= 0 && layer->GetSonyPadInformation(handle, information) == 0;
            if (!answers || information.m_nConnected == 0) {
                if (handle >= 0) layer->CloseSonyPad(handle);
                handle = layer->OpenSonyPad(user);
            }
            if (handle >= 0 && layer->GetSonyPadInformation(handle, information) == 0)
                probe.m_anSonyConnections[user - 1] = information.m_nConnectionCount;
        }
    } else {
        for (int32_t& handle : m_anSonyHandles) handle = -1;
    }
    if (m_bFootKitAvailable) probe.m_nFootControllers = layer->CountFootControllers();
    ProbeVr(probe);
    m_Probe = probe;
}

SRawDeviceProbe ZRawDeviceManager::ReadProbe() const {
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    SRawDeviceProbe probe;
    for (int32_t user = 0; user < kSonyUsers; ++user) {
        platform::SSonyPadInformation information;
        const int32_t handle = m_anSonyHandles[user];
        if (handle >= 0 && layer->GetSonyPadInformation(handle, information) == 0)
            probe.m_anSonyConnections[user] = information.m_nConnectionCount;
    }
    if (m_bFootKitAvailable) probe.m_nFootControllers = layer->CountFootControllers();
    ProbeVr(probe);
    return probe;
}

void ZRawDeviceManager::EnumerateDevices() {
    m_bEnumerationComplete = false;
    ProbeControllers();
    std::vector<platform::SInputDeviceInstance> instances;
    if (!platform::GetInputBackEnd()->EnumerateDevices(instances)) return;
    for (const platform::SInputDeviceInstance& instance : instances) OnEnumDevice(instance);
    if (m_Probe.m_nOculusControllers != 0) {
        SRawDeviceDescriptor descriptor;
        descriptor.m_nKind = eRawDevice_GameController;
        descriptor.m_bOculus = true;
        m_aDescriptors.PushBack(descriptor);
    }
    if (m_Probe.m_nOpenVRControllers != 0) {
        SRawDeviceDescriptor descriptor;
        descriptor.m_nKind = eRawDevice_GameController;
        descriptor.m_bOpenVR = true;
        m_aDescriptors.PushBack(descriptor);
    }
    m_bEnumerationComplete = true;
}

bool ZRawDeviceManager::IsXInputDeviceByWmi(uint32_t productAndVendor) {
    std::vector<platform::SSurveyObject> rows;
    if (platform::ExecuteSurveyQuery(platform::ESurveyNamespace::Cimv2, "SELECT DeviceID FROM Win32_PnPEntity",
                                     &rows) != 0)
        return false;
    for (const platform::SSurveyObject& row : rows) {
        const platform::SSurveyValue* id = row.Get("DeviceID");
        if (id == nullptr || id->m_eKind != platform::ESurveyValueKind::Text) continue;
        const std::string& text = id->m_sText;
        if (text.find("IG_") == std::string::npos) continue;
        const uint32_t vendor = HexAfter(text, "VID_");
        const uint32_t product = HexAfter(text, "PID_");
        if (((product << 16) | vendor) == productAndVendor) return true;
    }
    return false;
}

void ZRawDeviceManager::OnEnumDevice(const platform::SInputDeviceInstance& instance) {
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    const bool genericPadsAllowed = AreGenericPadsAllowed();
    const ZGuid product = ToZGuid(instance.m_ProductGuid);

    // A standard pad: the first slot from the cursor on that holds a gamepad. Only an instance
    // with vendor and product ids is looked for in the survey (the keyboard and mouse have none).
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    const bool hasIds = platform::GetInputProductIds(instance.m_ProductGuid, vendorId, productId);
    const bool xinput = hasIds && (IsXInputDeviceByWmi(instance.m_ProductGuid.m_nData1) ||
                                   IsProduct(product, 0x045E, 0x0B13));
    if (xinput) {
        if (m_nXInputCursor < 0) return;
        int32_t found = -1;
        for (int32_t slot = m_nXInputCursor; slot < kXInputSlots && found < 0; ++slot) {
            platform::SStandardPadCapabilities caps;
            if (layer->GetStandardPadCapabilities(slot, caps) == platform::kInputResultOk && caps.m_nSubType == 1)
                found = slot;
        }
        m_nXInputCursor = found;
        if (found < 0) return;
    }

    int32_t sonyHandle = -1;
    if (m_bSonyAvailable && ZGameControlWindows::IsSonyProduct(product)) {
        while (m_nSonyCursor < kSonyUsers && sonyHandle < 0) {
            const int32_t handle = m_anSonyHandles[m_nSonyCursor++];
            platform::SSonyPadInformation information;
            if (handle >= 0 && layer->GetSonyPadInformation(handle, information) == 0 && information.m_nConnected != 0)
                sonyHandle = handle;
        }
        if (sonyHandle < 0) return;
    }

    const int32_t footPort = m_bFootKitAvailable && IsProduct(product, 0x2DFA, 0x0001) ? 0 : -1;

    int32_t kind = 0;
    bool isXInputController = xinput;
    if ((instance.m_nType & platform::kInputTypeHid) == 0) {
        switch (instance.m_nType & 0xFF) {
        case platform::kInputTypeMouse: kind = eRawDevice_Mouse; break;
        case platform::kInputTypeKeyboard: kind = eRawDevice_Keyboard; break;
        case platform::kInputTypeGamepad:
            if (genericPadsAllowed) kind = eRawDevice_GameController;
            break;
        default: break;
        }
    } else {
        switch ((instance.m_nType >> 8) & 0xFF) {
        case platform::kInputSubtypeLimited:
            kind = eRawDevice_GameController;
            isXInputController = false;
            break;
        case 2:
        case 3:
            if (genericPadsAllowed) kind = eRawDevice_GameController;
            break;
        default: break;
        }
    }
    if (kind == 0) return;

    SRawDeviceDescriptor descriptor;
    descriptor.m_InstanceGuid = ToZGuid(instance.m_InstanceGuid);
    descriptor.m_Identifier = ToDeviceIdentifier(descriptor.m_InstanceGuid);
    descriptor.m_ProductGuid = product;
    descriptor.m_sProductName = ZString::FromCString(instance.m_szProductName);
    descriptor.m_sInstanceName = ZString::FromCString(instance.m_szInstanceName);
    descriptor.m_nKind = kind;
    if (kind == eRawDevice_GameController && isXInputController) descriptor.m_nXInputSlot = m_nXInputCursor++;
    descriptor.m_nSonyHandle = sonyHandle;
    descriptor.m_nFootControllerPort = footPort;
    m_aDescriptors.PushBack(descriptor);
}

// ---- applying an enumeration ---------------------------------------------------------------------

void ZRawDeviceManager::ApplyEnumeration(bool background) {
    m_aLastIdentifiers.Clear();
    for (const SRawDeviceDescriptor& descriptor : m_aDescriptors) m_aLastIdentifiers.PushBack(descriptor.m_Identifier);
    SyncDeviceList(eRawDevice_GameController, background);
    if (m_aKeyboards.IsEmpty()) SyncDeviceList(eRawDevice_Keyboard, background);
    if (m_aMice.IsEmpty()) SyncDeviceList(eRawDevice_Mouse, background);
}

ZGuid ZRawDeviceManager::GetDeviceInstanceGuid(const ZInputDevice* device) {
    if (device == nullptr) return ZGuid();
    if (auto* controller = dynamic_cast<const ZGameControlDevice*>(device))
        return ToDeviceIdentifier(controller->GetInstanceGuid());
    if (auto* keyboard = dynamic_cast<const ZKeyboardWindows*>(device))
        return ToDeviceIdentifier(ToZGuid(keyboard->GetInstanceGuid()));
    if (auto* mouse = dynamic_cast<const ZMouseWindows*>(device)) return ToDeviceIdentifier(ToZGuid(mouse->GetInstanceGuid()));
    return ZGuid();
}

void ZRawDeviceManager::Notify(ZInputDevice* device, bool arrived) {
    if (!m_Notice.IsEmpty()) m_Notice(device, arrived);
}

void ZRawDeviceManager::SyncDeviceList(int32_t kind, bool background) {
    // The devices of the list, and what each one's identifier tells when its instance is still here.
    TArray<ZInputDevice*> devices;
    if (kind == eRawDevice_GameController)
        for (ZGameControlDeviceWindows* device : m_aGameControllers) devices.PushBack(device);
    if (kind == eRawDevice_Keyboard)
        for (ZKeyboardWindows* device : m_aKeyboards) devices.PushBack(device);
    if (kind == eRawDevice_Mouse)
        for (ZMouseWindows* device : m_aMice) devices.PushBack(device);

    struct SSeen {
        ZGuid m_Identifier;
        bool m_bSeen = false;
        int32_t m_nXInputSlot = -1;
        int32_t m_nSonyHandle = -1;
        int32_t m_nPort = -1;
    };
    TArray<SSeen> seen;
    for (ZInputDevice* device : devices) {
        SSeen entry;
        entry.m_Identifier = GetDeviceInstanceGuid(device);
        seen.PushBack(entry);
    }
    for (const SRawDeviceDescriptor& descriptor : m_aDescriptors) {
        if (descriptor.m_nKind != kind) continue;
        SSeen* match = nullptr;
        for (SSeen& entry : seen)
            if (!entry.m_bSeen && entry.m_Identifier == descriptor.m_Identifier) match = &entry;
        if (match == nullptr) {
            CreateDevice(descriptor, background);
            continue;
        }
        match->m_bSeen = true;
        if (descriptor.m_nXInputSlot != -1)
            match->m_nXInputSlot = descriptor.m_nXInputSlot;
        else if (descriptor.m_nSonyHandle != -1)
            match->m_nSonyHandle = descriptor.m_nSonyHandle;
        else if (descriptor.m_nFootControllerPort != -1)
            match->m_nPort = descriptor.m_nFootControllerPort;
    }
    for (uint32_t i = 0; i < devices.Size(); ++i) {
        ZInputDevice* device = devices[i];
        const SSeen& entry = seen[i];
        if (!entry.m_bSeen) {
            if (device->IsActive()) {
                device->Deactivate();
                Notify(device, false);
            }
            continue;
        }
        if (auto* controller = dynamic_cast<ZGameControlDeviceWindows*>(device)) {
            if (controller->IsXInput()) {
                if (entry.m_nXInputSlot != -1) controller->SetXInputSlot(entry.m_nXInputSlot);
            } else if (entry.m_nSonyHandle != -1) {
                controller->SetPadHandle(entry.m_nSonyHandle);
            } else if (entry.m_nPort != -1) {
                controller->SetPort(entry.m_nPort);
            }
        }
        if (!device->IsActive()) {
            device->Activate();
            Notify(device, true);
        }
    }
}

void ZRawDeviceManager::CreateDevice(const SRawDeviceDescriptor& descriptor, bool background) {
    const platform::SInputGuid instance = ToInputGuid(descriptor.m_InstanceGuid);
    if (descriptor.m_nKind == eRawDevice_GameController) {
        ZGameControlDeviceWindows* controller = nullptr;
        if (descriptor.m_nXInputSlot != -1) {
            controller = NewObject<ZGameControlWindowsX360>(descriptor.m_nXInputSlot);
        } else if (descriptor.m_nSonyHandle != -1) {
            controller = NewObject<ZGameControlWindowsDualShock4>(descriptor.m_nSonyHandle);
        } else if (descriptor.m_nFootControllerPort != -1) {
            controller = NewObject<ZGameControlWindows3dRudder>(descriptor.m_nFootControllerPort);
        } else if (descriptor.m_bOculus) {
            controller = NewObject<ZGameControlWindowsOculus>();
        } else if (descriptor.m_bOpenVR) {
            controller = NewObject<ZGameControlWindowsOpenVR>();
        } else {
            controller = NewObject<ZGameControlWindows>(instance, descriptor.m_ProductGuid, m_pWindow,
                                                        descriptor.m_sInstanceName.CStr(),
                                                        descriptor.m_sProductName.CStr());
        }
        if (controller == nullptr) return;
        controller->SetProductGuid(descriptor.m_ProductGuid);
        controller->SetInstanceGuid(descriptor.m_InstanceGuid);
        if (!controller->Open(background)) {
            DeleteObject(controller);
            return;
        }
        controller->Activate();
        InsertController(controller);
        Notify(controller, true);
        return;
    }
    if (descriptor.m_nKind == eRawDevice_Keyboard) {
        auto* keyboard = NewObject<ZKeyboardWindows>(instance, m_pWindow, descriptor.m_sInstanceName.CStr(),
                                                     descriptor.m_sProductName.CStr());
        if (keyboard == nullptr) return;
        keyboard->Open(background);
        keyboard->Activate();
        m_aKeyboards.PushBack(keyboard);
        Notify(keyboard, true);
        return;
    }
    if (descriptor.m_nKind == eRawDevice_Mouse) {
        auto* mouse = NewObject<ZMouseWindows>(instance, m_pWindow, descriptor.m_sInstanceName.CStr(),
                                               descriptor.m_sProductName.CStr());
        if (mouse == nullptr) return;
        if (m_pWindow != nullptr) platform::PostMessage(m_pWindow, platform::wm::User, 0, 0);
        mouse->Open(background);
        mouse->Activate();
        m_aMice.PushBack(mouse);
        Notify(mouse, true);
    }
}

bool ZRawDeviceManager::RanksAhead(const ZGameControlDeviceWindows& newcomer, const ZGameControlDeviceWindows& listed) {
    const int32_t rank = newcomer.GetRank();
    const int32_t other = listed.GetRank();
    if (rank != other) return rank < other;
    if (rank < 2) return false;
    if (ZGameControlWindows::IsSonyProduct(listed.GetProductGuid())) return false;
    if (ZGameControlWindows::IsSonyProduct(newcomer.GetProductGuid())) return true;
    return !newcomer.UsesFallbackLayout() && listed.UsesFallbackLayout();
}

void ZRawDeviceManager::InsertController(ZGameControlDeviceWindows* controller) {
    for (uint32_t i = 0; i < m_aGameControllers.Size(); ++i) {
        if (!RanksAhead(*controller, *m_aGameControllers[i])) continue;
        m_aGameControllers.Insert(m_aGameControllers.Begin() + i, controller);
        return;
    }
    m_aGameControllers.PushBack(controller);
}
