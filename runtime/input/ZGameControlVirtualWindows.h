#pragma once
// ZGameControlVirtualWindows: a virtual pad. Two exist for the whole run; each follows one
// physical game controller (the device manager links the i-th active one of the raw device
// manager's list) and presents it in one fixed layout of 26 buttons and 6 axes with the engine's
// own dead zones: buttons 0-13 the standard pad's, 14-25 the pad binding buttons, each taking
// the standard pad button that the process-wide pad binding table names for it. Without a linked
// controller it keeps its last state and reports no input presence.
//
// Its vibration (motors 0 and 1, clamped to [0, 1]) is handed to the linked controller every
// poll. A pad capture (SetPadCaptureDelegate) waits for the next completed press of a standard
// button other than start and back and reports that button once. Product GUID: the linked
// controller's, or the wired Xbox 360 pad's (045E:028E) without one; rank 2.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/input/ZGameControlDeviceWindows.h"

using PadCaptureDelegate = ZDelegate<void(int32_t)>;

class ZGameControlVirtualWindows final : public ZGameControlDeviceWindows {
public:
    ZGameControlVirtualWindows();

    // The base reset, and the linked controller's.
    void Reset(bool clearStates) override;
    void SetVibration(int32_t motor, float value) override;
    float GetVibration(int32_t motor) const override;
    bool HasDevice() const override { return m_pLinkedPad != nullptr; }
    bool IsConnected() const override { return true; }
    void Poll(bool blocked) override;
    bool IsXInput() const override { return m_pLinkedPad == nullptr || m_pLinkedPad->IsXInput(); }
    bool IsOculus() const override { return m_pLinkedPad != nullptr && m_pLinkedPad->IsOculus(); }
    bool IsOpenVR() const override { return m_pLinkedPad != nullptr && m_pLinkedPad->IsOpenVR(); }
    const SInputOriginInfo& GetOriginInfo(int32_t slot) const override;
    int32_t GetRank() const override { return 2; }
    bool HasInputPresence() const override { return m_pLinkedPad != nullptr; }

    ZGameControlDeviceWindows* GetLinkedPad() const { return m_pLinkedPad; }
    // Links the controller (not owned; null: none). The device manager does the rest of a relink.
    void SetLinkedPad(ZGameControlDeviceWindows* pad) { m_pLinkedPad = pad; }
    int32_t GetPendingCaptureButton() const { return m_nPendingCapture; }

    // The process-wide pad capture: called once with the captured button (0-13), then cleared.
    static void SetPadCaptureDelegate(const PadCaptureDelegate& capture);
    static const PadCaptureDelegate& GetPadCaptureDelegate();

    // The wired Xbox 360 pad's product GUID, shown without a linked controller.
    static ZGuid DefaultProductGuid() { return MakeProductGuid(0x045E, 0x028E); }

private:
    ZGameControlDeviceWindows* m_pLinkedPad = nullptr;
    float m_afRequested[2] = {};
    int32_t m_nPendingCapture = -1;
};
