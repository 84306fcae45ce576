#include "runtime/core/math/ZMap.h"

#include <cmath>

namespace {
// min with 1 first, then max with 0 (a NaN becomes 1, as the register min/max do).
inline float Clamp01(float v) {
    float t = v < 1.0f ? v : 1.0f;
    return t > 0.0f ? t : 0.0f;
}
} // namespace

float ZMap::Evaluate(float x) const {
    if ((m_nFlags & FLAG_SHAPED) == 0) return Clamp01(Shape(x));
    if (m_nFlags & FLAG_REVERSE) x = 1.0f - x;
    const bool invert = (m_nFlags & FLAG_INVERT) != 0;
    float y;
    if (m_nFlags & FLAG_SPLIT) {
        const float p = m_fPivot;
        const bool upper = x > p;
        const float scale = upper ? 1.0f - p : p;
        const float xs = upper ? 1.0f - x : x;
        const float u = xs / scale;
        y = invert ? 1.0f - Shape(1.0f - u) : Shape(u);
        y *= scale;
        if (upper) y = 1.0f - y;
    } else {
        y = Shape(x);
    }
    if (invert) y = 1.0f - y;
    return Clamp01(y);
}

float ZMapPoly::Shape(float x) const { return std::pow(x, static_cast<float>(m_nExponent)); }

float ZMapStep::Shape(float x) const {
    const int64_t n = static_cast<int64_t>(m_nSteps) + 1;
    float scaled = static_cast<float>(n) * x;
    // The integer part, truncated toward zero. NaN counts as 0 and values far outside [0, 1] are
    // held within the range a 64-bit conversion can represent.
    if (!(scaled == scaled)) scaled = 0.0f;
    const float limit = 4.0e18f;
    scaled = scaled < -limit ? -limit : (scaled > limit ? limit : scaled);
    int64_t k = static_cast<int64_t>(scaled);
    if (k == n) k = n - 1; // x = 1 belongs to the last interval
    const uint32_t index = static_cast<uint32_t>(k & 1);
    return index == m_nParity ? 0.0f : 1.0f;
}

float ZMapPieceWiseLinear::Shape(float x) const {
    if (!(x >= m_fStart)) return 0.0f; // below start, or not a number
    if (x < m_fKneeX) return Clamp01((x - m_fStart) / (m_fKneeX - m_fStart) * m_fKneeY);
    return Clamp01((x - m_fKneeX) / (1.0f - m_fKneeX) * (1.0f - m_fKneeY) + m_fKneeY);
}

float SCurveFade::Update(float t, bool bRising) {
    if (bRising != m_bRising) {
        m_fStartInput = m_fLastInput;
        m_fStartValue = m_fValue;
        m_bRising = bRising;
    }
    auto shape = [this](float u) { return m_pCurve != nullptr ? m_pCurve->Evaluate(u) : Clamp01(u); };
    float u;
    if (bRising) {
        const float span = 1.0f - m_fStartInput;
        u = span > 0.0f ? (t - m_fStartInput) / span : 1.0f;
        u = Clamp01(u);
        m_fValue = Clamp01(shape(u) * (1.0f - m_fStartValue) + m_fStartValue);
    } else {
        u = m_fStartInput > 0.0f ? (m_fStartInput - t) / m_fStartInput : 0.0f;
        u = Clamp01(u);
        m_fValue = Clamp01(m_fStartValue - shape(u) * m_fStartValue);
    }
    m_fLastInput = t;
    return m_fValue;
}
