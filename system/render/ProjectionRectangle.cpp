#include "system/render/ProjectionRectangle.h"

float AdjustProjectionToRectangle(const SViewportRectangle& viewport, SMatrix& matrix) {
    if (viewport.m_nWidth == 0 || viewport.m_nHeight == 0) return matrix[2][1];
    const float width = float(viewport.m_nWidth);
    const float height = float(viewport.m_nHeight);
    const float sx = float(int64_t(viewport.m_nRight) - int64_t(viewport.m_nLeft)) / width;
    const float sy = float(int64_t(viewport.m_nBottom) - int64_t(viewport.m_nTop)) / height;
    matrix[0][0] *= sx;
    matrix[1][1] *= sy;
    matrix[2][0] = -(2.0f * float(viewport.m_nLeft) / width + sx - 1.0f);
    matrix[2][1] = 2.0f * float(viewport.m_nTop) / height + sy - 1.0f;
    return matrix[2][1];
}
