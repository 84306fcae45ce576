#include "runtime/entity/ZEntityResourceInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZEntitySingletonManager.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildInstance(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    const ZResourcePtr factory =
        GetInstalledEntityReference(reader, 0,
                                    {kCppEntityTypeResource, kExtendedEntityTypeResource, kAspectEntityTypeResource,
                                     kTemplateEntityTypeResource},
                                    own, "ERES", "entity type");
    if (factory.IsNull()) return nullptr;
    const ZEntityRef entity = BuildSceneServiceEntity(static_cast<IEntityFactory*>(factory.GetRawPointer()));
    if (entity.IsEmpty()) {
        platform::DebugOutputF("ERES resource %s: its entity could not be built\n", own.ToString().CStr());
        return nullptr;
    }
    return NewObject<SEntityResourceInstance>(SEntityResourceInstance{entity, factory});
}

} // namespace

bool ZEntityResourceInstaller::Install(SResourcePending& pending) {
    // Entities are made on the main thread only.
    if (!IsResourceMainThread()) return false;
    return InstallEntityResource(pending, &BuildInstance, nullptr, "ERES");
}

void ZEntityResourceInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    auto* instance = static_cast<SEntityResourceInstance*>(object);
    if (instance == nullptr) return;
    DeleteSceneServiceEntity(instance->m_Entity);
    instance->m_pFactoryResource.Release();
    DeleteObject(instance);
}
