#include "game/physics/ZGameCollisionManager.h"

#include "game/physics/IGameRayHitTarget.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/physics_physx/IPhysicsManager.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"

namespace {
// Owner chains are short; a damaged chain that loops stops here.
constexpr int kMaxOwnerDepth = 64;
} // namespace

ZGameCollisionManager::ZGameCollisionManager() {
    if (g_pCollisionManager != nullptr) g_pCollisionManager->SetEntityResolver(CollisionEntityResolver(&ZGameCollisionManager::ResolveEntity));
}

ZGameCollisionManager::~ZGameCollisionManager() {
    if (g_pCollisionManager != nullptr) g_pCollisionManager->SetEntityResolver(CollisionEntityResolver());
}

SResolvedEntity ZGameCollisionManager::ResolveEntity(const ZEntityRef& hitEntity) {
    SResolvedEntity resolved;
    resolved.m_Entity = hitEntity;
    ZEntityRef entity = hitEntity;
    for (int depth = 0; depth < kMaxOwnerDepth && !entity.IsEmpty(); ++depth) {
        if (auto* target = entity.QueryInterface<IGameRayHitTarget>()) {
            resolved.m_Entity = entity;
            resolved.m_pFlags = target->GetRayHitFlags();
            return resolved;
        }
        const int64_t owner = entity.GetEntityType()->m_nOwnerOffset;
        if (owner == 0) break;
        entity = entity.Offset(owner);
    }
    return resolved;
}
