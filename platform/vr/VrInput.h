#pragma once
// The VR runtimes' controller input, as the engine's VR controller devices read it.
//
// Second runtime kind (action based): the engine names its actions by path in an action manifest
// and reads each action's analog or digital data, triggers haptic pulses on output actions, and
// asks which tracked devices and bindings an action comes from. The runtime hands out its two
// interfaces by version name ("IVRInput_010" for the actions, "IVRSystem_022" for the tracked
// devices' classes and properties) and an init token that changes whenever it starts again, so
// that cached interfaces can be dropped.
//
// First runtime kind: three functions resolved by name from its runtime (OculusRuntimeFunctions);
// each is null when the runtime lacks it.
//
// No runtime exists on these machines: the interfaces are null and the functions all null. Tests
// install a SimulatedVrInput (actions, tracked devices, origins and bindings they set; haptic
// pulses recorded) and may install functions of their own. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// ---- second runtime kind: records (sizes as the runtime's) ----

struct SVrActiveActionSet {
    uint64_t m_nActionSet = 0;
    uint64_t m_nRestrictedToDevice = 0;
    uint64_t m_nSecondaryActionSet = 0;
    uint32_t m_nPadding = 0;
    int32_t m_nPriority = 0;
};
static_assert(sizeof(SVrActiveActionSet) == 32);

struct SVrAnalogActionData {
    bool m_bActive = false;
    uint64_t m_nActiveOrigin = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fDeltaX = 0.0f;
    float m_fDeltaY = 0.0f;
    float m_fDeltaZ = 0.0f;
    float m_fUpdateTime = 0.0f;
};
static_assert(sizeof(SVrAnalogActionData) == 48);

struct SVrDigitalActionData {
    bool m_bActive = false;
    uint64_t m_nActiveOrigin = 0;
    bool m_bState = false;
    bool m_bChanged = false;
    float m_fUpdateTime = 0.0f;
};
static_assert(sizeof(SVrDigitalActionData) == 24);

struct SVrOriginTrackedDeviceInfo {
    uint64_t m_nDevicePath = 0;
    uint32_t m_nTrackedDeviceIndex = 0;
    char m_szRenderModelComponentName[128] = {};
};
static_assert(sizeof(SVrOriginTrackedDeviceInfo) == 144);

struct SVrBindingInfo {
    char m_szDevicePathName[128] = {};
    char m_szInputPathName[128] = {};
    char m_szModeName[128] = {};
    char m_szSlotName[128] = {};
    char m_szInputSourceType[32] = {};
};
static_assert(sizeof(SVrBindingInfo) == 544);

inline constexpr uint64_t kVrInvalidHandle = 0;
inline constexpr uint32_t kVrMaxTrackedDevices = 64;
inline constexpr int32_t kVrTrackedDeviceClassController = 2;

// Tracked device string properties.
inline constexpr int32_t kVrPropertyTrackingSystemName = 1000;
inline constexpr int32_t kVrPropertyModelNumber = 1001;
inline constexpr int32_t kVrPropertySerialNumber = 1002;
inline constexpr int32_t kVrPropertyRenderModelName = 1003;
inline constexpr int32_t kVrPropertyManufacturerName = 1005;

// The action interface ("IVRInput_010"). Results: 0 success, else an error number.
class VrActionInput {
public:
    virtual ~VrActionInput() = default;
    virtual int32_t SetActionManifestPath(const char* path) = 0;
    virtual int32_t GetActionSetHandle(const char* path, uint64_t* handle) = 0;
    virtual int32_t GetActionHandle(const char* path, uint64_t* handle) = 0;
    virtual int32_t UpdateActionState(const SVrActiveActionSet* sets, uint32_t recordSize, uint32_t count) = 0;
    virtual int32_t GetAnalogActionData(uint64_t action, SVrAnalogActionData* data, uint32_t recordSize,
                                        uint64_t restrictToDevice) = 0;
    virtual int32_t GetDigitalActionData(uint64_t action, SVrDigitalActionData* data, uint32_t recordSize,
                                         uint64_t restrictToDevice) = 0;
    virtual int32_t TriggerHapticVibrationAction(uint64_t action, float startSeconds, float durationSeconds,
                                                 float frequency, float amplitude, uint64_t restrictToDevice) = 0;
    // Fills up to `count` origins; the rest of the array is 0 (kVrInvalidHandle).
    virtual int32_t GetActionOrigins(uint64_t actionSet, uint64_t action, uint64_t* origins, uint32_t count) = 0;
    virtual int32_t GetOriginTrackedDeviceInfo(uint64_t origin, SVrOriginTrackedDeviceInfo* info,
                                               uint32_t recordSize) = 0;
    virtual int32_t GetActionBindingInfo(uint64_t action, SVrBindingInfo* records, uint32_t recordSize,
                                         uint32_t count, uint32_t* returned) = 0;
};

// The tracked devices' interface ("IVRSystem_022").
class VrSystemQueries {
public:
    virtual ~VrSystemQueries() = default;
    // 0 for an index without a device, 2 for a controller.
    virtual int32_t GetTrackedDeviceClass(uint32_t index) = 0;
    // The property's text in the buffer (zero-terminated, cut to fit); its length with the zero,
    // or 0 when the device lacks it.
    virtual uint32_t GetStringTrackedDeviceProperty(uint32_t index, int32_t property, char* buffer,
                                                    uint32_t size) = 0;
};

// The interface of that version name, or null (no runtime, or another version).
void* GetVrGenericInterface(const char* version);
// Changes whenever a runtime starts (a simulated one is installed).
uint32_t GetVrInitToken();

