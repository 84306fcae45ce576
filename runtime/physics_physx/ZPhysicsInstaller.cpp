#include "runtime/physics_physx/ZPhysicsInstaller.h"

#include <atomic>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"

namespace {
std::atomic<PhysicsBoneIdResolver> s_pBoneIdResolver{nullptr};
} // namespace

ZPhysicsInstaller::ZPhysicsInstaller() { Register(kPhysicsResourceType); }

PhysicsBoneIdResolver ZPhysicsInstaller::SetBoneIdResolver(PhysicsBoneIdResolver resolver) {
    return s_pBoneIdResolver.exchange(resolver, std::memory_order_acq_rel);
}

PhysicsBoneIdResolver ZPhysicsInstaller::GetBoneIdResolver() { return s_pBoneIdResolver.load(std::memory_order_acquire); }

bool ZPhysicsInstaller::Install(SResourcePending& pending) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    if (table == nullptr || !table->IsValidIndex(index)) return true;
    // One reference on the entry while it is worked on.
    const ZResourcePtr hold = pending.m_pResource;
    SPhysicsResourceReadContext context;
    context.m_pPhysics = g_pPhysicsManager != nullptr ? g_pPhysicsManager->GetPhysics() : nullptr;
    context.m_pCollisionManager = g_pCollisionManager;
    context.m_pBoneIdResolver = GetBoneIdResolver();
    const ZResourceReader* reader = pending.m_pReader;
    ZPhysicsResourceData* data = nullptr;
    if (reader != nullptr && reader->GetData() != nullptr) data = ReadPhysicsResourceData(reader->GetData(), reader->GetDataSize(), context);
    table->SetInstalledObject(index, data);
    table->SetState(index, data != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

void ZPhysicsInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<ZPhysicsResourceData*>(object));
}
