#include "runtime/entity/ZVRManager.h"

#include "application/services/ApplicationOptions.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/resource/ZResourceManager.h"

ZVRManager::ZVRManager()
    : m_bUseVR(GetApplicationOptionBool("UseVR"_zs, true) && !GetApplicationOptionBool("START_BENCHMARK"_zs, false)) {}

bool ZVRManager::IsVRActive() const {
    if (!m_bUseVR || g_bNonGameApplication) return false;
    if (m_nVRMode == VR_MODE_ON) return true;
    if (m_nVRMode == VR_MODE_PLAYER_CHOICE) return m_nPlayerChoice == kPlayerChoosesVR && m_bDeviceReady;
    return false;
}

bool ZVRManager::IsVREnabled() const {
    if (!m_bUseVR || g_bNonGameApplication) return false;
    if (m_nVRMode == VR_MODE_PLAYER_CHOICE) return m_nPlayerChoice == kPlayerChoosesVR;
    return m_nVRMode != VR_MODE_OFF;
}

void ZVRManager::SetVRMode(int32_t mode) {
    const int32_t next = !m_bUseVR ? int32_t(VR_MODE_OFF) : g_bNonGameApplication ? int32_t(VR_MODE_PLAYER_CHOICE) : mode;
    if (next != m_nVRMode) {
        m_nVRMode = next;
        m_evModeChanged.Invoke(next);
    }
    UpdateVRState();
}

void ZVRManager::UpdateVRState() {
    const bool enabled = IsVREnabled();
    const uint32_t mask = enabled ? (g_nActivePlatformMask | kVRPlatformMaskBit) : (g_nActivePlatformMask & ~kVRPlatformMaskBit);
    if (mask != g_nActivePlatformMask) {
        g_nActivePlatformMask = mask;
        if (ZEntityManager* entities = ZEntityManager::GetInstance()) entities->m_evPlatformMaskChanged.Invoke(mask);
    }
    if (ZResourceManager* resources = GetResourceManager()) {
        if (enabled) {
            resources->SetInstallBudget(kVRInstallBudget);
        } else {
            resources->ResetInstallBudget();
        }
    }
}
