#pragma once
// Splines of cubic Bezier segments for position, each paired with a cubic Bezier of quaternions
// for rotation, built from timed control points and sampled by time with a cursor.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"

class IEnumeratorImpl;

// One spline key: time, position, velocities in and out, rotation, and angular velocities in and
// out (axis in x, y, z; angle per unit time in w).
struct SControlPoint {
    float Time;
    float4 Position;
    float4 VelocityIn;
    float4 VelocityOut;
    float4 Rotation;
    float4 AngularVelocityIn;
    float4 AngularVelocityOut;
};

struct SBezierSegment {
    // Position control points (w = 0); also read as one matrix of rows P0..P3.
    float4 P0, P1, P2, P3;
    // Rotation control points (quaternions).
    float4 R0, R1, R2, R3;
    float Duration;
    float Length;

    // Duration 1, the measured length, rotation points zero.
    static SBezierSegment& FromPoints(SBezierSegment& out, const float4& p0, const float4& p1, const float4& p2,
                                      const float4& p3);
    // The segment from key a to key b; with useKeyTimes false its duration is 1.
    static SBezierSegment& FromControlPoints(SBezierSegment& out, const SControlPoint& a, const SControlPoint& b,
                                             bool useKeyTimes);
    // The position at a local time in [0, Duration].
    float4& EvaluatePosition(float4& out, float localTime) const;
    // The segment moved by a rigid matrix (positions transformed, rotations pre-multiplied).
    void Transform(const SMatrix& m);
};

// The arc length of the segment's position curve (adaptive subdivision), in all four lanes.
float4 BezierArcLength(const SBezierSegment& segment);

// The keys a spline is built from: the positions current..end stepped by the implementation's
// Next (the first key is at `current`; `end` is one past the last). The implementation's Release
// is called once when the build ends.
struct SControlPointSource {
    void* m_pCurrent;
    void* m_pEnd;
    IEnumeratorImpl* m_pImpl;
};

struct SBezierSpline {
    TArray<SBezierSegment> Segments;
    float Length = 0.0f;
    float Duration = 0.0f;

    // Rebuilds the segments and totals. The first key's time is taken as 0; keys are kept at
    // least 0.01 apart in time. A closed spline adds a segment of duration 1 from the last key
    // back to the first.
    void Build(const SControlPointSource& source, bool closed, bool useKeyTimes);
    void Build(const TArray<SControlPoint>& keys, bool closed, bool useKeyTimes);
    // Position and velocity (derivative with respect to time) at a time from the start; past the
    // end, the values at the end. An empty spline gives zero.
    float4& PositionAt(float4& out, float time) const;
    float4& VelocityAt(float4& out, float time) const;
};

struct SBezierSplineCursor {
    const SBezierSpline* m_pSpline = nullptr;
    uint32_t m_nSegment = 0;
    float m_fTime = 0.0f;
    bool m_bFinished = false;

    SBezierSplineCursor() = default;
    explicit SBezierSplineCursor(const SBezierSpline* pSpline) : m_pSpline(pSpline) {}

    // Moves the cursor forward along the segments; stops at the end of the last segment with the
    // finished flag set (never cleared here). On a missing or empty spline it does nothing.
    void Advance(float dt);
    // The rotation at the cursor (quaternion de Casteljau with slerp); the identity on a missing or
    // empty spline.
    float4& GetRotation(float4& out) const;
    // The cursor's segment, or null on a missing or empty spline.
    const SBezierSegment* GetSegment() const;
};
