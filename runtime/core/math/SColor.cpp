#include "runtime/core/math/SColor.h"

#include <emmintrin.h>

namespace {

// Four channels times 256, truncated toward zero, clamped to 0..255. The clamp happens on the
// float first so that huge values saturate at 255 and NaN gives 0 (the conversion of an
// out-of-range float would otherwise give the integer minimum).
inline __m128i ChannelBytes(__m128 channels) {
    __m128 v = _mm_mul_ps(channels, _mm_set1_ps(256.0f));
    v = _mm_max_ps(v, _mm_setzero_ps()); // NaN lanes take the second operand: 0
    v = _mm_min_ps(v, _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(v);
}

inline uint32_t Pack(__m128i c) {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), c);
    return static_cast<uint32_t>(lanes[0]) | static_cast<uint32_t>(lanes[1]) << 8 |
           static_cast<uint32_t>(lanes[2]) << 16 | static_cast<uint32_t>(lanes[3]) << 24;
}

} // namespace

SColorRGB& SColorRGB::Saturate(SColorRGB& out) const {
    auto clamp01 = [](float v) {
        float t = v < 1.0f ? v : 1.0f; // min with 1 (a NaN keeps 1)
        return t > 0.0f ? t : 0.0f;     // then max with 0
    };
    out = SColorRGB{clamp01(r), clamp01(g), clamp01(b)};
    return out;
}

uint32_t SColorRGB::ToPackedRGBA8() const {
    return (Pack(ChannelBytes(_mm_setr_ps(r, g, b, 0.0f))) & 0x00FFFFFFu) | 0xFF000000u;
}

uint32_t SColorRGBA::ToPackedRGBA8() const { return Pack(ChannelBytes(_mm_setr_ps(r, g, b, a))); }
