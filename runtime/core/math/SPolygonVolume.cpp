#include "runtime/core/math/SPolygonVolume.h"

#include "runtime/core/math/Overlap.h"

using namespace vmath;

bool SPolygonVolume::ContainsPoint(const float4& point) const {
    const __m128 d = ClearW(_mm_sub_ps(point, Origin));
    const __m128 local = ClearW(_mm_setr_ps(Lane0(Dot3(d, XAxis)), Lane0(Dot3(d, YAxis)), Lane0(Dot3(d, ZAxis)), 0.0f));
    const __m128 outside = _mm_or_ps(_mm_cmplt_ps(local, BoundsMin), _mm_cmpgt_ps(local, BoundsMax));
    if (AnyLane(outside)) return false;

    const uint32_t n = Outline.Size();
    if (n < 2) return false;

    const float4 testStart = _mm_sub_ps(BoundsMin, _mm_setr_ps(1.0f, 1.0f, 1.0f, 0.0f));
    const float4 testEnd = local;
    uint32_t hits = 0;
    float4 previous;
    Outline[n - 1].ToFloat4Point(previous);
    for (uint32_t i = 0; i < n; ++i) {
        float4 current;
        Outline[i].ToFloat4Point(current);
        if (SegmentsIntersect2D(previous, current, testStart, testEnd)) ++hits;
        previous = current;
    }
    return (hits & 1) != 0;
}
