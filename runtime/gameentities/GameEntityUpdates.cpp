#include "runtime/gameentities/GameEntityUpdates.h"

#include "runtime/entity/ZGameLoopManager.h"

FrameUpdateRegistry* GetGameFrameUpdateRegistry() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    return loop != nullptr ? loop->GetFrameUpdateRegistry() : nullptr;
}

bool RegisterGameFrameUpdate(const FrameUpdateDelegate& delegate, int32_t priority, EUpdateMode mode) {
    FrameUpdateRegistry* registry = GetGameFrameUpdateRegistry();
    return registry != nullptr && RegisterFrameUpdate(registry, delegate, priority, mode);
}

void UnregisterGameFrameUpdate(const FrameUpdateDelegate& delegate, int32_t priority, EUpdateMode mode) {
    if (FrameUpdateRegistry* registry = GetGameFrameUpdateRegistry()) UnregisterFrameUpdate(registry, delegate, priority, mode);
}

void SignalFloatPin(ZEntityImpl& entity, uint32_t pin, float value) {
    const ZVariantRef argument(value);
    entity.SignalOutputPin(pin, &argument);
}
