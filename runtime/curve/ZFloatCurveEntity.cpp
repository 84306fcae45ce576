#include "runtime/curve/ZFloatCurveEntity.h"

ZVariantRef ZFloatCurveEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZFloatCurveEntity>(), this); }

void* ZFloatCurveEntity::QueryInterface(TypeID type) {
    return QueryCurveEntityInterface<ZFloatCurveEntity, IFloatCurveEntity>(this, type);
}
