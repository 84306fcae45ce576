#include "runtime/core/math/SPrimitiveShapeList.h"

using namespace vmath;

namespace {

inline void PushHeader(SPrimitiveShapeList& list, uint32_t type, uint32_t parameter, uint32_t count) {
    list.headers.PushBack(SPrimitiveShapeHeader{type, list.data.Size(), parameter, count});
}

// |h.x·X| + |h.y·Y| (+ |h.z·Z|), lane by lane.
inline __m128 HalfSize(const SPrimitiveBox& box, bool withZ) {
    const __m128 h = box.HalfExtents;
    __m128 s = _mm_add_ps(Abs(_mm_mul_ps(SplatLane<0>(h), box.Transform.XAxis)),
                          Abs(_mm_mul_ps(SplatLane<1>(h), box.Transform.YAxis)));
    if (withZ) s = _mm_add_ps(s, Abs(_mm_mul_ps(SplatLane<2>(h), box.Transform.ZAxis)));
    return s;
}

void AddOriented(SPrimitiveShapeList& list, const SPrimitiveBox& box, uint32_t type, uint32_t parameter, bool withZ) {
    PushHeader(list, type, parameter, 0);
    const __m128 half = HalfSize(box, withZ);
    const float4 entries[7] = {_mm_sub_ps(box.Transform.Trans, half), _mm_add_ps(box.Transform.Trans, half),
                               box.Transform.XAxis, box.Transform.YAxis, box.Transform.ZAxis,
                               box.Transform.Trans, box.HalfExtents};
    list.data.AppendRange(entries, 7);
}

} // namespace

void SPrimitiveShapeList::AddSphere(const SPrimitiveSphere& sphere, uint32_t parameter) {
    PushHeader(*this, PRIMITIVE_SPHERE, parameter, 0);
    const float r = sphere.Radius;
    const __m128 extent = _mm_setr_ps(r, r, r, 0.0f);
    const float4 entries[4] = {_mm_sub_ps(sphere.Centre, extent), _mm_add_ps(sphere.Centre, extent), sphere.Centre,
                               float4::Splat(r)};
    data.AppendRange(entries, 4);
}

void SPrimitiveShapeList::AddCapsule(const SPrimitiveCapsule& capsule) {
    PushHeader(*this, PRIMITIVE_CAPSULE, 0, 0);
    const __m128 axis = ClearW(_mm_sub_ps(capsule.P1, capsule.P0));
    // A zero or denormal squared length gives no axis direction (the ends coincide).
    const float squared = Lane0(Dot3(axis, axis));
    const __m128 a = squared >= 1.17549435e-38f ? NormalizeEstimate3(axis) : _mm_setzero_ps();
    auto halfSize = [&](const float4& e) {
        __m128 s = Abs(_mm_mul_ps(SplatLane<0>(e), capsule.U));
        s = _mm_add_ps(s, Abs(_mm_mul_ps(SplatLane<1>(e), capsule.V)));
        return _mm_add_ps(s, Abs(_mm_mul_ps(SplatLane<2>(e), a)));
    };
    const __m128 s0 = halfSize(capsule.Extents0), s1 = halfSize(capsule.Extents1);
    const float4 entries[8] = {_mm_min_ps(_mm_sub_ps(capsule.P0, s0), _mm_sub_ps(capsule.P1, s1)),
                               _mm_max_ps(_mm_add_ps(capsule.P0, s0), _mm_add_ps(capsule.P1, s1)),
                               capsule.P0,
                               capsule.P1,
                               capsule.U,
                               capsule.V,
                               capsule.Extents0,
                               capsule.Extents1};
    data.AppendRange(entries, 8);
}

void SPrimitiveShapeList::AddBox(const SPrimitiveBox& box, uint32_t parameter) {
    AddOriented(*this, box, PRIMITIVE_BOX, parameter, true);
}

void SPrimitiveShapeList::AddRectangle(const SPrimitiveBox& rectangle) {
    AddOriented(*this, rectangle, PRIMITIVE_RECTANGLE, 0, false);
}

void SPrimitiveShapeList::AddTriangles(const SPrimitiveTriangle* triangles, uint32_t count, const float4& boundsMin,
                                       const float4& boundsMax) {
    if (triangles == nullptr) count = 0;
    PushHeader(*this, PRIMITIVE_TRIANGLES, 5, count);
    data.PushBack(boundsMin);
    data.PushBack(boundsMax);
    if (count != 0) data.AppendRange(reinterpret_cast<const float4*>(triangles), count * 3);
}
