#include "runtime/input/ZGameControlDevice.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/input/ZHapticsBase.h"

ZGameControlDevice::ZGameControlDevice(int32_t buttonCount, int32_t axisCount)
    : ZInputDevice(eInputDevice_GameController, buttonCount, axisCount) {
    void* block = MemAllocAligned(sizeof(ZHapticsBase), alignof(ZHapticsBase) < 16 ? 16 : alignof(ZHapticsBase));
    if (block != nullptr) m_pHaptics = new (block) ZHapticsBase(this);
}

ZGameControlDevice::~ZGameControlDevice() { DeleteObject(m_pHaptics); }

bool ZGameControlDevice::PlayHapticEffect(int32_t effect, float delay, float strength, bool important) {
    return m_pHaptics != nullptr && m_pHaptics->PlayEffect(effect, delay, strength, important);
}

void ZGameControlDevice::StopHaptics() {
    if (m_pHaptics != nullptr) m_pHaptics->Stop();
}

void ZGameControlDevice::SetHapticsFloor(float left, float right) {
    if (m_pHaptics != nullptr) m_pHaptics->SetFloor(left, right);
}

void ZGameControlDevice::SetMotorSpeeds(float left, float right) {
    if (m_pHaptics != nullptr) m_pHaptics->SetMotors(left, right);
}

void ZGameControlDevice::SetHapticsOutputs(const HapticsMotorSetter& setter, const HapticsMotorGetter& getter,
                                           const HapticsFlush& flush) {
    if (m_pHaptics != nullptr) m_pHaptics->SetOutputs(setter, getter, flush);
}

void ZGameControlDevice::ResetHapticsOutputs() {
    if (m_pHaptics != nullptr) m_pHaptics->ResetOutputs();
}

void ZGameControlDevice::UpdateHaptics() {
    if (m_pHaptics != nullptr) m_pHaptics->Update();
}

ZGuid ZGameControlDevice::MakeProductGuid(uint16_t vendorId, uint16_t productId) {
    static constexpr uint8_t kPidVid[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    return ZGuid((uint32_t(productId) << 16) | vendorId, 0, 0, kPidVid);
}
