#pragma once
// The crowd code's fast quaternion interpolation: spherical interpolation of two unit quaternions
// along the shorter arc with polynomial weights in place of the sines, for many interpolations a
// frame (crowd actors, the root motion of lightweight characters).
#include "runtime/core/math/float4.h"

// out = w0 a + w1 b', b' = b negated when dot(a, b) < 0 (then d = -dot). With s0 = (1 - t)^2 and
// s1 = t^2: w0 = (1 - t) P(d, s0) / (1 + d), w1 = t P(d, s1) / (1 + d), P(d, s) = k0 + k1 s + k2 s^2 +
// k3 s^3 with each ki a cubic in d fitted to the sine weights; 1 / (1 + d) is the hardware
// reciprocal estimate with one Newton step. The result is not normalised. Returns out (which may
// alias a or b).
float4& QuaternionFastSlerp(float4& out, const float4& a, const float4& b, float t);

// The same function under the name the animation code calls it by.
inline float4& (&FastQuaternionSlerp)(float4&, const float4&, const float4&, float) = QuaternionFastSlerp;
