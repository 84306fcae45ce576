#pragma once
// Response curves mapping a parameter in [0, 1] to a value in [0, 1], and a fade driven by one.
//
// Flags: 8 enables shaping; only then do the others act: 1 reverses the input, 2 inverts the
// output, 4 splits the curve at the pivot into an ease-in below and a mirrored ease-out above.
#include <cstdint>

class ZMap {
public:
    enum EFlags : uint8_t {
        FLAG_REVERSE = 1,
        FLAG_INVERT = 2,
        FLAG_SPLIT = 4,
        FLAG_SHAPED = 8,
    };

    ZMap() = default;
    ZMap(float fPivot, uint8_t nFlags) : m_fPivot(fPivot), m_nFlags(nFlags) {}
    virtual ~ZMap() = default;

    // The curve's own shape at x.
    virtual float Shape(float x) const = 0;
    // The shaped value at x, clamped to [0, 1].
    float Evaluate(float x) const;

    float m_fPivot = 0.5f;
    uint8_t m_nFlags = 0;
};

// x raised to the exponent (powf).
class ZMapPoly : public ZMap {
public:
    ZMapPoly() = default;
    ZMapPoly(int32_t nExponent, float fPivot, uint8_t nFlags) : ZMap(fPivot, nFlags), m_nExponent(nExponent) {}
    float Shape(float x) const override;

    int32_t m_nExponent = 1;
};

// A square wave over steps + 1 equal intervals of [0, 1]; parity is the value index (0 or 1)
// that gives 0: with parity 0 the first interval gives 0.
class ZMapStep : public ZMap {
public:
    ZMapStep() = default;
    ZMapStep(uint8_t nParity, uint32_t nSteps, float fPivot, uint8_t nFlags)
        : ZMap(fPivot, nFlags), m_nParity(nParity), m_nSteps(nSteps) {}
    float Shape(float x) const override;

    uint8_t m_nParity = 0;
    uint32_t m_nSteps = 1;
};

// 0 below start, a line from (start, 0) to the knee, then a line from the knee to (1, 1).
class ZMapPieceWiseLinear : public ZMap {
public:
    ZMapPieceWiseLinear() = default;
    ZMapPieceWiseLinear(float fStart, float fKneeX, float fKneeY, float fPivot, uint8_t nFlags)
        : ZMap(fPivot, nFlags), m_fStart(fStart), m_fKneeX(fKneeX), m_fKneeY(fKneeY) {}
    float Shape(float x) const override;

    float m_fStart = 0.0f;
    float m_fKneeX = 0.5f;
    float m_fKneeY = 0.5f;
};

// Fades a value towards 1 (rising) or 0 (falling) along a curve; a change of direction continues
// from the value reached, without a jump. The curve is not owned.
struct SCurveFade {
    float m_fValue = 0.0f;
    float m_fLastInput = 0.0f;
    float m_fStartInput = 0.0f;
    float m_fStartValue = 0.0f;
    bool m_bRising = true;
    const ZMap* m_pCurve = nullptr;

    // The new value for input t (0 to 1) in the given direction. Without a curve the fade is
    // linear.
    float Update(float t, bool bRising);
};
