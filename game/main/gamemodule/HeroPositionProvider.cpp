#include "game/main/gamemodule/HeroPositionProvider.h"

#include <atomic>

#include "game/ai/ZQK5GridManager.h"

namespace {

std::atomic<LocalHeroLookup> g_LocalHeroLookup{nullptr};

} // namespace

LocalHeroLookup SetLocalHeroLookup(LocalHeroLookup lookup) {
    return g_LocalHeroLookup.exchange(lookup, std::memory_order_acq_rel);
}

float4 LocalHeroPosition() {
    const LocalHeroLookup lookup = g_LocalHeroLookup.load(std::memory_order_acquire);
    ZSpatialEntity* hero = lookup != nullptr ? lookup().GetRawPointer() : nullptr;
    if (hero == nullptr) return float4::Zero();
    float4 position = hero->GetWorldPosition();
    position.w = 1.0f;
    return position;
}

void InstallHeroPositionProvider() {
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr)
        manager->SetHeroPositionProvider(HeroPositionProvider(&LocalHeroPosition));
}
