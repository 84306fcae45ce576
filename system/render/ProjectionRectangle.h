#pragma once
// Rendering a sub-rectangle of a target with the projection of the whole target.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"

// The full size of a render target and the rectangle of it that is drawn (left and top inclusive,
// right and bottom exclusive), in pixels.
struct SViewportRectangle {
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nLeft;
    uint32_t m_nTop;
    uint32_t m_nRight;
    uint32_t m_nBottom;
};

// Scales and offsets a projection so that the rectangle shows what it shows of the whole target:
// with sx = (right − left) / width and sy = (bottom − top) / height, element [0][0] is multiplied
// by sx, [1][1] by sy, [2][0] becomes −(2·left / width + sx − 1) and [2][1] becomes
// 2·top / height + sy − 1. Answers the new [2][1]. A target of zero width or height leaves the
// matrix as it is (and answers its [2][1]); a rectangle whose right or bottom lies before its
// left or top gives a negative scale rather than a wrapped one.
float AdjustProjectionToRectangle(const SViewportRectangle& viewport, SMatrix& matrix);
