#pragma once
// ZRenderVRDeviceBase: the process-wide VR output device (absent without VR). Here the base that
// input code relies on: whether the device renders (never, without a headset runtime), its mode
// (1 = stereo rendering), the eye entities (none yet), and its list of tracking clients, to which
// UpdateTracking hands the tracked poses the VR layer reports. Main thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/render/IVRTrackingClient.h"

class ZSpatialEntity;

class ZRenderVRDeviceBase {
public:
    ZRenderVRDeviceBase() = default;
    virtual ~ZRenderVRDeviceBase();
    ZRenderVRDeviceBase(const ZRenderVRDeviceBase&) = delete;
    ZRenderVRDeviceBase& operator=(const ZRenderVRDeviceBase&) = delete;

    // Whether the device renders to a headset: false here (no headset runtime).
    virtual bool IsActive() const { return false; }
    // 1 while rendering in stereo, else 0.
    virtual int32_t GetMode() const { return 0; }
    // The spatial entity of eye 0 or 1; null while the device has no eye entities.
    virtual ZSpatialEntity* GetEyeEntity(int32_t /*eye*/) const { return nullptr; }

    // Lists a client (once; null is ignored).
    void AddTrackingClient(IVRTrackingClient* client);
    // Takes a client off the list; nothing when it is not listed.
    void RemoveTrackingClient(IVRTrackingClient* client);
    const TArray<IVRTrackingClient*>& GetTrackingClients() const { return m_aClients; }

    // Hands every client the pose of each tracked device (kinds 16, 19, 20), then the extra records
    // of the tracked controllers; devices the VR layer does not track are skipped. Called during
    // the frame on the main thread.
    void UpdateTracking();

private:
    TArray<IVRTrackingClient*> m_aClients;
};

// The process's VR device; null without VR.
ZRenderVRDeviceBase* GetRenderVRDevice();
// Installs it (null removes it); returns the previous one.
ZRenderVRDeviceBase* SetRenderVRDevice(ZRenderVRDeviceBase* device);
