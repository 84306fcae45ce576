#include "runtime/curve/ZMiddleGrayCurveEntity.h"

ZVariantRef ZMiddleGrayCurveEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZMiddleGrayCurveEntity>(), this); }

void* ZMiddleGrayCurveEntity::QueryInterface(TypeID type) {
    return QueryCurveEntityInterface<ZMiddleGrayCurveEntity, IMiddleGrayCurveEntity>(this, type);
}
