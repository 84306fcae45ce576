#pragma once
// A bucketed bit set of gameplay concepts: concept slot i lives in bucket i mod B at bit i / B
// (only the slot is kept, not the generation). Buckets are empty until first used, then 256 bits
// long (longer when a slot needs it). The set registers with its store, which tells it of every
// released slot, so that it never reports a dead concept.
#include <cstdint>

#include "game/ai/ZGameplayConceptsStore.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZBitArray.h"

namespace AIFramework::Private {

class ZGameplayConceptsSet final : public IGameplayConceptsStoreMaintainable {
public:
    static constexpr uint32_t kBucketBits = 256;

    // B buckets (at least 1), registered with the store.
    ZGameplayConceptsSet(ZGameplayConceptsStore& store, uint32_t bucketCount);
    // Unregisters from the store and frees the buckets.
    ~ZGameplayConceptsSet() override;
    ZGameplayConceptsSet(const ZGameplayConceptsSet&) = delete;
    ZGameplayConceptsSet& operator=(const ZGameplayConceptsSet&) = delete;

    // Callers add a concept at most once.
    void Add(uint32_t id);
    bool Contains(uint32_t id) const;
    // Every bit cleared; the buckets keep their size.
    void Clear();
    void OnConceptReleased(const uint16_t& slot) override;

    int32_t GetCount() const { return m_nCount; }
    uint32_t GetBucketCount() const { return m_nBucketCount; }
    const ZBitArray& GetBucket(uint32_t i) const { return m_aBuckets[i]; }

private:
    uint32_t m_nBucketCount;
    TArray<ZBitArray> m_aBuckets;
    int32_t m_nCount = 0;
    ZGameplayConceptsStore* m_pStore;
};

} // namespace AIFramework::Private
