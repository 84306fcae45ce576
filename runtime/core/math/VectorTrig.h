#pragma once
// Four-lane approximations of sine, cosine, arctangent and arc-cosine, and scalar angle helpers.
// Angles are in radians.
#include "runtime/core/math/float4.h"

// Sine and cosine of the four lanes (range reduction by whole turns, then Taylor series through
// the 23rd power). Angles beyond about ±1.3e10 radians are outside the supported range.
void VectorSinCos(float4& outSin, float4& outCos, const float4& angles);
float4& VectorSin(float4& out, const float4& angles);
float4& VectorCos(float4& out, const float4& angles);
// Arctangent of the four lanes, in [−π/2, π/2].
float4& VectorATan(float4& out, const float4& values);
// Four-lane angle of (x, y) in [−π, π]; y is the first vector argument. (0, 0) gives −π/2.
float4& VectorATan2(float4& out, const float4& y, const float4& x);
// Arc-cosine of the four lanes (inputs expected in [−1, 1]; not clamped here).
float4& VectorACos(float4& out, const float4& values);
// Signed planar angle from a to b in the x–y plane (z and w ignored), in all four lanes; 0 when
// either vector is shorter than 2^-12 in both x and y.
float4& SignedAngleBetween(float4& out, const float4& a, const float4& b);

// Angle of (x, y) in [0, 2π); x == 0 gives π/2 for y > 0, else 3π/2.
float Atan2Positive(float x, float y);
// The angle moved into [0, 2π] / [−π, π] by whole turns. NaN and infinities come back unchanged.
float WrapAngleTwoPi(float angle);
float WrapAnglePi(float angle);
// x mapped linearly from [min(in0,in1), max(in0,in1)] to [min(out0,out1), max(out0,out1)],
// clamped; a reversed range is not honoured as a reversal.
float RemapRangeClamped(float x, float in0, float in1, float out0, float out1);
// Steps current towards target; true when the target was reached (landing exactly on it
// reports false; the next call reports true).
bool MoveTowards(float& out, float current, float target, float step);
// The same for angles along the shorter way round; landing on the target reports true at once.
// When the angles are equal out is not written.
bool MoveTowardsAngle(float& out, float current, float target, float step);
// max(min(value, high), low): low wins when low > high.
float ClampFloat(const float& value, const float& low, const float& high);
// The C library's single-precision sine and cosine.
float ScalarSin(float x);
float ScalarCos(float x);

namespace vmath {
// Range reduction by whole turns: a − round(a / 2π) · 2π.
__m128 ReduceAngle(__m128 a);
// The short sine (seventh-order polynomial after range reduction), used by quaternions and
// splines. A cosine is the short sine of the angle plus π/2.
__m128 ShortSin(__m128 a);
// The arc-sine kernel for inputs in [−1, 1] (not clamped).
__m128 ASinKernel(__m128 v);
} // namespace vmath
