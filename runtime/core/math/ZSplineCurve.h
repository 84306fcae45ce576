#pragma once
// ZSplineCurve: a curve of cubic segments with rotations, as the spline entities build it from
// their control points.
//
// Each segment holds four position control points P0-P3 (a cubic Bezier over the segment's local
// parameter s in [0, 1]), four rotation control quaternions Q0-Q3 (evaluated by de Casteljau with
// a spherical blend at every step), its duration (the span of the curve's parameter it covers)
// and its arc length. The curve keeps the total length and the total duration.
//
// Build turns a sequence of control point records into segments, one per consecutive pair (A, B)
// (B's time first raised to A's time + 0.01 when it is smaller): with duration x = B.time - A.time
// when control-point time is used, else 1, P0 = A.position, P1 = A.position + A.velocity out·x/3,
// P2 = B.position - B.velocity in·x/3, P3 = B.position; Q0 = A.rotation, Q1 = r(A's outgoing axis,
// A's outgoing angle·x/3) ⊗ A.rotation, Q2 = r(B's incoming axis, -B's incoming angle·x/3) ⊗
// B.rotation, Q3 = B.rotation, with r(axis, θ) = (axis·sin(θ/2), cos(θ/2)). A looped curve gets a
// closing segment from the last record to the first, of duration 1. Arc lengths are measured by
// adaptive subdivision to a tolerance of 0.01.
//
// Evaluation at a parameter t walks the segments from the first, taking each duration off while t
// is not below it; t past the end is clamped to the end of the last segment, a negative t is not
// clamped (the first segment's polynomial is evaluated at a negative s). Rotations compose as the
// spatial entities do: a ⊗ b is "a, then b".
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"

// One control point as the curve reads it; vectors in world space.
struct SSplineControlPointData {
    float m_fTime = 0.0f;
    float4 m_vPosition;           // w 1
    float4 m_vVelocityIn;         // w 0
    float4 m_vVelocityOut;        // w 0
    float4 m_qRotation;           // unit quaternion (x, y, z, w)
    float4 m_vAngularVelocityIn;  // axis (x, y, z), angle (w)
    float4 m_vAngularVelocityOut; // axis (x, y, z), angle (w)
};

struct SSplineSegment {
    float4 m_aPositions[4];
    float4 m_aRotations[4];
    float m_fDuration = 1.0f;
    float m_fLength = 0.0f;
};

class ZSplineCurve {
public:
    static constexpr float kLengthTolerance = 0.01f;

    // Empties the curve and its totals, then builds its segments (see the file comment).
    void Build(const SSplineControlPointData* points, uint32_t count, bool loop, bool useTime);
    void Clear();

    float4 GetPosition(float t) const;
    // The derivative of the position with respect to the segment's s, divided by its duration.
    float4 GetVelocity(float t) const;
    float4 GetRotation(float t) const;

    // Maps P0-P3 by the matrix (row vector times matrix plus translation) and composes Q0-Q3 with
    // the matrix's rotation.
    static void TransformSegment(SSplineSegment& segment, const SMatrix& matrix);
    void TransformSegments(const SMatrix& matrix);

    bool IsEmpty() const { return m_aSegments.IsEmpty(); }
    float GetLength() const { return m_fLength; }
    float GetDuration() const { return m_fDuration; }

    TArray<SSplineSegment> m_aSegments;
    float m_fLength = 0.0f;
    float m_fDuration = 0.0f;

private:
    // The segment that holds t and the local s in it; null without segments.
    const SSplineSegment* Locate(float t, float& s) const;
};

// The length of a cubic Bezier by adaptive subdivision: a piece whose control polygon exceeds its
// chord by no more than the tolerance counts as the mean of the two.
float MeasureBezierLength(const float4& p0, const float4& p1, const float4& p2, const float4& p3, float tolerance);
