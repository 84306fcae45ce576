#pragma once
// The storage vectors: packed floats with 4-byte alignment, as records store and exchange them.
// Arithmetic happens on float4; these convert to and from it.
#include <cstddef>

#include "runtime/core/math/float4.h"

class ZString;

struct SVector2 {
    float x, y;
};

struct SVector3 {
    float x, y, z;

    // The vector read as a point: (x, y, z, 1).
    float4& ToFloat4Point(float4& out) const {
        out = float4(x, y, z, 1.0f);
        return out;
    }
    // The vector read as a direction: (x, y, z, 0).
    float4 ToFloat4Direction() const { return float4(x, y, z, 0.0f); }
    static SVector3 FromFloat4(const float4& v) { return SVector3{v.x, v.y, v.z}; }
};

struct SVector4 {
    float x, y, z, w;

    float4 ToFloat4() const { return float4(x, y, z, w); }
    static SVector4 FromFloat4(const float4& v) { return SVector4{v.x, v.y, v.z, v.w}; }
};

static_assert(sizeof(SVector2) == 8 && alignof(SVector2) == 4);
static_assert(sizeof(SVector3) == 12 && alignof(SVector3) == 4);
static_assert(sizeof(SVector4) == 16 && alignof(SVector4) == 4);
static_assert(offsetof(SVector3, z) == 8 && offsetof(SVector4, w) == 12);

// Both components with the sign bit cleared.
SVector2 Vector2Abs(SVector2 v);

// Text forms "x,y" and "x,y,z": the output is zeroed, the text split at every ','; exactly two
// (three) pieces are each read like atof (leading blanks skipped, trailing garbage ignored, an
// unreadable piece gives 0) and the result is true; any other number of pieces gives false with
// the output left zero. A trailing ',' adds no piece.
bool ParseSVector2(SVector2& out, const ZString& text);
bool ParseSVector3(SVector3& out, const ZString& text);
