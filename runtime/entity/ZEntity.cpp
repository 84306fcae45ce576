#include "runtime/entity/ZEntity.h"

void* ZEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {
        {TypeOf<ZEntity>(), 0}, {TypeOf<ZEntityImpl>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}
