#pragma once
// Primitive shape lists: simple shapes flattened into one header per shape and one array of
// float4 data, so that a consumer (cloth, rain, vegetation) can upload or walk them without
// knowing the providers. Every shape's data begins with its axis-aligned bounds (min, max).
//
//   type 1 capsule:    min, max, P0, P1, U, V, extents at P0, extents at P1   (parameter 0)
//   type 2 sphere:     min, max, centre, (r, r, r, r)                        (caller's parameter)
//   type 3 box:        min, max, X axis, Y axis, Z axis, centre, half extents (caller's parameter)
//   type 4 rectangle:  min, max, X axis, Y axis, Z axis, centre, half extents (parameter 0)
//   type 5 triangles:  min, max (as given), then three corners per triangle  (parameter 5,
//                      count = number of triangles)
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"

struct SPrimitiveShapeHeader {
    uint32_t m_nType;
    // The number of float4 entries in the data before this shape's.
    uint32_t m_nFirstData;
    uint32_t m_nParameter;
    uint32_t m_nCount;
};
static_assert(sizeof(SPrimitiveShapeHeader) == 16);

enum EPrimitiveShapeType : uint32_t {
    PRIMITIVE_CAPSULE = 1,
    PRIMITIVE_SPHERE = 2,
    PRIMITIVE_BOX = 3,
    PRIMITIVE_RECTANGLE = 4,
    PRIMITIVE_TRIANGLES = 5,
};

// End points, two unit axes across the capsule, and at each end the extents along U, V and the
// capsule's own axis.
struct SPrimitiveCapsule {
    float4 P0, P1;
    float4 U, V;
    float4 Extents0, Extents1;
};

struct SPrimitiveSphere {
    float4 Centre;
    float Radius;
};

// Box or rectangle: rows 0–2 unit axes, row 3 centre, then the half extents.
struct SPrimitiveBox {
    SMatrix Transform;
    float4 HalfExtents;
};

struct SPrimitiveTriangle {
    float4 Corners[3];
};
static_assert(sizeof(SPrimitiveTriangle) == 48, "triangles are read as a run of corners");

struct SPrimitiveShapeList {
    TArray<SPrimitiveShapeHeader> headers;
    TArray<float4> data;

    void AddSphere(const SPrimitiveSphere& sphere, uint32_t parameter);
    void AddCapsule(const SPrimitiveCapsule& capsule);
    void AddBox(const SPrimitiveBox& box, uint32_t parameter);
    // The Z axis takes no part in the bounds: a rectangle has no thickness.
    void AddRectangle(const SPrimitiveBox& rectangle);
    void AddTriangles(const SPrimitiveTriangle* triangles, uint32_t count, const float4& boundsMin,
                      const float4& boundsMax);

    // Empties both arrays, keeping their buffers.
    void Reset() {
        headers.Reset();
        data.Reset();
    }
};
