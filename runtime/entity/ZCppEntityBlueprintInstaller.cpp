#include "runtime/entity/ZCppEntityBlueprintInstaller.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"

namespace {

void* BuildBlueprint(void* root, const ZResourceReader&, const ZRuntimeResourceID& own, void*) {
    const SCppEntityBlueprint& record = *static_cast<const SCppEntityBlueprint*>(root);
    const ZTypeInfo* type = GetTypeInfo(UnqualifiedType(record.typeName));
    if (type == nullptr || !type->IsClass()) {
        platform::DebugOutputF("CBLU resource %s: the type is not a registered class\n", own.ToString().CStr());
        return nullptr;
    }
    auto* factory = NewObject<ZCppEntityBlueprintFactory>(own, type, record);
    if (!factory->IsValid()) {
        platform::DebugOutputF("CBLU resource %s: %s is not an entity class\n", own.ToString().CStr(), type->m_pName);
        DeleteObject(factory);
        return nullptr;
    }
    return static_cast<IEntityBlueprintFactory*>(factory);
}

} // namespace

bool ZCppEntityBlueprintInstaller::Install(SResourcePending& pending) {
    return InstallEntityResourceInPlace(pending, TypeOf<SCppEntityBlueprint>(), &BuildBlueprint, nullptr, "CBLU");
}

void ZCppEntityBlueprintInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) static_cast<IEntityBlueprintFactory*>(object)->Release();
}
