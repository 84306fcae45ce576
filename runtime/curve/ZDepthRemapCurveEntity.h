#pragma once
// ZDepthRemapCurveEntity: a depth remapping curve, "m_Remap", read through IRemapCurveEntity.
#include "runtime/curve/TRemapCurveEntity.h"

class ZDepthRemapCurveEntity final : public TRemapCurveEntity<ZDepthRemapCurveEntity, IRemapCurveEntity> {
public:
    using TRemapCurveEntity::TRemapCurveEntity;
    static TypeID StaticTypeID() { return TypeOf<ZDepthRemapCurveEntity>(); }
};
