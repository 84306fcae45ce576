#pragma once
// ZActorInstanceEntityManager: the started actor instance entities and their fading. Its frame
// update (priority 97, while the game plays) moves every entity's fade weight towards 1 while it
// fades in and towards 0 while it fades out, a full fade taking 2 s of game time.
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZActorInstanceEntity;

class ZActorInstanceEntityManager final : public TProcessComponent<ZActorInstanceEntityManager> {
public:
    static constexpr int32_t kUpdatePriority = 97;

    // Registers the frame update with the game loop manager when there is one.
    ZActorInstanceEntityManager();
    ~ZActorInstanceEntityManager() override;

    void Add(ZActorInstanceEntity* entity);
    void Remove(ZActorInstanceEntity* entity);
    const TArray<ZActorInstanceEntity*>& GetEntities() const { return m_aEntities; }

    void FrameUpdate(const SGameUpdateEvent& event);

private:
    TArray<ZActorInstanceEntity*> m_aEntities;
    bool m_bRegistered = false;
};
