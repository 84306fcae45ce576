#include "runtime/entity/ZExtendedCppEntityBlueprintInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZExtendedCppEntityBlueprintFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

void* BuildBlueprint(void* root, const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    const ZResourcePtr base =
        GetInstalledEntityReference(reader, 0, {kCppEntityBlueprintResource}, own, "ECPB", "base blueprint");
    if (base.IsNull()) return nullptr;
    auto* native = static_cast<ZCppEntityBlueprintFactory*>(
        static_cast<IEntityBlueprintFactory*>(base.GetRawPointer())->QueryInterface(TypeOf<ZCppEntityBlueprintFactory>()));
    if (native == nullptr) return nullptr;
    auto* factory =
        NewObject<ZExtendedCppEntityBlueprintFactory>(*native, *static_cast<const SExtendedCppEntityBlueprint*>(root));
    if (!factory->IsValid()) {
        DeleteObject(factory);
        return nullptr;
    }
    return static_cast<IEntityBlueprintFactory*>(factory);
}

} // namespace

bool ZExtendedCppEntityBlueprintInstaller::Install(SResourcePending& pending) {
    return InstallEntityResourceInPlace(pending, TypeOf<SExtendedCppEntityBlueprint>(), &BuildBlueprint, nullptr, "ECPB");
}

void ZExtendedCppEntityBlueprintInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityBlueprintFactory*>(object)->Release();
}
