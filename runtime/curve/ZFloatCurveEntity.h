#pragma once
// ZFloatCurveEntity: a single float curve, "m_Value". It stores its curve, hands its key array out
// through IFloatCurveEntity and raises its change event when the curve is set with notification;
// it evaluates nothing itself (readers use EvaluateCurve on the key array).
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

class ZFloatCurveEntity final : public ZEntityImpl, public IFloatCurveEntity {
public:
    explicit ZFloatCurveEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZFloatCurveEntity and IEntity at the entity; IFloatCurveEntity at its part.
    void* QueryInterface(TypeID type) override;

    const CurveKeys* GetCurve() override { return &m_Value.GetKeys(); }
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // After a curve was set with notification: the change event.
    void OnCurveSet() { m_evChanged.Invoke(); }

    static TypeID StaticTypeID() { return TypeOf<ZFloatCurveEntity>(); }

    ZCurve m_Value;
    CurveChangedEvent m_evChanged;
};