// ---- first runtime kind ----

// The runtime's input state of both touch controllers (index 0 left, 1 right).
struct SVrTouchInputState {
    uint32_t m_nButtons = 0;
    float m_afIndexTrigger[2] = {};
    float m_afHandTrigger[2] = {};
    float m_afThumbstick[2][2] = {};
    float m_afIndexTriggerRaw[2] = {};
    float m_afHandTriggerRaw[2] = {};
    float m_afThumbstickRaw[2][2] = {};
};

// A haptics buffer of byte samples.
struct SVrHapticsBuffer {
    const uint8_t* m_pSamples = nullptr;
    int32_t m_nSampleCount = 0;
};

struct OculusRuntimeFunctions {
    int32_t (*ovr_GetInputState)(void* session, uint32_t controllerType, SVrTouchInputState* state) = nullptr;
    int32_t (*ovr_SubmitControllerVibration)(void* session, uint32_t controllerType,
                                             const SVrHapticsBuffer* buffer) = nullptr;
    uint32_t (*ovr_GetConnectedControllerTypes)(void* session) = nullptr;
};

// The functions resolved from the runtime: all null here, unless a test installed some.
const OculusRuntimeFunctions& GetOculusRuntimeFunctions();
// Installs functions (tests); returns the ones they replace.
OculusRuntimeFunctions SetOculusRuntimeFunctions(const OculusRuntimeFunctions& functions);

// ---- the simulated second runtime ----

class SimulatedVrInput final : public VrActionInput, public VrSystemQueries {
public:
    struct SHapticPulse {
        std::string m_sAction;
        float m_fStart = 0.0f;
        float m_fDuration = 0.0f;
        float m_fFrequency = 0.0f;
        float m_fAmplitude = 0.0f;
    };
    struct SOrigin {
        uint64_t m_nOrigin = 0;
        uint32_t m_nTrackedDevice = 0;
    };

    // ---- what a test sets ----
    void SetTrackedDeviceClass(uint32_t index, int32_t deviceClass);
    void SetTrackedDeviceProperty(uint32_t index, int32_t property, const std::string& text);
    void SetAnalogAction(const std::string& path, float x, float y);
    void SetDigitalAction(const std::string& path, bool down);
    void SetActionOrigins(const std::string& path, const std::vector<SOrigin>& origins);
    void SetActionBindings(const std::string& path, const std::vector<SVrBindingInfo>& bindings);

    // ---- what the engine did ----
    const std::string& GetManifestPath() const { return m_sManifestPath; }
    const std::vector<SHapticPulse>& GetHapticPulses() const { return m_aPulses; }
    void ClearHapticPulses() { m_aPulses.clear(); }
    int32_t GetActionStateUpdates() const { return m_nUpdates; }
    int32_t GetOriginQueries() const { return m_nOriginQueries; }
    // The action path of a handle ("" for none).
    std::string GetActionPath(uint64_t handle) const;

    // VrActionInput.
    int32_t SetActionManifestPath(const char* path) override;
    int32_t GetActionSetHandle(const char* path, uint64_t* handle) override;
    int32_t GetActionHandle(const char* path, uint64_t* handle) override;
    int32_t UpdateActionState(const SVrActiveActionSet* sets, uint32_t recordSize, uint32_t count) override;
    int32_t GetAnalogActionData(uint64_t action, SVrAnalogActionData* data, uint32_t recordSize,
                                uint64_t restrictToDevice) override;
    int32_t GetDigitalActionData(uint64_t action, SVrDigitalActionData* data, uint32_t recordSize,
                                 uint64_t restrictToDevice) override;
    int32_t TriggerHapticVibrationAction(uint64_t action, float startSeconds, float durationSeconds, float frequency,
                                         float amplitude, uint64_t restrictToDevice) override;
    int32_t GetActionOrigins(uint64_t actionSet, uint64_t action, uint64_t* origins, uint32_t count) override;
    int32_t GetOriginTrackedDeviceInfo(uint64_t origin, SVrOriginTrackedDeviceInfo* info,
                                       uint32_t recordSize) override;
    int32_t GetActionBindingInfo(uint64_t action, SVrBindingInfo* records, uint32_t recordSize, uint32_t count,
                                 uint32_t* returned) override;

    // VrSystemQueries.
    int32_t GetTrackedDeviceClass(uint32_t index) override;
    uint32_t GetStringTrackedDeviceProperty(uint32_t index, int32_t property, char* buffer, uint32_t size) override;

private:
    uint64_t HandleOf(const std::string& path);

    std::string m_sManifestPath;
    std::map<std::string, uint64_t> m_Handles;
    std::map<uint64_t, std::string> m_Paths;
    std::map<std::string, SVrAnalogActionData> m_Analog;
    std::map<std::string, bool> m_Digital;
    std::map<std::string, std::vector<SOrigin>> m_Origins;
    std::map<std::string, std::vector<SVrBindingInfo>> m_Bindings;
    std::map<uint32_t, int32_t> m_Classes;
    std::map<std::pair<uint32_t, int32_t>, std::string> m_Properties;
    std::vector<SHapticPulse> m_aPulses;
    int32_t m_nUpdates = 0;
    int32_t m_nOriginQueries = 0;
};

// Installs the simulated runtime (null removes it); returns the previous one. Each install
// changes the init token. The layer does not own it.
SimulatedVrInput* InstallSimulatedVrInput(SimulatedVrInput* input);

} // namespace platform
