#include "runtime/entity/ZTemplateBlueprintInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

// The installed blueprint factories of the sub-entities and the external scenes; false (with a
// message) when one is missing or not installed.
bool FindReferencedBlueprints(const STemplateEntityBlueprint& record, const ZResourceReader& reader,
                              const ZRuntimeResourceID& own, TArray<IEntityBlueprintFactory*>& subBlueprints,
                              TArray<ZTemplateEntityBlueprintFactory::SExternalScene>& scenes) {
    subBlueprints.Reserve(record.subEntities.Size(), true);
    for (const STemplateBlueprintSubEntity& sub : record.subEntities) {
        const ZResourcePtr blueprint =
            GetInstalledEntityReference(reader, sub.entityTypeResourceIndex,
                                        {kCppEntityBlueprintResource, kExtendedEntityBlueprintResource,
                                         kAspectEntityBlueprintResource, kTemplateEntityBlueprintResource},
                                        own, "TBLU", "sub-entity blueprint");
        if (blueprint.IsNull()) return false;
        subBlueprints.PushBack(static_cast<IEntityBlueprintFactory*>(blueprint.GetRawPointer()));
    }
    scenes.Reserve(record.externalSceneTypeIndicesInResourceHeader.Size(), true);
    for (const int32_t position : record.externalSceneTypeIndicesInResourceHeader) {
        const ZResourcePtr scene =
            GetInstalledEntityReference(reader, position, {kTemplateEntityTypeResource}, own, "TBLU", "external scene");
        if (scene.IsNull()) return false;
        IEntityBlueprintFactory* blueprint = static_cast<IEntityFactory*>(scene.GetRawPointer())->GetBlueprintFactory();
        if (blueprint == nullptr) {
            platform::DebugOutputF("TBLU resource %s: the external scene %s has no installed blueprint\n",
                                   own.ToString().CStr(), scene.GetRuntimeResourceID().ToString().CStr());
            return false;
        }
        scenes.PushBack({scene.GetRuntimeResourceID(), blueprint});
    }
    return true;
}

void* BuildBlueprint(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    TArray<ZResourcePtr> pointers;
    auto* record = static_cast<STemplateEntityBlueprint*>(
        ReadEntityResourceRecordBlock(reader, TypeOf<STemplateEntityBlueprint>(), own, "TBLU", &pointers));
    if (record == nullptr) return nullptr;
    const uint32_t n = record->subEntities.Size();
    TArray<IEntityBlueprintFactory*> subBlueprints;
    TArray<ZTemplateEntityBlueprintFactory::SExternalScene> scenes;
    bool ok = FindReferencedBlueprints(*record, reader, own, subBlueprints, scenes);
    if (ok && n != 0 && (record->rootEntityIndex < 0 || uint32_t(record->rootEntityIndex) >= n)) {
        platform::DebugOutputF("TBLU resource %s: the root index %d names none of its %u sub-entities\n",
                               own.ToString().CStr(), record->rootEntityIndex, n);
        ok = false;
    }
    if (!ok) {
        MemFree(record);
        return nullptr;
    }
    return static_cast<IEntityBlueprintFactory*>(
        NewObject<ZTemplateEntityBlueprintFactory>(own, record, std::move(pointers), subBlueprints, scenes));
}

} // namespace

bool ZTemplateBlueprintInstaller::Install(SResourcePending& pending) {
    return InstallEntityResource(pending, &BuildBlueprint, nullptr, "TBLU");
}

void ZTemplateBlueprintInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityBlueprintFactory*>(object)->Release();
}
