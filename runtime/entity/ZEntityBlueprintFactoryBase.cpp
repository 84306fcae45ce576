#include "runtime/entity/ZEntityBlueprintFactoryBase.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityActivationHooks.h"

int32_t ZEntityBlueprintFactoryBase::Release() {
    DeleteObject(this);
    return 0;
}

void* ZEntityBlueprintFactoryBase::QueryInterface(TypeID type) {
    if (type == TypeOf<IEntityBlueprintFactory>() || type == TypeOf<ZEntityBlueprintFactoryBase>()) return this;
    return nullptr;
}

void ZEntityBlueprintFactoryBase::GetMemoryRequirements(uint32_t& size, uint32_t& alignment, int64_t& referenceOffset) {
    size = m_nEntitySize;
    alignment = m_nEntityAlignment;
    referenceOffset = m_nReferenceOffset;
}

// ---- activation hooks ---------------------------------------------------------------------------

namespace {

EntityActivationHook g_pRegisterForActivation = nullptr;
EntityActivationHook g_pUnregisterFromActivation = nullptr;

} // namespace

void SetEntityActivationHooks(EntityActivationHook registerEntity, EntityActivationHook unregisterEntity) {
    g_pRegisterForActivation = registerEntity;
    g_pUnregisterFromActivation = unregisterEntity;
}

void RegisterEntityForActivation(IEntity* entity, int32_t priority) {
    if (g_pRegisterForActivation != nullptr) g_pRegisterForActivation(entity, priority);
}

void UnregisterEntityFromActivation(IEntity* entity, int32_t priority) {
    if (g_pUnregisterFromActivation != nullptr) g_pUnregisterFromActivation(entity, priority);
}
