#include "runtime/entity/ZExtendedCppEntityFactory.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZCppEntityFactory.h"

ZExtendedCppEntityFactory::~ZExtendedCppEntityFactory() {
    m_pBlueprint.Release();
    m_pEntityType.Release();
}

int32_t ZExtendedCppEntityFactory::Release() {
    DeleteObject(this);
    return 0;
}

void* ZExtendedCppEntityFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<IEntityFactory>() || type == TypeOf<ZExtendedCppEntityFactory>()) return this;
    return nullptr;
}

IEntityFactory* ZExtendedCppEntityFactory::GetNativeFactory() const {
    if (m_pEntityType.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<IEntityFactory*>(m_pEntityType.GetRawPointer());
}

IEntityBlueprintFactory* ZExtendedCppEntityFactory::GetBlueprintFactory() {
    if (m_pBlueprint.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<IEntityBlueprintFactory*>(m_pBlueprint.GetRawPointer());
}

void ZExtendedCppEntityFactory::ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                uint8_t* keepStatus) {
    IEntityFactory* native = GetNativeFactory();
    if (native == nullptr) return;
    if (auto* values = static_cast<ZCppEntityFactory*>(native->QueryInterface(TypeOf<ZCppEntityFactory>()))) {
        values->ConfigureEntityBuiltBy(entity, keepStatus, GetBlueprintFactory());
    } else {
        native->ConfigureEntity(entity, externalScenes, keepStatus);
    }
}

void ZExtendedCppEntityFactory::ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                     uint8_t* keepStatus) {
    if (IEntityFactory* native = GetNativeFactory()) native->ConfigureSubEntities(entity, externalScenes, keepStatus);
}
