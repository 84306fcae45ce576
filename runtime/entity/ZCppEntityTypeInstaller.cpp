#include "runtime/entity/ZCppEntityTypeInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZCppEntityBlueprintInstaller.h"
#include "runtime/entity/ZCppEntityFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildEntityType(void* root, const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    const SCppEntity& record = *static_cast<const SCppEntity*>(root);
    const int32_t position = record.blueprintIndexInResourceHeader;
    if (position < 0 || uint32_t(position) >= reader.GetNumReferences()) {
        platform::DebugOutputF("CPPT resource %s: blueprint position %d names no reference of the resource\n",
                               own.ToString().CStr(), position);
        return nullptr;
    }
    const ZResourcePtr blueprint = reader.GetReference(uint32_t(position));
    if (blueprint.IsNull() || blueprint.GetState() != RESOURCE_STATE_VALID ||
        blueprint.GetResourceType() != ZCppEntityBlueprintInstaller::kResourceType) {
        platform::DebugOutputF("CPPT resource %s: its blueprint is not an installed CBLU resource\n",
                               own.ToString().CStr());
        return nullptr;
    }
    return static_cast<IEntityFactory*>(NewObject<ZCppEntityFactory>(own, blueprint, record));
}

} // namespace

bool ZCppEntityTypeInstaller::Install(SResourcePending& pending) {
    return InstallEntityResourceInPlace(pending, TypeOf<SCppEntity>(), &BuildEntityType, nullptr, "CPPT");
}

void ZCppEntityTypeInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityFactory*>(object)->Release();
}
