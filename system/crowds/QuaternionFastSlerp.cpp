#include "system/crowds/QuaternionFastSlerp.h"

namespace {

// A[j][i]: the coefficient of d^j in k_i.
constexpr float kA3[4] = {0.04319949f, -0.03465123f, -0.01439398f, 0.005848706f};
constexpr float kA2[4] = {-0.17836577f, 0.086103238f, 0.10792796f, -0.015671898f};
constexpr float kA1[4] = {0.56429297f, 0.59456581f, -0.1730437f, 0.014189627f};
constexpr float kA0[4] = {1.5709944f, -0.64613962f, 0.079498239f, -0.004354103f};

float Polynomial(float d, float s) {
    float k[4];
    for (int i = 0; i < 4; ++i) k[i] = ((kA3[i] * d + kA2[i]) * d + kA1[i]) * d + kA0[i];
    return ((k[3] * s + k[2]) * s + k[1]) * s + k[0];
}

} // namespace

float4& QuaternionFastSlerp(float4& out, const float4& a, const float4& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float4 other = b;
    if (d < 0.0f) {
        d = -d;
        other = -b;
    }
    const float u = 1.0f - t;
    // The estimate of 1 / (1 + d) with one Newton step.
    const float x = 1.0f + d;
    const float e = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    const float r = e * (2.0f - x * e);
    const float w0 = u * Polynomial(d, u * u) * r;
    const float w1 = t * Polynomial(d, t * t) * r;
    const float4 first = a;
    out = first * w0 + other * w1;
    return out;
}
