#pragma once
// ZAnimPlayerEntityManager: the started anim player entities, updated each frame at priority 84:
// every one while the game plays, and while it does not the ones that play in real time (the
// others are sampled at their unchanged time).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZAnimPlayerEntity;

class ZAnimPlayerEntityManager final : public TProcessComponent<ZAnimPlayerEntityManager> {
public:
    static constexpr int32_t kUpdatePriority = 84;

    // The list reserved for 256 entities; the two frame updates registered with the game loop
    // manager when there is one.
    ZAnimPlayerEntityManager();
    ~ZAnimPlayerEntityManager() override;

    // Appends (an entity is not looked for first).
    void RegisterEntity(ZAnimPlayerEntity* entity);
    // Removes the first occurrence, keeping the order.
    void UnregisterEntity(ZAnimPlayerEntity* entity);
    const TArray<ZAnimPlayerEntity*>& GetEntities() const { return m_aEntities; }

    void UpdatePlaying(const SGameUpdateEvent& event);
    void UpdateNotPlaying(const SGameUpdateEvent& event);

private:
    TArray<ZAnimPlayerEntity*> m_aEntities;
    bool m_bRegistered = false;
};
