#include "runtime/curve/ZFloat3CurvesEntity.h"

ZVariantRef ZFloat3CurvesEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZFloat3CurvesEntity>(), this); }

void* ZFloat3CurvesEntity::QueryInterface(TypeID type) {
    return QueryCurveEntityInterface<ZFloat3CurvesEntity, IFloat3CurvesEntity>(this, type);
}
