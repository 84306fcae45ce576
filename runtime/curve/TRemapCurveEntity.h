#pragma once
// TRemapCurveEntity: the one curve "m_Remap" of a remapping curve entity, handed out through the
// class's interface, with the change event raised when the curve is set with notification. The
// depth remapping curve and the HDR adaptation's middle-grey curve are this same entity under two
// classes and two interfaces (ZDepthRemapCurveEntity, ZMiddleGrayCurveEntity). It evaluates
// nothing itself: readers use EvaluateCurve on the key array.
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

template <typename TSelf, typename TInterface>
class TRemapCurveEntity : public ZEntityImpl, public TInterface {
public:
    explicit TRemapCurveEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<TSelf>(), static_cast<TSelf*>(this)); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // The class and IEntity at the entity; the interface at its part.
    void* QueryInterface(TypeID type) override {
        return QueryCurveEntityInterface<TSelf, TInterface>(static_cast<TSelf*>(this), type);
    }

    const CurveKeys* GetCurve() override { return &m_Remap.GetKeys(); }
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // After the curve was set with notification: the change event.
    void OnCurveSet() { m_evChanged.Invoke(); }

    ZCurve m_Remap;
    CurveChangedEvent m_evChanged;
};
