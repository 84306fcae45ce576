#pragma once
// Colours as floats, nominally 0 to 1.
#include <cstddef>
#include <cstdint>

struct SColorRGB {
    float r, g, b;

    // r, g and b each clamped to [0, 1].
    SColorRGB& Saturate(SColorRGB& out) const;
    // 0xFF000000 | b<<16 | g<<8 | r; each channel is the float times 256 (not 255), truncated
    // toward zero and clamped to 0..255. In memory: r, g, b, 255.
    uint32_t ToPackedRGBA8() const;
};

struct SColorRGBA {
    float r, g, b, a;

    // a<<24 | b<<16 | g<<8 | r, each channel converted as for SColorRGB.
    uint32_t ToPackedRGBA8() const;
};

static_assert(sizeof(SColorRGB) == 12 && alignof(SColorRGB) == 4);
static_assert(sizeof(SColorRGBA) == 16 && alignof(SColorRGBA) == 4);
static_assert(offsetof(SColorRGB, b) == 8 && offsetof(SColorRGBA, a) == 12);
