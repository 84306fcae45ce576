#include "game/ai/ZGameplayConceptsSet.h"

namespace AIFramework::Private {

ZGameplayConceptsSet::ZGameplayConceptsSet(ZGameplayConceptsStore& store, uint32_t bucketCount)
    : m_nBucketCount(bucketCount > 0 ? bucketCount : 1), m_pStore(&store) {
    m_aBuckets.Resize(m_nBucketCount);
    store.RegisterMaintainable(this);
}

ZGameplayConceptsSet::~ZGameplayConceptsSet() {
    if (m_pStore != nullptr) m_pStore->UnregisterMaintainable(this);
    m_aBuckets.Clear();
}

void ZGameplayConceptsSet::Add(uint32_t id) {
    const uint32_t slot = GameplayConceptSlot(id);
    ZBitArray& bucket = m_aBuckets[slot % m_nBucketCount];
    const uint32_t bit = slot / m_nBucketCount;
    if (bucket.GetBitCount() == 0) bucket.Resize(kBucketBits);
    if (bit >= bucket.GetBitCount()) bucket.Resize(bit + 1); // few buckets for many slots
    bucket.SetBit(bit, 1);
    ++m_nCount;
}

bool ZGameplayConceptsSet::Contains(uint32_t id) const {
    const uint32_t slot = GameplayConceptSlot(id);
    const ZBitArray& bucket = m_aBuckets[slot % m_nBucketCount];
    return bucket.GetBitCount() != 0 && bucket.GetBit(slot / m_nBucketCount);
}

void ZGameplayConceptsSet::Clear() {
    for (ZBitArray& bucket : m_aBuckets) {
        const uint32_t bits = bucket.GetBitCount();
        for (uint32_t b = 0; b < bits; ++b) bucket.SetBit(b, 0);
    }
    m_nCount = 0;
}

void ZGameplayConceptsSet::OnConceptReleased(const uint16_t& slot) {
    ZBitArray& bucket = m_aBuckets[slot % m_nBucketCount];
    const uint32_t bit = slot / m_nBucketCount;
    if (bucket.GetBitCount() == 0 || !bucket.GetBit(bit)) return;
    bucket.SetBit(bit, 0);
    --m_nCount;
}

} // namespace AIFramework::Private
