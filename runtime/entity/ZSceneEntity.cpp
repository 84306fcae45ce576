#include "runtime/entity/ZSceneEntity.h"

ZVariantRef ZSceneEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZSceneEntity>(), this); }

void* ZSceneEntity::QueryInterface(TypeID type) {
    const intptr_t scene =
        reinterpret_cast<intptr_t>(static_cast<ISceneEntity*>(this)) - reinterpret_cast<intptr_t>(this);
    const SInterfaceTableEntry interfaces[] = {{TypeOf<ZSceneEntity>(), 0},
                                               {TypeOf<ZSpatialEntity>(), 0},
                                               {TypeOf<IEntity>(), 0},
                                               {TypeOf<ISceneEntity>(), scene},
                                               {nullptr, 0}};
    return QueryInterfaceTable(this, interfaces, type);
}
