#pragma once
// ZGameCollisionManager: the game's side of the collision manager. While it exists, the collision
// manager resolves every hit entity to the game entity that owns it (the hit entity itself or the
// nearest of its owners that is an IGameRayHitTarget), whose flag byte the ray queries test.
#include "runtime/physics_physx/ZRayQuery.h"

class ZGameCollisionManager {
public:
    // Installs the resolver in the collision manager (when one exists).
    ZGameCollisionManager();
    // Removes it again.
    ~ZGameCollisionManager();
    ZGameCollisionManager(const ZGameCollisionManager&) = delete;
    ZGameCollisionManager& operator=(const ZGameCollisionManager&) = delete;

    // The resolver: the first of the hit entity and its chain of owners that is an
    // IGameRayHitTarget, with its flag byte; the hit entity itself without flags when none is.
    static SResolvedEntity ResolveEntity(const ZEntityRef& hitEntity);
};
