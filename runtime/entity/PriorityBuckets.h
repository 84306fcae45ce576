#pragma once
// The priority buckets of the frame update registries and the activation manager: owned bucket
// objects in a TArray sorted by ascending priority, at most one per priority, made on first use.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"

// The bucket of the priority (TBucket has an int32 m_nPriority). When there is none, a new one
// (NewObject) is inserted before the first bucket of a greater priority, and its position is
// stored in *createdAt; otherwise *createdAt is left alone.
template <typename TBucket>
TBucket* FindOrInsertPriorityBucket(TArray<TBucket*>& buckets, int32_t priority, uint32_t* createdAt) {
    const uint32_t n = buckets.Size();
    uint32_t position = 0;
    for (; position < n; ++position) {
        TBucket* bucket = buckets[position];
        if (bucket->m_nPriority == priority) return bucket;
        if (bucket->m_nPriority > priority) break;
    }
    TBucket* bucket = NewObject<TBucket>();
    bucket->m_nPriority = priority;
    buckets.Insert(buckets.Begin() + position, bucket);
    if (createdAt != nullptr) *createdAt = position;
    return bucket;
}

// Frees every bucket and empties the list.
template <typename TBucket>
void DeletePriorityBuckets(TArray<TBucket*>& buckets) {
    for (TBucket* bucket : buckets) DeleteObject(bucket);
    buckets.Clear();
}
