#pragma once
// Curves: a key array of quintic segments.
//
// A key is eight floats {x, value at x, c5, c4, c3, c2, c1, c0}; keys are sorted by x. The segment
// that starts at a key is the polynomial c5·t⁵ + c4·t⁴ + c3·t³ + c2·t² + c1·t + c0 of the
// normalised position t in the segment. EvaluateCurve answers 0 without keys, the first key's
// value before the first key (or for an x that does not compare, NaN), the last key's value at
// or beyond the last key, else the polynomial of the segment that holds x.
//
// ZCurve is the reflected value type ("ZCurve", one member "data": its key array).
#include <cstdint>

#include "runtime/core/containers/TArray.h"

struct SCurveKey {
    float x;
    float value;
    float c5, c4, c3, c2, c1, c0;

    bool operator==(const SCurveKey&) const = default;
};
static_assert(sizeof(SCurveKey) == 32 && alignof(SCurveKey) == 4);

float EvaluateCurve(const TArray<SCurveKey>& keys, float x);
// The last key's x minus the first key's x; 0 without keys.
float GetCurveLength(const TArray<SCurveKey>& keys);
// 32-bit FNV-1a over the bytes of all keys (32 per key); 0 without keys. Equal key arrays hash
// alike, so shared curve data can be pooled by it.
uint32_t HashCurveKeys(const TArray<SCurveKey>& keys);
uint32_t HashCurveKeys(const SCurveKey* keys, uint32_t count);
// Replaces the key array with a copy of count keys, in one block of exactly count keys. With
// count 0 nothing changes; a count whose block could not be addressed (over 2^27 keys, 4 GiB),
// or a null source with a nonzero count, is refused (false, nothing changes).
bool SetCurveKeys(TArray<SCurveKey>& keys, const SCurveKey* source, uint32_t count);

class ZCurve {
public:
    // The largest key count SetCurveKeys accepts.
    static constexpr uint32_t kMaxKeys = 0x08000000u;

    ZCurve() = default;
    // A curve holding a copy of count keys (empty when the count is refused).
    ZCurve(const SCurveKey* keys, uint32_t count) { SetCurveKeys(m_aKeys, keys, count); }

    float Evaluate(float x) const { return EvaluateCurve(m_aKeys, x); }
    float GetLength() const { return GetCurveLength(m_aKeys); }
    uint32_t GetHash() const { return HashCurveKeys(m_aKeys); }

    const TArray<SCurveKey>& GetKeys() const { return m_aKeys; }
    TArray<SCurveKey>& GetKeys() { return m_aKeys; }
    bool SetKeys(const SCurveKey* keys, uint32_t count) { return SetCurveKeys(m_aKeys, keys, count); }

    bool operator==(const ZCurve& other) const { return m_aKeys == other.m_aKeys; }

    TArray<SCurveKey> m_aKeys; // reflected as "data"
};
static_assert(sizeof(ZCurve) == 24);
