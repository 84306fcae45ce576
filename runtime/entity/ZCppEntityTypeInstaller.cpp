#include "runtime/entity/ZCppEntityTypeInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZCppEntityFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildEntityType(void* root, const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    const SCppEntity& record = *static_cast<const SCppEntity*>(root);
    const ZResourcePtr blueprint = GetInstalledEntityReference(reader, record.blueprintIndexInResourceHeader,
                                                               {kCppEntityBlueprintResource}, own, "CPPT", "blueprint");
    if (blueprint.IsNull()) return nullptr;
    return static_cast<IEntityFactory*>(NewObject<ZCppEntityFactory>(own, blueprint, record));
}

} // namespace

bool ZCppEntityTypeInstaller::Install(SResourcePending& pending) {
    return InstallEntityResourceInPlace(pending, TypeOf<SCppEntity>(), &BuildEntityType, nullptr, "CPPT");
}

void ZCppEntityTypeInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityFactory*>(object)->Release();
}
