#include "runtime/entity/ZTemplateInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZTemplateEntityFactory.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

bool FindReferencedFactories(const STemplateEntityFactory& record, const ZResourceReader& reader,
                             const ZRuntimeResourceID& own, ZResourcePtr& blueprint, TArray<IEntityFactory*>& factories,
                             TArray<ZTemplateEntityFactory::SExternalScene>& scenes) {
    blueprint = GetInstalledEntityReference(reader, record.blueprintIndexInResourceHeader,
                                            {kTemplateEntityBlueprintResource}, own, "TEMP", "blueprint");
    if (blueprint.IsNull()) return false;
    const int32_t blueprintCount = static_cast<IEntityBlueprintFactory*>(blueprint.GetRawPointer())->GetSubEntityCount();
    if (blueprintCount != int32_t(record.subEntities.Size())) {
        platform::DebugOutputF("TEMP resource %s: %u sub-entities, and its blueprint has %d\n", own.ToString().CStr(),
                               record.subEntities.Size(), blueprintCount);
        return false;
    }
    factories.Reserve(record.subEntities.Size(), true);
    for (const STemplateFactorySubEntity& sub : record.subEntities) {
        const ZResourcePtr factory =
            GetInstalledEntityReference(reader, sub.entityTypeResourceIndex,
                                        {kCppEntityTypeResource, kExtendedEntityTypeResource, kAspectEntityTypeResource,
                                         kTemplateEntityTypeResource},
                                        own, "TEMP", "sub-entity type");
        if (factory.IsNull()) return false;
        factories.PushBack(static_cast<IEntityFactory*>(factory.GetRawPointer()));
    }
    scenes.Reserve(record.externalSceneTypeIndicesInResourceHeader.Size(), true);
    for (const int32_t position : record.externalSceneTypeIndicesInResourceHeader) {
        const ZResourcePtr scene =
            GetInstalledEntityReference(reader, position, {kTemplateEntityTypeResource}, own, "TEMP", "external scene");
        if (scene.IsNull()) return false;
        IEntityBlueprintFactory* sceneBlueprint = static_cast<IEntityFactory*>(scene.GetRawPointer())->GetBlueprintFactory();
        if (sceneBlueprint == nullptr) {
            platform::DebugOutputF("TEMP resource %s: the external scene %s has no installed blueprint\n",
                                   own.ToString().CStr(), scene.GetRuntimeResourceID().ToString().CStr());
            return false;
        }
        scenes.PushBack({scene.GetRuntimeResourceID(), sceneBlueprint});
    }
    return true;
}

void* BuildEntityType(const ZResourceReader& reader, const ZRuntimeResourceID& own, void*) {
    TArray<ZResourcePtr> pointers;
    auto* record = static_cast<STemplateEntityFactory*>(
        ReadEntityResourceRecordBlock(reader, TypeOf<STemplateEntityFactory>(), own, "TEMP", &pointers));
    if (record == nullptr) return nullptr;
    ZResourcePtr blueprint;
    TArray<IEntityFactory*> factories;
    TArray<ZTemplateEntityFactory::SExternalScene> scenes;
    if (!FindReferencedFactories(*record, reader, own, blueprint, factories, scenes)) {
        MemFree(record);
        return nullptr;
    }
    return static_cast<IEntityFactory*>(
        NewObject<ZTemplateEntityFactory>(own, record, std::move(pointers), blueprint, factories, scenes, reader));
}

} // namespace

bool ZTemplateInstaller::Install(SResourcePending& pending) {
    return InstallEntityResource(pending, &BuildEntityType, nullptr, "TEMP");
}

void ZTemplateInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityFactory*>(object)->Release();
}
