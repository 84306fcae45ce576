#pragma once
// The process-wide string collection: every distinct owned text exists once, in a
// reference-counted block chained into one of 131072 hash buckets. The buckets are split into
// four stripes (bucket index modulo 4), each under its own lock, so four threads can intern at
// once. Reference counts change atomically outside the locks; only interning and the final
// unlink take a stripe lock, and blocks are freed outside every lock.
//
// The collection is a named singleton ("okv_stringcollection"), created by the first string
// operation of the process (usually a static initialiser) and never destroyed.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/core/string/HashMurmur2.h"

// The lock of one stripe. It is held only for a chain walk or an unlink (tens of nanoseconds),
// so a contended Lock spins briefly before it sleeps; sleeping and waking use the atomic wait
// of the C++ library. Not recursive: the collection never takes a stripe lock twice.
class ZStripeLock {
public:
    void Lock() {
        uint32_t expected = 0;
        if (m_nState.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            return;
        }
        LockContended();
    }
    void Unlock() {
        if (m_nState.exchange(0, std::memory_order_release) == 2) m_nState.notify_one();
    }

private:
    void LockContended();

    // 0 free, 1 held, 2 held and somebody may be sleeping on it.
    std::atomic<uint32_t> m_nState{0};
};

// Header of one collection block. The characters and a terminating zero follow the header
// directly, and a ZString points at the characters, so the header lies just before them.
struct SStringBlock {
    uint32_t m_nLengthPlusOne;        // text length plus one (room for the terminator)
    std::atomic<int32_t> m_nRefCount; // 0 means dying: never raised again
    SStringBlock* m_pNext;            // next block of the same bucket

    char* Characters() { return reinterpret_cast<char*>(this + 1); }
    const char* Characters() const { return reinterpret_cast<const char*>(this + 1); }
    uint32_t Length() const { return m_nLengthPlusOne - 1; }

    static SStringBlock* FromCharacters(const char* characters) {
        return reinterpret_cast<SStringBlock*>(const_cast<char*>(characters)) - 1;
    }
};

static_assert(sizeof(std::atomic<int32_t>) == 4, "reference count must be a plain 32-bit word");
static_assert(sizeof(SStringBlock) == 16, "block header is 16 bytes");
static_assert(offsetof(SStringBlock, m_nLengthPlusOne) == 0);
static_assert(offsetof(SStringBlock, m_nRefCount) == 4);
static_assert(offsetof(SStringBlock, m_pNext) == 8);

class ZStringCollection {
public:
    static constexpr uint32_t kStripeCount = 4;
    static constexpr uint32_t kBucketCount = 131072;
    static constexpr uint32_t kBucketMask = kBucketCount - 1; // 0x1FFFF
    static constexpr uint32_t kHashSeed = kStringCollectionHashSeed; // 0xC58F1A7B

    // MurmurHash2 (32-bit) of the bytes with seed 0xC58F1A7B. "abc" hashes to 0x727FC2BE.
    static uint32_t Hash(const char* characters, uint32_t length);
    static uint32_t BucketOf(uint32_t hash) { return hash & kBucketMask; }
    static uint32_t StripeOf(uint32_t hash) { return hash & (kStripeCount - 1); }

    // The live block holding exactly these bytes (they need not be zero-terminated), with one
    // reference taken for the caller; a new block with count 1 when there is none.
    SStringBlock* Intern(const char* characters, uint32_t length);

    // Drops one reference; the last one unlinks the block (found by identity) and frees it.
    void Release(SStringBlock* block);

    // Diagnostics and tests: the number of live blocks (count above 0) holding exactly these
    // bytes, and the count of the first one (0 when there is none). Takes no reference.
    uint32_t CountLiveBlocks(const char* characters, uint32_t length);
    int32_t GetRefCount(const char* characters, uint32_t length);

    // Makes the collection in a zeroed block of the default allocator. Use GetStringCollection.
    static ZStringCollection* Create();

private:
    ZStringCollection() : m_aBuckets{} {}

    // The first live block of the bucket with exactly these bytes, with one reference taken for
    // the caller, or null. The caller holds the stripe lock.
    SStringBlock* FindLiveAndRetain(uint32_t bucket, const char* characters, uint32_t length);

    // Unlinks a block whose count has reached zero and frees it.
    void UnlinkAndFree(SStringBlock* block);

    // Each stripe lock on its own cache line, so that stripes do not slow each other down.
    struct alignas(64) SStripe {
        ZStripeLock m_Lock;
    };
    SStripe m_aStripes[kStripeCount];
    SStringBlock* m_aBuckets[kBucketCount];

    friend class ZString;
};

namespace string_detail {
extern std::atomic<ZStringCollection*> g_pCachedStringCollection;
ZStringCollection* LookUpStringCollection();
} // namespace string_detail

// The collection, created and registered under "okv_stringcollection" on first use.
inline ZStringCollection* GetStringCollection() {
    ZStringCollection* collection = string_detail::g_pCachedStringCollection.load(std::memory_order_acquire);
    return collection != nullptr ? collection : string_detail::LookUpStringCollection();
}
