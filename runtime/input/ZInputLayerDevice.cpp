#include "runtime/input/ZInputLayerDevice.h"

bool ZInputLayerDevice::Open() {
    if (m_nHandle < 0) m_nHandle = platform::GetInputBackEnd()->OpenDevice(m_Instance);
    return m_nHandle >= 0;
}

bool ZInputLayerDevice::Close() {
    if (m_nHandle < 0) return false;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    layer->UnacquireDevice(m_nHandle);
    layer->CloseDevice(m_nHandle);
    m_nHandle = -1;
    m_bAcquired = false;
    return true;
}

bool ZInputLayerDevice::AcquireWithRetries(int32_t retries) {
    if (m_nHandle < 0) return false;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    m_bAcquired = false;
    for (int32_t attempt = 0; attempt <= retries && !m_bAcquired; ++attempt) m_bAcquired = layer->AcquireDevice(m_nHandle);
    return m_bAcquired;
}

bool ZInputLayerDevice::Unacquire() {
    if (m_nHandle < 0) return false;
    platform::GetInputBackEnd()->UnacquireDevice(m_nHandle);
    m_bAcquired = false;
    return true;
}
