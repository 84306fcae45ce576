#include "platform/vr/VrInput.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

SimulatedVrInput* g_pSimulatedInput = nullptr;
uint32_t g_nInitToken = 1;
OculusRuntimeFunctions g_OculusFunctions;

constexpr int32_t kVrErrorNone = 0;
constexpr int32_t kVrErrorInvalidHandle = 3;
constexpr int32_t kVrErrorWrongSize = 11;
constexpr int32_t kVrErrorInvalidParameter = 12;

} // namespace

void* GetVrGenericInterface(const char* version) {
    if (g_pSimulatedInput == nullptr || version == nullptr) return nullptr;
    if (std::strcmp(version, "IVRInput_010") == 0) return static_cast<VrActionInput*>(g_pSimulatedInput);
    if (std::strcmp(version, "IVRSystem_022") == 0) return static_cast<VrSystemQueries*>(g_pSimulatedInput);
    return nullptr;
}

uint32_t GetVrInitToken() { return g_nInitToken; }

SimulatedVrInput* InstallSimulatedVrInput(SimulatedVrInput* input) {
    SimulatedVrInput* previous = g_pSimulatedInput;
    g_pSimulatedInput = input;
    ++g_nInitToken;
    return previous;
}

const OculusRuntimeFunctions& GetOculusRuntimeFunctions() { return g_OculusFunctions; }

OculusRuntimeFunctions SetOculusRuntimeFunctions(const OculusRuntimeFunctions& functions) {
    const OculusRuntimeFunctions previous = g_OculusFunctions;
    g_OculusFunctions = functions;
    return previous;
}

// ---- SimulatedVrInput ----

uint64_t SimulatedVrInput::HandleOf(const std::string& path) {
    const auto it = m_Handles.find(path);
    if (it != m_Handles.end()) return it->second;
    const uint64_t handle = 0x1000 + m_Handles.size();
    m_Handles[path] = handle;
    m_Paths[handle] = path;
    return handle;
}

std::string SimulatedVrInput::GetActionPath(uint64_t handle) const {
    const auto it = m_Paths.find(handle);
    return it != m_Paths.end() ? it->second : std::string();
}

void SimulatedVrInput::SetTrackedDeviceClass(uint32_t index, int32_t deviceClass) { m_Classes[index] = deviceClass; }

void SimulatedVrInput::SetTrackedDeviceProperty(uint32_t index, int32_t property, const std::string& text) {
    m_Properties[{index, property}] = text;
}

void SimulatedVrInput::SetAnalogAction(const std::string& path, float x, float y) {
    SVrAnalogActionData& data = m_Analog[path];
    data.m_bActive = true;
    data.m_fX = x;
    data.m_fY = y;
}

void SimulatedVrInput::SetDigitalAction(const std::string& path, bool down) { m_Digital[path] = down; }

void SimulatedVrInput::SetActionOrigins(const std::string& path, const std::vector<SOrigin>& origins) {
    m_Origins[path] = origins;
}

void SimulatedVrInput::SetActionBindings(const std::string& path, const std::vector<SVrBindingInfo>& bindings) {
    m_Bindings[path] = bindings;
}

