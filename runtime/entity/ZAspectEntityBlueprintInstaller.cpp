#include "runtime/entity/ZAspectEntityBlueprintInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZAspectEntityBlueprintFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildBlueprint(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    TArray<uint32_t> positions;
    if (!ReadEntityResourcePositions(reader, own, "ASEB", positions)) return nullptr;
    TArray<IEntityBlueprintFactory*> aspects;
    aspects.Reserve(positions.Size(), true);
    for (const uint32_t position : positions) {
        const ZResourcePtr aspect =
            GetInstalledEntityReference(reader, position,
                                        {kCppEntityBlueprintResource, kExtendedEntityBlueprintResource,
                                         kTemplateEntityBlueprintResource, kAspectEntityBlueprintResource},
                                        own, "ASEB", "aspect blueprint");
        if (aspect.IsNull()) return nullptr;
        // The installed object stays while the install dependency holds its resource.
        aspects.PushBack(static_cast<IEntityBlueprintFactory*>(aspect.GetRawPointer()));
    }
    return static_cast<IEntityBlueprintFactory*>(NewObject<ZAspectEntityBlueprintFactory>(own, aspects));
}

} // namespace

bool ZAspectEntityBlueprintInstaller::Install(SResourcePending& pending) {
    return InstallEntityResource(pending, &BuildBlueprint, nullptr, "ASEB");
}

void ZAspectEntityBlueprintInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityBlueprintFactory*>(object)->Release();
}
