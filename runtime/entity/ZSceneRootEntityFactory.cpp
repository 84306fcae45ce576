#include "runtime/entity/ZSceneRootEntityFactory.h"

#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZSceneEntity.h"

namespace {

// Never destroyed: the resource table may be gone when the process's statics are.
alignas(ZResourcePtr) unsigned char g_aSceneRootTypeStorage[sizeof(ZResourcePtr)];

ZResourcePtr& SceneRootEntityType() {
    static ZResourcePtr* s_pType = new (g_aSceneRootTypeStorage) ZResourcePtr();
    return *s_pType;
}

} // namespace

ZSceneRootEntityFactory::ZSceneRootEntityFactory() {
    const ZTypeInfo* type = GetTypeInfo(TypeOf<ZSceneEntity>());
    if (type == nullptr || !type->IsClass()) return;
    const SCppEntityBlueprint record;
    m_pBlueprint = NewObject<ZCppEntityBlueprintFactory>(ZRuntimeResourceID::Invalid(), type, record);
    if (!m_pBlueprint->IsValid() || !m_pBlueprint->HasConstructor()) {
        DeleteObject(m_pBlueprint);
        m_pBlueprint = nullptr;
    }
}

ZSceneRootEntityFactory::~ZSceneRootEntityFactory() { DeleteObject(m_pBlueprint); }

int32_t ZSceneRootEntityFactory::Release() {
    DeleteObject(this);
    return 0;
}

void* ZSceneRootEntityFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<ZSceneRootEntityFactory>() || type == TypeOf<IEntityFactory>()) return this;
    return nullptr;
}

bool ZSceneRootEntityFactory::IsValid() const { return m_pBlueprint != nullptr; }

IEntityBlueprintFactory* ZSceneRootEntityFactory::GetBlueprintFactory() { return m_pBlueprint; }

void SetSceneRootEntityType(const ZResourcePtr& entityType) { SceneRootEntityType() = entityType; }

const ZResourcePtr& GetSceneRootEntityType() { return SceneRootEntityType(); }
