#pragma once
// The active VR runtime, as the VR output devices publish it for the input devices to read: kind
// 1 while an Oculus session runs (with the session handle), 2 while an OpenVR system is
// initialised (with the system handle), 0 and no handle otherwise. Neither runtime exists on
// these machines, so the state stays at kind 0. Main thread only.
#include <cstdint>

enum EVRRuntimeKind : int32_t {
    eVRRuntime_None = 0,
    eVRRuntime_Oculus = 1,
    eVRRuntime_OpenVR = 2,
};

struct VRRuntimeState {
    int32_t m_nKind = eVRRuntime_None;
    void* m_pHandle = nullptr;  // the session or system handle
};

// The published state.
const VRRuntimeState& GetVRRuntimeState();
// Publishes a state (the VR output devices when they start and stop).
void PublishVRRuntimeState(const VRRuntimeState& state);
