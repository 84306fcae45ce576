#pragma once
// ZFloat3CurvesEntity: three float curves, "m_Curve0" to "m_Curve2" (a size, rotation-speed or
// colour triple of a particle modifier, say). It stores its curves, hands their key arrays out
// through IFloat3CurvesEntity and raises its change event when a curve is set with notification;
// it evaluates nothing itself (readers use EvaluateCurve on the key arrays).
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

class ZFloat3CurvesEntity final : public ZEntityImpl, public IFloat3CurvesEntity {
public:
    explicit ZFloat3CurvesEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZFloat3CurvesEntity and IEntity at the entity; IFloat3CurvesEntity at its part.
    void* QueryInterface(TypeID type) override;

    const CurveKeys* GetCurve() override { return &m_Curve0.GetKeys(); }
    const CurveKeys* GetCurve1() override { return &m_Curve1.GetKeys(); }
    const CurveKeys* GetCurve2() override { return &m_Curve2.GetKeys(); }
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // After a curve was set with notification: the change event.
    void OnCurveSet() { m_evChanged.Invoke(); }

    static TypeID StaticTypeID() { return TypeOf<ZFloat3CurvesEntity>(); }

    ZCurve m_Curve0;
    ZCurve m_Curve1;
    ZCurve m_Curve2;
    CurveChangedEvent m_evChanged;
};
