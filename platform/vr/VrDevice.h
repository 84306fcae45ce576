#pragma once
// The VR runtime as the engine sees it: whether a headset is there, and the poses of its tracked
// devices (the head and two hand controllers), each with a small extra record of controller data.
//
// No VR runtime exists on these machines, so without a simulated device the layer reports no
// headset and no poses. Tests install a SimulatedVrDevice (InstallSimulatedVrDevice) and set the
// poses it reports. Main thread only.
#include <cstdint>

namespace platform {

// The tracked devices, in the order the runtime reports them.
enum class EVrTrackedDevice : int32_t {
    Head = 0,
    FirstController = 1,
    SecondController = 2,
};
inline constexpr int32_t kVrTrackedDeviceCount = 3;

// A pose: a rotation quaternion (x, y, z, w) and a position (x, y, z, w).
struct SVrPose {
    float m_afRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_afPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(SVrPose) == 32);

// A controller's extra data: two groups of four floats (32 bytes).
struct SVrExtra {
    float m_afFirst[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_afSecond[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(SVrExtra) == 32);

// A headset that is not there: tests set which devices are tracked and their poses.
class SimulatedVrDevice {
public:
    // Marks the device tracked with the pose.
    void SetPose(EVrTrackedDevice device, const SVrPose& pose);
    // Sets the device's extra record (reported while the device is tracked).
    void SetExtra(EVrTrackedDevice device, const SVrExtra& extra);
    // The device is no longer tracked.
    void ClearPose(EVrTrackedDevice device);

    bool GetPose(EVrTrackedDevice device, SVrPose& out) const;
    bool GetExtra(EVrTrackedDevice device, SVrExtra& out) const;

private:
    static bool IsValid(EVrTrackedDevice device) {
        return int32_t(device) >= 0 && int32_t(device) < kVrTrackedDeviceCount;
    }
    SVrPose m_aPoses[kVrTrackedDeviceCount];
    SVrExtra m_aExtras[kVrTrackedDeviceCount];
    bool m_abTracked[kVrTrackedDeviceCount] = {};
    bool m_abHasExtra[kVrTrackedDeviceCount] = {};
};

// Installs the simulated device (null removes it) and returns the previous one. The layer does
// not own it.
SimulatedVrDevice* InstallSimulatedVrDevice(SimulatedVrDevice* device);

// Whether a headset is present: only while a simulated device is installed.
bool IsVrHeadsetPresent();

// The tracked pose of a device; false, and `out` untouched, when the device is not tracked (no
// headset, or an unknown device).
bool GetVrTrackedPose(EVrTrackedDevice device, SVrPose& out);

// The extra record of a tracked device; false when there is none.
bool GetVrTrackedExtra(EVrTrackedDevice device, SVrExtra& out);

} // namespace platform
