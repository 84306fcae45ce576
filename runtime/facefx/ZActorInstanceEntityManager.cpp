#include "runtime/facefx/ZActorInstanceEntityManager.h"

#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/facefx/ZActorInstanceEntity.h"

ZActorInstanceEntityManager::ZActorInstanceEntityManager() {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        m_bRegistered = RegisterFrameUpdate(loop->GetFrameUpdateRegistry(),
                                            FrameUpdateDelegate(this, &ZActorInstanceEntityManager::FrameUpdate), kUpdatePriority,
                                            eUpdateMode_WhilePlaying);
    }
}

ZActorInstanceEntityManager::~ZActorInstanceEntityManager() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bRegistered && loop != nullptr) {
        UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZActorInstanceEntityManager::FrameUpdate),
                              kUpdatePriority, eUpdateMode_WhilePlaying);
    }
}

void ZActorInstanceEntityManager::Add(ZActorInstanceEntity* entity) {
    if (entity != nullptr && !m_aEntities.Contains(entity)) m_aEntities.PushBack(entity);
}

void ZActorInstanceEntityManager::Remove(ZActorInstanceEntity* entity) {
    m_aEntities.Remove(entity);
}

void ZActorInstanceEntityManager::FrameUpdate(const SGameUpdateEvent& event) {
    // 2^-21 of a second per tick: a whole fade takes two seconds.
    const float step = float(double(event.m_nGameTimeDelta) * (1.0 / double(1 << 21)));
    for (ZActorInstanceEntity* entity : m_aEntities) {
        if (entity->GetInstance() == nullptr) continue;
        float w = entity->GetFadeWeight() + (entity->IsFadingIn() ? step : -step);
        w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
        entity->SetFadeWeight(w);
    }
}
