#include "game/utilities/GraphicsAdapterInfo.h"

#include <cstring>

float SnapMonitorAspectRatio(int32_t physicalWidth, int32_t physicalHeight) {
    if (physicalHeight == 0) return 0.0f;
    const float ratio = static_cast<float>(physicalWidth) / static_cast<float>(physicalHeight);
    if (ratio >= 1.23f && ratio <= 1.27f) return 1.25f;
    if (ratio >= 1.31f && ratio <= 1.35f) return 1.333333f;
    if (ratio >= 1.58f && ratio <= 1.62f) return 1.6f;
    if (ratio >= 1.76f && ratio <= 1.8f) return 1.78f;
    return ratio;
}

SMonitorInfo MakeMonitorInfo(uint64_t monitor, int32_t physicalWidth, int32_t physicalHeight, int32_t horizontalResolution,
                             int32_t verticalResolution, int32_t refreshRate) {
    return SMonitorInfo{monitor,
                        physicalWidth,
                        physicalHeight,
                        horizontalResolution,
                        verticalResolution,
                        refreshRate,
                        SnapMonitorAspectRatio(physicalWidth, physicalHeight)};
}

int32_t ResolveAdapterIndex(const SGraphicsAdapterList& adapters, uint32_t stored) {
    const uint32_t count = adapters.m_aAdapters.Size();
    for (uint32_t i = 0; i < count; ++i) {
        const SAdapterDescription& adapter = adapters.m_aAdapters[i];
        if ((adapter.m_nVendorId != 0 || adapter.m_nDeviceId != 0) && adapter.GetVendorDeviceWord() == stored) {
            return static_cast<int32_t>(i);
        }
    }
    return stored < count ? static_cast<int32_t>(stored) : 0;
}

SGraphicsHardwareSurvey::SGraphicsHardwareSurvey() {
    memset(this, 0, sizeof(*this));
    m_fProcessorSpeedMHz = -1.0f;
    strcpy(m_szDriverVersion, "unknown");
}
