#include "runtime/input/ZGameControlWindowsOpenVR.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/Paths.h"
#include "platform/os/Thread.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/render/VRRuntimeState.h"

namespace {

enum EAction : int32_t {
    eLeftStick,
    eRightStick,
    eLeftTrigger,
    eRightTrigger,
    eLeftClick,
    eRightClick,
    eLeftGrip,
    eRightGrip,
    eButtonA,
    eButtonB,
    eButtonX,
    eButtonY,
    eButtonStart,
    eHapticsLeft,
    eHapticsRight,
};

// The standard button each digital action feeds (actions 4 to 12).
constexpr int32_t kDigitalButtons[9] = {6, 7, 8, 9, 10, 11, 12, 13, 4};

// The properties an origin record keeps, in its field order.
constexpr int32_t kOriginProperties[5] = {
    platform::kVrPropertyManufacturerName, platform::kVrPropertyTrackingSystemName,
    platform::kVrPropertyModelNumber,      platform::kVrPropertySerialNumber,
    platform::kVrPropertyRenderModelName,
};

struct SInterfaceCache {
    uint32_t m_nToken = 0;
    platform::VrActionInput* m_pInput = nullptr;
    platform::VrSystemQueries* m_pSystem = nullptr;
};

SInterfaceCache& Interfaces() {
    static SInterfaceCache cache;
    const uint32_t token = platform::GetVrInitToken();
    if (cache.m_nToken != token) {
        cache.m_nToken = token;
        cache.m_pInput = static_cast<platform::VrActionInput*>(platform::GetVrGenericInterface("IVRInput_010"));
        cache.m_pSystem = static_cast<platform::VrSystemQueries*>(platform::GetVrGenericInterface("IVRSystem_022"));
    }
    return cache;
}

bool RuntimeRuns() {
    const VRRuntimeState& state = GetVRRuntimeState();
    return state.m_nKind == eVRRuntime_OpenVR && state.m_pHandle != nullptr;
}

template <size_t N>
void CopyField(char (&out)[N], const char* text, size_t capacity) {
    std::memset(out, 0, N);
    const size_t length = strnlen(text, capacity);
    std::memcpy(out, text, std::min(length, N));  // a text that fills its field keeps no zero
}

} // namespace

const char* const ZGameControlWindowsOpenVR::kActionPaths[kActions] = {
    "/actions/main/in/LeftStick",   "/actions/main/in/RightStick",   "/actions/main/in/LeftTrigger",
    "/actions/main/in/RightTrigger", "/actions/main/in/LeftClick",    "/actions/main/in/RightClick",
    "/actions/main/in/LeftGrip",    "/actions/main/in/RightGrip",    "/actions/main/in/ButtonA",
    "/actions/main/in/ButtonB",     "/actions/main/in/ButtonX",      "/actions/main/in/ButtonY",
    "/actions/main/in/ButtonStart", "/actions/main/out/HapticsLeft", "/actions/main/out/HapticsRight",
};

platform::VrActionInput* ZGameControlWindowsOpenVR::GetActionInterface() { return Interfaces().m_pInput; }
platform::VrSystemQueries* ZGameControlWindowsOpenVR::GetSystemInterface() { return Interfaces().m_pSystem; }

