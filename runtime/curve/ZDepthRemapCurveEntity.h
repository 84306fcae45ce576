#pragma once
// ZDepthRemapCurveEntity: A depth remapping curve, "m_Remap". It stores its curves, hands their key arrays out
// through IRemapCurveEntity and raises its change event when a curve is set with notification; it
// evaluates nothing itself (readers use EvaluateCurve on the key arrays).
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

class ZDepthRemapCurveEntity final : public ZEntityImpl, public IRemapCurveEntity {
public:
    explicit ZDepthRemapCurveEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZDepthRemapCurveEntity and IEntity at the entity; IRemapCurveEntity at its part.
    void* QueryInterface(TypeID type) override;

    const CurveKeys* GetCurve() override { return &m_Remap.GetKeys(); }
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // After a curve was set with notification: the change event.
    void OnCurveSet() { m_evChanged.Invoke(); }

    static TypeID StaticTypeID() { return TypeOf<ZDepthRemapCurveEntity>(); }

    ZCurve m_Remap;
    CurveChangedEvent m_evChanged;
};
