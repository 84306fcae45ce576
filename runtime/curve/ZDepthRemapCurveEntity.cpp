#include "runtime/curve/ZDepthRemapCurveEntity.h"

ZVariantRef ZDepthRemapCurveEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZDepthRemapCurveEntity>(), this); }

void* ZDepthRemapCurveEntity::QueryInterface(TypeID type) {
    return QueryCurveEntityInterface<ZDepthRemapCurveEntity, IRemapCurveEntity>(this, type);
}
