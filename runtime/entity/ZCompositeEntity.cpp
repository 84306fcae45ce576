#include "runtime/entity/ZCompositeEntity.h"

void* ZCompositeEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZCompositeEntity>(), 0},
                                                         {TypeOf<ZSpatialEntity>(), 0},
                                                         {TypeOf<IEntity>(), 0},
                                                         {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}
