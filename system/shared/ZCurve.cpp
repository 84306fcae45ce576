#include "system/shared/ZCurve.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/HashFnv1a.h"

float EvaluateCurve(const TArray<SCurveKey>& keys, float x) {
    const uint32_t count = keys.Size();
    if (count == 0) return 0.0f;
    const SCurveKey* key = keys.Data();
    if (!(x >= key[0].x)) return key[0].value; // below the first key, or not comparable
    uint32_t i = 1;
    while (i < count && !(x < key[i].x)) ++i;
    if (i == count) return key[count - 1].value;
    const SCurveKey& k = key[i - 1];
    const float t = (x - k.x) / (key[i].x - k.x);
    return ((((k.c5 * t + k.c4) * t + k.c3) * t + k.c2) * t + k.c1) * t + k.c0;
}

float GetCurveLength(const TArray<SCurveKey>& keys) {
    if (keys.IsEmpty()) return 0.0f;
    return keys.Back().x - keys.Front().x;
}

uint32_t HashCurveKeys(const SCurveKey* keys, uint32_t count) {
    if (keys == nullptr || count == 0) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(keys);
    const uint64_t length = uint64_t(count) * sizeof(SCurveKey);
    // Plain FNV-1a: the bytes taken unsigned, unlike the engine's byte hash (HashFnv1a.h).
    uint32_t hash = kFnv1aOffsetBasis;
    for (uint64_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= kFnv1aPrime;
    }
    return hash;
}

uint32_t HashCurveKeys(const TArray<SCurveKey>& keys) { return HashCurveKeys(keys.Data(), keys.Size()); }

bool SetCurveKeys(TArray<SCurveKey>& keys, const SCurveKey* source, uint32_t count) {
    if (count == 0) return true;
    if (source == nullptr || count > ZCurve::kMaxKeys) return false;
    // The source may lie inside the array itself: copy it aside before the old block goes.
    const SCurveKey* begin = keys.Data();
    const bool aliased = source < begin + keys.Size() && begin < source + count;
    SCurveKey* aside = nullptr;
    if (aliased) {
        aside = static_cast<SCurveKey*>(MemAllocAligned(size_t(count) * sizeof(SCurveKey), alignof(SCurveKey)));
        if (aside == nullptr) return false;
        std::memcpy(aside, source, size_t(count) * sizeof(SCurveKey));
        source = aside;
    }
    keys.Clear();
    keys.Reserve(count, true); // exactly count keys
    keys.AppendRange(source, count);
    if (aside != nullptr) MemFree(aside);
    return true;
}