ZGameControlWindowsOpenVR::ZGameControlWindowsOpenVR() : ZGameControlDeviceWindows(kStandardPadButtonCount, 8) {
    SetName("OpenVR Controllers");
    SetButtonNames(kStandardPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
    for (SInputOriginInfo& block : m_aOrigins) block.Clear();
}

bool ZGameControlWindowsOpenVR::Open(bool /*background*/) {
    if (platform::VrActionInput* input = GetActionInterface()) {
        const std::string manifest = platform::GetExecutableFolder() + "/steamvr_actions.json";
        input->SetActionManifestPath(manifest.c_str());
        input->GetActionSetHandle("/actions/main", &m_nActionSet);
        for (int32_t action = 0; action < kActions; ++action)
            input->GetActionHandle(kActionPaths[action], &m_anActions[action]);
    }
    SetDeadZone(kStickDeadZone);
    return true;
}

bool ZGameControlWindowsOpenVR::IsActive() const { return ZGameControlDeviceWindows::IsActive() && RuntimeRuns(); }

bool ZGameControlWindowsOpenVR::IsConnected() const { return RuntimeRuns(); }

void ZGameControlWindowsOpenVR::SetVibration(int32_t motor, float value) {
    if (motor == 0) m_fAmplitude = std::clamp(value, 0.0f, 1.0f);
}

const SInputOriginInfo& ZGameControlWindowsOpenVR::GetOriginInfo(int32_t slot) const {
    return slot >= 0 && slot < kInputActions ? m_aOrigins[slot] : SInputOriginInfo::Empty();
}

void ZGameControlWindowsOpenVR::Poll(bool /*blocked*/) {
    BeginPoll();
    if (!IsActive()) return;
    platform::VrActionInput* input = GetActionInterface();
    if (input == nullptr) return;
    platform::SVrActiveActionSet set;
    set.m_nActionSet = m_nActionSet;
    input->UpdateActionState(&set, sizeof set, 1);

    float values[8] = {};
    float raw[8] = {};
    for (int32_t stick = 0; stick < 2; ++stick) {
        platform::SVrAnalogActionData data;
        input->GetAnalogActionData(m_anActions[eLeftStick + stick], &data, sizeof data, platform::kVrInvalidHandle);
        ApplyRadialDeadZone(data.m_fX, data.m_fY, kStickDeadZone, values[2 * stick], values[2 * stick + 1]);
        raw[2 * stick] = data.m_fX;
        raw[2 * stick + 1] = data.m_fY;
    }
    for (int32_t trigger = 0; trigger < 2; ++trigger) {
        platform::SVrAnalogActionData data;
        input->GetAnalogActionData(m_anActions[eLeftTrigger + trigger], &data, sizeof data,
                                   platform::kVrInvalidHandle);
        values[4 + trigger] = data.m_fX;
        raw[4 + trigger] = data.m_fX;
    }
    for (int32_t axis = 0; axis < 8; ++axis) SetAxisState(axis, values[axis], raw[axis]);
    for (int32_t i = 0; i < kAnalogValueCount; ++i) m_afAnalogValues[i] = values[i];

    for (int32_t action = eLeftClick; action <= eButtonStart; ++action) {
        platform::SVrDigitalActionData data;
        input->GetDigitalActionData(m_anActions[action], &data, sizeof data, platform::kVrInvalidHandle);
        m_aMappedButtons[kDigitalButtons[action - eLeftClick]] = data.m_bState ? 1 : 0;
    }
    ApplyMappedButtons(kMappedButtonCount);

    input->TriggerHapticVibrationAction(m_anActions[eHapticsLeft], 0.0f, 0.1f, 1.0f, m_fAmplitude,
                                        platform::kVrInvalidHandle);
    input->TriggerHapticVibrationAction(m_anActions[eHapticsRight], 0.0f, 0.1f, 1.0f, m_fAmplitude,
                                        platform::kVrInvalidHandle);

    if (platform::GetCurrentThreadId() != GetInputMainThreadId()) return;
    platform::VrSystemQueries* system = GetSystemInterface();
    if (m_bRefreshAll) {
        for (int32_t action = 0; action < kInputActions; ++action) RefreshOriginInfo(*input, system, action);
        m_bRefreshAll = false;
    } else {
        RefreshOriginInfo(*input, system, m_nNextRefresh);
        m_nNextRefresh = (m_nNextRefresh + 1) % kInputActions;
    }
}

void ZGameControlWindowsOpenVR::RefreshOriginInfo(platform::VrActionInput& input, platform::VrSystemQueries* system,
                                                  int32_t action) {
    SInputOriginInfo& block = m_aOrigins[action];
    block.Clear();
    uint64_t origins[kOriginsLookedAt] = {};
    input.GetActionOrigins(m_nActionSet, m_anActions[action], origins, kOriginsLookedAt);
    // The block has room for 8 origins: the rest are not looked at.
    for (uint32_t i = 0; i < kOriginsLookedAt && origins[i] != platform::kVrInvalidHandle; ++i) {
        if (block.m_nOriginCount >= SInputOriginInfo::kMaxRecords) break;
        platform::SVrOriginTrackedDeviceInfo info;
        input.GetOriginTrackedDeviceInfo(origins[i], &info, sizeof info);
        SInputOriginRecord& record = block.m_aOrigins[block.m_nOriginCount];
        std::memset(&record, 0, sizeof record);
        char* const fields[5] = {record.m_szManufacturer, record.m_szTrackingSystem, record.m_szModelNumber,
                                 record.m_szSerialNumber, record.m_szRenderModel};
        if (system != nullptr) {
            for (int32_t field = 0; field < 5; ++field)
                system->GetStringTrackedDeviceProperty(info.m_nTrackedDeviceIndex, kOriginProperties[field],
                                                       fields[field], 128);
        }
        ++block.m_nOriginCount;
    }
    platform::SVrBindingInfo bindings[SInputOriginInfo::kMaxRecords];
    uint32_t returned = 0;
    input.GetActionBindingInfo(m_anActions[action], bindings, sizeof(platform::SVrBindingInfo),
                               SInputOriginInfo::kMaxRecords, &returned);
    const uint32_t count = std::min<uint32_t>(returned, SInputOriginInfo::kMaxRecords);
    for (uint32_t i = 0; i < count; ++i) {
        SInputBindingRecord& record = block.m_aBindings[i];
        CopyField(record.m_szDevicePath, bindings[i].m_szDevicePathName, sizeof bindings[i].m_szDevicePathName);
        CopyField(record.m_szInputPath, bindings[i].m_szInputPathName, sizeof bindings[i].m_szInputPathName);
        CopyField(record.m_szMode, bindings[i].m_szModeName, sizeof bindings[i].m_szModeName);
        CopyField(record.m_szSlot, bindings[i].m_szSlotName, sizeof bindings[i].m_szSlotName);
        CopyField(record.m_szInputSourceType, bindings[i].m_szInputSourceType, sizeof bindings[i].m_szInputSourceType);
    }
    block.m_nBindingCount = int32_t(count);
}
