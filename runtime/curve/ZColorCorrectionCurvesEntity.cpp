#include "runtime/curve/ZColorCorrectionCurvesEntity.h"

ZVariantRef ZColorCorrectionCurvesEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZColorCorrectionCurvesEntity>(), this); }

void* ZColorCorrectionCurvesEntity::QueryInterface(TypeID type) {
    return QueryCurveEntityInterface<ZColorCorrectionCurvesEntity, IColorCorrectionCurvesEntity>(this, type);
}

void ZColorCorrectionCurvesEntity::Init() {
    MarkBaseHookCalled();
    UpdateCurveKeys();
}

ZCurve& ZColorCorrectionCurvesEntity::CurveAt(int32_t index) {
    ZCurve* curves[kCurveCount] = {&m_Grey,       &m_RedOfRed,   &m_GreenOfRed,   &m_BlueOfRed,   &m_RedOfGreen,
                                   &m_GreenOfGreen, &m_BlueOfGreen, &m_RedOfBlue, &m_GreenOfBlue, &m_BlueOfBlue};
    return *curves[index];
}

const CurveKeys* ZColorCorrectionCurvesEntity::GetCurve(int32_t index) {
    // Callers keep to 0-9; an index outside is answered with null rather than read past the table.
    if (index < 0 || index >= kCurveCount) return nullptr;
    return m_aCurveKeys[index];
}

void ZColorCorrectionCurvesEntity::UpdateCurveKeys() {
    for (int32_t i = 0; i < kCurveCount; ++i) m_aCurveKeys[i] = &CurveAt(i).GetKeys();
    m_evChanged.Invoke();
}
