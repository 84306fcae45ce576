#pragma once
// ZMiddleGrayCurveEntity: the middle-grey curve of the HDR adaptation, "m_Remap" (the layout of
// ZDepthRemapCurveEntity under another class), read through IMiddleGrayCurveEntity; the render
// post-filter parameters name it in m_HDRAdaptionMiddleGrayCurveEntity.
#include "runtime/curve/TRemapCurveEntity.h"

class ZMiddleGrayCurveEntity final : public TRemapCurveEntity<ZMiddleGrayCurveEntity, IMiddleGrayCurveEntity> {
public:
    using TRemapCurveEntity::TRemapCurveEntity;
    static TypeID StaticTypeID() { return TypeOf<ZMiddleGrayCurveEntity>(); }
};
