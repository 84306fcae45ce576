#include "runtime/input/SInputOriginInfo.h"

#include <cstring>

namespace {

template <size_t N>
bool SameText(const char (&a)[N], const char (&b)[N]) {
    return std::strncmp(a, b, N) == 0;
}

bool SameBinding(const SInputBindingRecord& a, const SInputBindingRecord& b) {
    return SameText(a.m_szDevicePath, b.m_szDevicePath) && SameText(a.m_szInputPath, b.m_szInputPath) &&
           SameText(a.m_szMode, b.m_szMode) && SameText(a.m_szSlot, b.m_szSlot) &&
           SameText(a.m_szInputSourceType, b.m_szInputSourceType);
}

bool SameOrigin(const SInputOriginRecord& a, const SInputOriginRecord& b) {
    return SameText(a.m_szManufacturer, b.m_szManufacturer) && SameText(a.m_szTrackingSystem, b.m_szTrackingSystem) &&
           SameText(a.m_szModelNumber, b.m_szModelNumber) && SameText(a.m_szSerialNumber, b.m_szSerialNumber) &&
           SameText(a.m_szRenderModel, b.m_szRenderModel);
}

} // namespace

bool SInputOriginInfo::operator==(const SInputOriginInfo& other) const {
    if (m_nBindingCount != other.m_nBindingCount || m_nOriginCount != other.m_nOriginCount) return false;
    for (int32_t i = 0; i < GetBindingCount(); ++i) {
        if (!SameBinding(m_aBindings[i], other.m_aBindings[i])) return false;
    }
    for (int32_t i = 0; i < GetOriginCount(); ++i) {
        if (!SameOrigin(m_aOrigins[i], other.m_aOrigins[i])) return false;
    }
    return true;
}

void SInputOriginInfo::Clear() { std::memset(this, 0, sizeof *this); }

const SInputOriginInfo& SInputOriginInfo::Empty() {
    static const SInputOriginInfo s_empty = {};
    return s_empty;
}
