#include "runtime/entity/ZAspectEntityTypeInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZAspectEntityFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildEntityType(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    TArray<uint32_t> positions;
    if (!ReadEntityResourcePositions(reader, own, "ASET", positions)) return nullptr;
    if (positions.IsEmpty()) {
        platform::DebugOutputF("ASET resource %s: the body names no blueprint\n", own.ToString().CStr());
        return nullptr;
    }
    const uint32_t aspects = positions.Size() - 1;
    TArray<ZResourcePtr> factories;
    factories.Reserve(aspects, true);
    for (uint32_t i = 0; i < aspects; ++i) {
        ZResourcePtr factory =
            GetInstalledEntityReference(reader, positions[i],
                                        {kCppEntityTypeResource, kExtendedEntityTypeResource, kTemplateEntityTypeResource,
                                         kAspectEntityTypeResource},
                                        own, "ASET", "aspect entity type");
        if (factory.IsNull()) return nullptr;
        factories.PushBack(std::move(factory));
    }
    ZResourcePtr blueprint = GetInstalledEntityReference(reader, positions[aspects], {kAspectEntityBlueprintResource},
                                                         own, "ASET", "aspect blueprint");
    if (blueprint.IsNull()) return nullptr;
    return static_cast<IEntityFactory*>(NewObject<ZAspectEntityFactory>(own, std::move(factories), std::move(blueprint)));
}

} // namespace

bool ZAspectEntityTypeInstaller::Install(SResourcePending& pending) {
    return InstallEntityResource(pending, &BuildEntityType, nullptr, "ASET");
}

void ZAspectEntityTypeInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityFactory*>(object)->Release();
}
