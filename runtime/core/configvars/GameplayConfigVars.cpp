#include "runtime/core/configvars/GameplayConfigVars.h"

#include <atomic>

namespace {
std::atomic<ShowCollisionDataHandler> s_pShowCollisionDataHandler{nullptr};
} // namespace

ShowCollisionDataHandler SetShowCollisionDataHandler(ShowCollisionDataHandler handler) {
    return s_pShowCollisionDataHandler.exchange(handler, std::memory_order_acq_rel);
}

void ZShowCollisionDataConfigInt::Execute(int32_t argc, const char* const* argv) {
    ZConfigInt::Execute(argc, argv);
    const int32_t value = m_nValue;
    if (ShowCollisionDataHandler handler = s_pShowCollisionDataHandler.load(std::memory_order_acquire)) {
        handler(value == 3 || value == 4, value == 4, value);
    }
}

// Gameplay, physics, sound and resources.
ZConfigInt g_TossNumSamples("TossNumSamples", 32);
ZConfigInt g_AI_InstinctForceEnable("AI_InstinctForceEnable", 0);
ZShowCollisionDataConfigInt g_physics_ShowCollisionData("physics_ShowCollisionData", 0);
ZConfigInt g_physics_CollisionEventsProfile("physics_CollisionEventsProfile", 0);
ZConfigFloat g_Cloth_ProximityScale("Cloth_ProximityScale", 1.0f);
ZConfigFloat g_Cloth_SimScale("Cloth_SimScale", 1.0f);
ZConfigInt g_sound_SimulationQualityOverride("sound_SimulationQualityOverride", 0);
ZConfigInt g_resource_printContainer("resource_printContainer", 0);
ZConfigInt g_resource_printStatus("resource_printStatus", 0);
