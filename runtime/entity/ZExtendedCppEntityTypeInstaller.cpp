#include "runtime/entity/ZExtendedCppEntityTypeInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZExtendedCppEntityFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildEntityType(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    const ZResourcePtr entityType =
        GetInstalledEntityReference(reader, 0, {kCppEntityTypeResource}, own, "ECPT", "native entity type");
    const ZResourcePtr blueprint =
        GetInstalledEntityReference(reader, 1, {kExtendedEntityBlueprintResource}, own, "ECPT", "extended blueprint");
    if (entityType.IsNull() || blueprint.IsNull()) return nullptr;
    return static_cast<IEntityFactory*>(NewObject<ZExtendedCppEntityFactory>(entityType, blueprint));
}

} // namespace

bool ZExtendedCppEntityTypeInstaller::Install(SResourcePending& pending) {
    return InstallEntityResource(pending, &BuildEntityType, nullptr, "ECPT");
}

void ZExtendedCppEntityTypeInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityFactory*>(object)->Release();
}
