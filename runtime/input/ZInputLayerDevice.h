#pragma once
// ZInputLayerDevice: what the keyboard, the mouse and the generic pad share in reading a device of
// the input layer by its instance: the layer's handle (the device exists while it has one), the
// acquired flag, and the open, close and acquire steps. A device owns one.
#include <cstdint>

#include "platform/input/InputBackEnd.h"

class ZInputLayerDevice {
public:
    explicit ZInputLayerDevice(const platform::SInputGuid& instance) : m_Instance(instance) {}
    // Closes the device.
    ~ZInputLayerDevice() { Close(); }
    ZInputLayerDevice(const ZInputLayerDevice&) = delete;
    ZInputLayerDevice& operator=(const ZInputLayerDevice&) = delete;

    // Opens the instance (kept when open already); false when the layer has no such device.
    bool Open();
    // Unacquires and closes the device; false when there is none.
    bool Close();
    // Tries to acquire up to retries + 1 times; the acquired flag says how it went. False
    // without a device.
    bool AcquireWithRetries(int32_t retries);
    // False without a device.
    bool Unacquire();
    // A read failed: the next poll acquires again.
    void MarkLost() { m_bAcquired = false; }

    bool Exists() const { return m_nHandle >= 0; }
    bool IsAcquired() const { return m_bAcquired; }
    int32_t GetHandle() const { return m_nHandle; }
    const platform::SInputGuid& GetInstance() const { return m_Instance; }

private:
    platform::SInputGuid m_Instance;
    int32_t m_nHandle = -1;
    bool m_bAcquired = false;
};
