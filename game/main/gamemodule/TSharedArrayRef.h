#pragma once
// TSharedArrayRef<T>: one pointer to a shared array record, a 32-bit count (changed atomically)
// followed by a TArray of trivially destructible elements. Holders on different threads may
// copy and drop it; the holder whose decrement saw 1 frees the record.
#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"

template <typename T>
struct SSharedArrayRecord {
    static_assert(std::is_trivially_destructible_v<T>, "shared arrays hold trivially destructible elements");
    std::atomic<int32_t> m_nRefCount;
    TArray<T> m_aArray;
};

// A record with count 0 and an empty array, from the default allocator (null when it fails).
template <typename T>
SSharedArrayRecord<T>* NewSharedArrayRecord() {
    void* block = MemAllocAligned(sizeof(SSharedArrayRecord<T>), alignof(SSharedArrayRecord<T>) < 16 ? 16 : alignof(SSharedArrayRecord<T>));
    if (block == nullptr) return nullptr;
    auto* record = new (block) SSharedArrayRecord<T>();
    record->m_nRefCount.store(0, std::memory_order_relaxed);
    return record;
}

// Frees an owned buffer of the array (element destructors are not run), leaves the array empty
// and frees the record through the allocator that owns it. Null is ignored.
template <typename T>
void DeleteArrayRecord(SSharedArrayRecord<T>* record) {
    if (record == nullptr) return;
    record->m_aArray.FreeBuffer();
    MemFreeAny(record);
}

template <typename T>
class TSharedArrayRef {
public:
    TSharedArrayRef() noexcept = default;
    explicit TSharedArrayRef(SSharedArrayRecord<T>* record) : m_pRecord(record) {
        if (m_pRecord != nullptr) m_pRecord->m_nRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedArrayRef(const TSharedArrayRef& other) : TSharedArrayRef(other.m_pRecord) {}
    TSharedArrayRef(TSharedArrayRef&& other) noexcept : m_pRecord(std::exchange(other.m_pRecord, nullptr)) {}
    ~TSharedArrayRef() { Reset(); }

    // Stores the new record, counts it up, then counts the old one down (freeing it at zero):
    // assigning the record already held never frees it.
    TSharedArrayRef& operator=(const TSharedArrayRef& other) {
        SSharedArrayRecord<T>* old = m_pRecord;
        m_pRecord = other.m_pRecord;
        if (m_pRecord != nullptr) m_pRecord->m_nRefCount.fetch_add(1, std::memory_order_relaxed);
        Drop(old);
        return *this;
    }
    TSharedArrayRef& operator=(TSharedArrayRef&& other) noexcept {
        if (this != &other) {
            SSharedArrayRecord<T>* old = m_pRecord;
            m_pRecord = std::exchange(other.m_pRecord, nullptr);
            Drop(old);
        }
        return *this;
    }

    // Counts the held record down (freeing it at zero) and holds nothing.
    void Reset() { Drop(std::exchange(m_pRecord, nullptr)); }

    SSharedArrayRecord<T>* GetRecord() const { return m_pRecord; }
    TArray<T>* operator->() const { return &m_pRecord->m_aArray; }
    TArray<T>& operator*() const { return m_pRecord->m_aArray; }
    explicit operator bool() const { return m_pRecord != nullptr; }

private:
    static void Drop(SSharedArrayRecord<T>* record) {
        if (record != nullptr && record->m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            DeleteArrayRecord(record);
    }

    SSharedArrayRecord<T>* m_pRecord = nullptr;
};
