#pragma once
// ZMiddleGrayCurveEntity: The middle-grey curve of the HDR adaptation, "m_Remap" (the layout of ZDepthRemapCurveEntity,
// another class and interface). It stores its curves, hands their key arrays out
// through IMiddleGrayCurveEntity and raises its change event when a curve is set with notification; it
// evaluates nothing itself (readers use EvaluateCurve on the key arrays).
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

class ZMiddleGrayCurveEntity final : public ZEntityImpl, public IMiddleGrayCurveEntity {
public:
    explicit ZMiddleGrayCurveEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZMiddleGrayCurveEntity and IEntity at the entity; IMiddleGrayCurveEntity at its part.
    void* QueryInterface(TypeID type) override;

    const CurveKeys* GetCurve() override { return &m_Remap.GetKeys(); }
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // After a curve was set with notification: the change event.
    void OnCurveSet() { m_evChanged.Invoke(); }

    static TypeID StaticTypeID() { return TypeOf<ZMiddleGrayCurveEntity>(); }

    ZCurve m_Remap;
    CurveChangedEvent m_evChanged;
};
