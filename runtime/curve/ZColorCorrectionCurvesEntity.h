#pragma once
// ZColorCorrectionCurvesEntity: the ten curves of a colour correction ("m_Grey", then the red,
// green and blue parts of red, of green and of blue). It keeps the key arrays of its ten curves in
// m_aCurveKeys, published at Init and after every curve set with notification (UpdateCurveKeys,
// which raises the change event once), so that a reader pays one indexed load per curve. Before
// Init the ten pointers are null.
#include "runtime/curve/ICurveEntities.h"
#include "runtime/entity/ZEntityImpl.h"

class ZColorCorrectionCurvesEntity final : public ZEntityImpl, public IColorCorrectionCurvesEntity {
public:
    static constexpr int32_t kCurveCount = 10;

    explicit ZColorCorrectionCurvesEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZColorCorrectionCurvesEntity and IEntity at the entity; IColorCorrectionCurvesEntity at its
    // part.
    void* QueryInterface(TypeID type) override;

    // Marks the base hook called and publishes the key arrays.
    void Init() override;

    const CurveKeys* GetCurve(int32_t index) override;
    CurveChangedEvent* GetChangedEvent() override { return &m_evChanged; }

    // The ten key arrays, then the change event once.
    void UpdateCurveKeys();
    // After a curve was set with notification.
    void OnCurveSet() { UpdateCurveKeys(); }

    // The curve of an index (0 to 9), in property order.
    ZCurve& CurveAt(int32_t index);

    static TypeID StaticTypeID() { return TypeOf<ZColorCorrectionCurvesEntity>(); }

    const CurveKeys* m_aCurveKeys[kCurveCount] = {};
    ZCurve m_Grey;
    ZCurve m_RedOfRed, m_GreenOfRed, m_BlueOfRed;
    ZCurve m_RedOfGreen, m_GreenOfGreen, m_BlueOfGreen;
    ZCurve m_RedOfBlue, m_GreenOfBlue, m_BlueOfBlue;
    CurveChangedEvent m_evChanged;
};
