#include "runtime/morpheme/ZAnimPlayerEntityManager.h"

#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/morpheme/ZAnimPlayerEntity.h"

ZAnimPlayerEntityManager::ZAnimPlayerEntityManager() {
    m_aEntities.Reserve(256);
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        FrameUpdateRegistry* registry = loop->GetFrameUpdateRegistry();
        RegisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZAnimPlayerEntityManager::UpdatePlaying), kUpdatePriority,
                            eUpdateMode_WhilePlaying);
        RegisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZAnimPlayerEntityManager::UpdateNotPlaying), kUpdatePriority,
                            eUpdateMode_WhileNotPlaying);
        m_bRegistered = true;
    }
}

ZAnimPlayerEntityManager::~ZAnimPlayerEntityManager() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_bRegistered && loop != nullptr) {
        FrameUpdateRegistry* registry = loop->GetFrameUpdateRegistry();
        UnregisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZAnimPlayerEntityManager::UpdatePlaying), kUpdatePriority,
                              eUpdateMode_WhilePlaying);
        UnregisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZAnimPlayerEntityManager::UpdateNotPlaying), kUpdatePriority,
                              eUpdateMode_WhileNotPlaying);
    }
}

void ZAnimPlayerEntityManager::RegisterEntity(ZAnimPlayerEntity* entity) { m_aEntities.PushBack(entity); }

void ZAnimPlayerEntityManager::UnregisterEntity(ZAnimPlayerEntity* entity) { m_aEntities.Remove(entity); }

void ZAnimPlayerEntityManager::UpdatePlaying(const SGameUpdateEvent& event) {
    for (uint32_t i = 0; i < m_aEntities.Size(); ++i) m_aEntities[i]->Update(event);
}

void ZAnimPlayerEntityManager::UpdateNotPlaying(const SGameUpdateEvent& event) {
    for (uint32_t i = 0; i < m_aEntities.Size(); ++i) {
        ZAnimPlayerEntity* entity = m_aEntities[i];
        if (entity->m_bPlayInRealTimeAndDuringPause) {
            entity->Update(event);
        } else {
            entity->UpdateNotPlaying(event);
        }
    }
}
