#include "runtime/entity/ShapeGeometry.h"

#include "runtime/core/math/Overlap.h"

namespace {

float Perp(const float4& a, const float4& b) { return a.y * b.x - b.y * a.x; }

struct SPathEntry {
    float4 m_vPoint;
    uint32_t m_nIndex;
};

// Edge function of a→b at p: ≥ 0 on the left of (or on) the edge.
float EdgeFunction(const float4& a, const float4& b, const float4& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool IsAnyPointInTriangle(const TArray<SPathEntry>& list, uint32_t f, uint32_t g, uint32_t i) {
    const float4& a = list[f].m_vPoint;
    const float4& b = list[g].m_vPoint;
    const float4& c = list[i].m_vPoint;
    for (uint32_t k = 0; k < list.Size(); ++k) {
        if (k == f || k == g || k == i) continue;
        const float4& p = list[k].m_vPoint;
        if (EdgeFunction(a, b, p) >= 0.0f && EdgeFunction(b, c, p) >= 0.0f && EdgeFunction(c, a, p) >= 0.0f) return true;
    }
    return false;
}

} // namespace

void ComputePathBounds(const TArray<SVector3>& points, float height, float4& min, float4& max, float4& centroid) {
    float4 sum = float4::Zero();
    for (const SVector3& p : points) sum += PointOf(p);
    centroid = sum * (1.0f / float(points.Size()));
    if (points.Size() < 2) {
        min = float4(-1.0f, -1.0f, -1.0f, 0.0f);
        max = float4(1.0f, 1.0f, 1.0f, 0.0f);
        return;
    }
    float4 low(points[0].x, points[0].y, points[0].z, 0.0f);
    float4 high = low;
    for (const SVector3& p : points) {
        const float4 v(p.x, p.y, p.z, 0.0f);
        low = _mm_min_ps(low, v);
        high = _mm_max_ps(high, v);
    }
    min = low;
    max = high + float4(0.0f, 0.0f, height, 0.0f);
}

bool GetWallQuad(const TArray<SVector3>& points, float height, uint32_t a, uint32_t b, const float4* bottom,
                 const float4* top, float4 corners[4]) {
    const float4 pa = PointOf(points[a]);
    const float4 pb = PointOf(points[b]);
    if (pb.x - pa.x == 0.0f && pb.y - pa.y == 0.0f) return false;
    corners[0] = pa;
    corners[1] = pb;
    corners[2] = pa + float4(0.0f, 0.0f, height, 0.0f);
    corners[3] = pb + float4(0.0f, 0.0f, height, 0.0f);
    if (bottom != nullptr) corners[0].z = corners[1].z = bottom->z;
    if (top != nullptr) corners[2].z = corners[3].z = top->z;
    return true;
}

void AppendWallTriangles(TArray<SPrimitiveTriangle>& triangles, const float4 quad[4], bool forward) {
    if (forward) {
        triangles.PushBack(SPrimitiveTriangle{{quad[0], quad[1], quad[3]}});
        triangles.PushBack(SPrimitiveTriangle{{quad[0], quad[3], quad[2]}});
    } else {
        triangles.PushBack(SPrimitiveTriangle{{quad[1], quad[0], quad[3]}});
        triangles.PushBack(SPrimitiveTriangle{{quad[3], quad[0], quad[2]}});
    }
}

bool IsCounterClockwise(const TArray<SVector3>& points) {
    const uint32_t n = points.Size();
    if (n < 3) return false;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const SVector3& a = points[i];
        const SVector3& b = points[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum >= 0.0f;
}

bool IsSelfIntersecting(const TArray<SVector3>& points) {
    const uint32_t n = points.Size();
    if (n < 3) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const float4 a = PointOf(points[i == 0 ? n - 1 : i - 1]);
        const float4 b = PointOf(points[i]);
        for (uint32_t j = i + 1; j < n; ++j) {
            if (SegmentsIntersect2D(a, b, PointOf(points[j - 1]), PointOf(points[j]))) return true;
        }
    }
    return false;
}

void TriangulatePath(const TArray<SVector3>& points, bool counterClockwise, TArray<SShapeTriangle>& triangles) {
    triangles.Clear();
    const uint32_t count = points.Size();
    if (count < 3) return;
    triangles.Reserve(count - 2);
    TArray<SPathEntry> list;
    list.Reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t index = counterClockwise ? k : count - 1 - k;
        list.PushBack(SPathEntry{PointOf(points[index]), index});
    }
    auto append = [&](uint32_t f, uint32_t g, uint32_t i) {
        triangles.PushBack(SShapeTriangle{{list[f].m_nIndex, list[g].m_nIndex, list[i].m_nIndex}});
    };
    while (list.Size() >= 4) {
        const uint32_t n = list.Size();
        bool clipped = false;
        uint32_t f = n - 1;
        for (uint32_t i = 1; i < n && !clipped; ++i) {
            const uint32_t g = i - 1;
            const float4 h = list[i].m_vPoint - list[g].m_vPoint;
            const float4 m = list[f].m_vPoint - list[g].m_vPoint;
            if (Perp(h, m) <= 0.0f && !IsAnyPointInTriangle(list, f, g, i)) {
                append(f, g, i);
                list.EraseAt(list.Begin() + g);
                clipped = true;
            }
            f = g;
        }
        if (!clipped) {
            append(0, 1, 2);
            return;
        }
    }
    append(0, 1, 2);
}
