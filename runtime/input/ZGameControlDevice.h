#pragma once
// ZGameControlDevice: a game controller (type 2). It adds the stick dead zone its class applied,
// the vibration mixer (ZHapticsBase) behind the device's haptic operations, the vibration-enabled
// flag, and what the user interface and the virtual pads ask of any controller: the product and
// instance GUIDs (the product in the PIDVID form: vendor and product ids), whether it is an
// XInput pad, an Oculus or an OpenVR controller, the VR origins of its actions, its rank in the
// controller list and whether it reports input.
#include <cstdint>

#include "runtime/core/reflection/ZGuid.h"
#include "runtime/input/SInputOriginInfo.h"
#include "runtime/input/ZInputDevice.h"

class ZHapticsBase;

class ZGameControlDevice : public ZInputDevice {
public:
    // Creates the haptics mixer for this device.
    ZGameControlDevice(int32_t buttonCount, int32_t axisCount);
    ~ZGameControlDevice() override;

    // IInputDevice: the haptic operations go to the mixer.
    bool GetVibrationEnabled() const override { return m_bVibrationEnabled; }
    bool PlayHapticEffect(int32_t effect, float delay, float strength, bool important) override;
    void StopHaptics() override;
    void SetHapticsFloor(float left, float right) override;
    void SetMotorSpeeds(float left, float right) override;
    void SetHapticsOutputs(const HapticsMotorSetter& setter, const HapticsMotorGetter& getter,
                           const HapticsFlush& flush) override;
    void ResetHapticsOutputs() override;

    virtual void SetVibrationEnabled(bool enabled) { m_bVibrationEnabled = enabled; }

    // What a platform's controllers tell; the answers here are those of a plain pad.
    virtual bool IsXInput() const { return false; }
    virtual bool IsOculus() const { return false; }
    virtual bool IsOpenVR() const { return false; }
    // The VR origins of action slot 0 to 12; the shared empty record here.
    virtual const SInputOriginInfo& GetOriginInfo(int32_t /*slot*/) const { return SInputOriginInfo::Empty(); }
    // Place in the controller list: VR controllers 0, XInput pads 1, others 2.
    virtual int32_t GetRank() const { return 2; }
    virtual bool HasInputPresence() const { return false; }

    float GetDeadZone() const { return m_fDeadZone; }
    void SetDeadZone(float deadZone) { m_fDeadZone = deadZone; }
    ZHapticsBase* GetHaptics() const { return m_pHaptics; }
    const ZGuid& GetProductGuid() const { return m_ProductGuid; }
    void SetProductGuid(const ZGuid& guid) { m_ProductGuid = guid; }
    const ZGuid& GetInstanceGuid() const { return m_InstanceGuid; }
    void SetInstanceGuid(const ZGuid& guid) { m_InstanceGuid = guid; }

    // Runs the mixer's update; the controller's Poll calls it every frame.
    void UpdateHaptics();

    // The product GUID in the PIDVID form: {product << 16 | vendor, 0, 0, 00 00 'P' 'I' 'D' 'V' 'I' 'D'}.
    static ZGuid MakeProductGuid(uint16_t vendorId, uint16_t productId);
    // Whether the GUID is that PIDVID form of the vendor and product.
    static bool IsProduct(const ZGuid& guid, uint16_t vendorId, uint16_t productId) {
        return guid == MakeProductGuid(vendorId, productId);
    }

protected:
    float m_fDeadZone = 0.0f;
    ZHapticsBase* m_pHaptics = nullptr;
    bool m_bVibrationEnabled = false;
    ZGuid m_ProductGuid;
    ZGuid m_InstanceGuid;
};
