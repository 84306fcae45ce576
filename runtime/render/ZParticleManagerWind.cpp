#include "runtime/render/ZParticleManagerWind.h"

namespace {
SParticleWind s_Wind;
} // namespace

void SetParticleManagerWind(int32_t count, float value0, float value1, float value2) {
    s_Wind.m_nCount = count;
    s_Wind.m_afValues[0] = value0;
    s_Wind.m_afValues[1] = value1;
    s_Wind.m_afValues[2] = value2;
}

SParticleWind GetParticleManagerWind() { return s_Wind; }