int32_t SimulatedVrInput::SetActionManifestPath(const char* path) {
    if (path == nullptr) return kVrErrorInvalidParameter;
    m_sManifestPath = path;
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetActionSetHandle(const char* path, uint64_t* handle) {
    if (path == nullptr || handle == nullptr) return kVrErrorInvalidParameter;
    *handle = HandleOf(path);
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetActionHandle(const char* path, uint64_t* handle) { return GetActionSetHandle(path, handle); }

int32_t SimulatedVrInput::UpdateActionState(const SVrActiveActionSet* sets, uint32_t recordSize, uint32_t count) {
    if (recordSize != sizeof(SVrActiveActionSet)) return kVrErrorWrongSize;
    if (sets == nullptr || count == 0) return kVrErrorInvalidParameter;
    ++m_nUpdates;
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetAnalogActionData(uint64_t action, SVrAnalogActionData* data, uint32_t recordSize,
                                              uint64_t) {
    if (recordSize != sizeof(SVrAnalogActionData) || data == nullptr) return kVrErrorWrongSize;
    const auto path = m_Paths.find(action);
    if (path == m_Paths.end()) return kVrErrorInvalidHandle;
    const auto it = m_Analog.find(path->second);
    *data = it != m_Analog.end() ? it->second : SVrAnalogActionData();
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetDigitalActionData(uint64_t action, SVrDigitalActionData* data, uint32_t recordSize,
                                               uint64_t) {
    if (recordSize != sizeof(SVrDigitalActionData) || data == nullptr) return kVrErrorWrongSize;
    const auto path = m_Paths.find(action);
    if (path == m_Paths.end()) return kVrErrorInvalidHandle;
    const auto it = m_Digital.find(path->second);
    *data = SVrDigitalActionData();
    data->m_bActive = it != m_Digital.end();
    data->m_bState = it != m_Digital.end() && it->second;
    return kVrErrorNone;
}

int32_t SimulatedVrInput::TriggerHapticVibrationAction(uint64_t action, float startSeconds, float durationSeconds,
                                                       float frequency, float amplitude, uint64_t) {
    const auto path = m_Paths.find(action);
    if (path == m_Paths.end()) return kVrErrorInvalidHandle;
    m_aPulses.push_back({path->second, startSeconds, durationSeconds, frequency, amplitude});
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetActionOrigins(uint64_t, uint64_t action, uint64_t* origins, uint32_t count) {
    if (origins == nullptr) return kVrErrorInvalidParameter;
    ++m_nOriginQueries;
    std::fill(origins, origins + count, kVrInvalidHandle);
    const auto path = m_Paths.find(action);
    if (path == m_Paths.end()) return kVrErrorInvalidHandle;
    const auto it = m_Origins.find(path->second);
    if (it == m_Origins.end()) return kVrErrorNone;
    for (uint32_t i = 0; i < count && i < it->second.size(); ++i) origins[i] = it->second[i].m_nOrigin;
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetOriginTrackedDeviceInfo(uint64_t origin, SVrOriginTrackedDeviceInfo* info,
                                                     uint32_t recordSize) {
    if (recordSize != sizeof(SVrOriginTrackedDeviceInfo) || info == nullptr) return kVrErrorWrongSize;
    for (const auto& [path, origins] : m_Origins) {
        for (const SOrigin& entry : origins) {
            if (entry.m_nOrigin != origin) continue;
            *info = SVrOriginTrackedDeviceInfo();
            info->m_nDevicePath = origin;
            info->m_nTrackedDeviceIndex = entry.m_nTrackedDevice;
            return kVrErrorNone;
        }
    }
    return kVrErrorInvalidHandle;
}

int32_t SimulatedVrInput::GetActionBindingInfo(uint64_t action, SVrBindingInfo* records, uint32_t recordSize,
                                               uint32_t count, uint32_t* returned) {
    if (recordSize != sizeof(SVrBindingInfo) || records == nullptr) return kVrErrorWrongSize;
    if (returned != nullptr) *returned = 0;
    const auto path = m_Paths.find(action);
    if (path == m_Paths.end()) return kVrErrorInvalidHandle;
    const auto it = m_Bindings.find(path->second);
    const uint32_t n = it != m_Bindings.end() ? uint32_t(std::min<size_t>(count, it->second.size())) : 0;
    for (uint32_t i = 0; i < n; ++i) records[i] = it->second[i];
    if (returned != nullptr) *returned = n;
    return kVrErrorNone;
}

int32_t SimulatedVrInput::GetTrackedDeviceClass(uint32_t index) {
    const auto it = m_Classes.find(index);
    return it != m_Classes.end() ? it->second : 0;
}

uint32_t SimulatedVrInput::GetStringTrackedDeviceProperty(uint32_t index, int32_t property, char* buffer,
                                                          uint32_t size) {
    const auto it = m_Properties.find({index, property});
    if (it == m_Properties.end()) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min<size_t>(it->second.size(), size - 1);
        std::memcpy(buffer, it->second.data(), n);
        buffer[n] = '\0';
    }
    return uint32_t(it->second.size() + 1);
}

} // namespace platform
