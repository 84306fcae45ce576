#pragma once
// The process-wide string collection: every distinct owned text exists once, in a
// reference-counted block chained into one of 131072 hash buckets. The buckets are split into
// four stripes (bucket index modulo 4), each under its own lock, which is taken to link a new
// block and to unlink a dead one. Reference counts change atomically outside the locks, and
// blocks are freed outside every lock.
//
// Looking up a text that is already interned takes no lock: the thread marks itself as walking
// the stripe's chains (a sequence word of its own, on its own cache line), walks the chain and
// raises the block's count with a compare-and-swap. A block whose count has reached zero is passed
// over and never raised again; once unlinked, it is freed only after every thread that was
// walking the stripe's chains at that moment has finished its walk. Lookups on many cores thus
// write no shared word but the count of the block they find.
//
// The collection is a named singleton ("okv_stringcollection"), created by the first string
// operation of the process (usually a static initialiser) and never destroyed.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/core/string/HashMurmur2.h"

// The lock of one stripe. It is held only for a chain walk and a link or an unlink (tens of
// nanoseconds), so a contended Lock spins briefly before it sleeps; sleeping and waking use the
// atomic wait of the C++ library. Not recursive: the collection never takes a stripe lock twice.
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

// The chain walkers of the process. Each thread that looks texts up owns one of kSlots slots while
// it lives (given on its first lookup, given back when it ends); every stripe has one sequence
// word per slot, odd while the owner walks that stripe's chains. A thread that finds no free slot
// walks under the stripe lock instead.
class ZChainWalkers {
public:
    static constexpr uint32_t kSlots = 64;
    static constexpr uint32_t kNoSlot = ~0u;

    // The calling thread's slot, or kNoSlot when all are taken.
    static uint32_t SlotOfThisThread();
    // The set of slots owned by running threads, one bit each.
    static uint64_t OwnedSlots() { return s_nOwnedSlots.load(std::memory_order_seq_cst); }

private:
    friend class ZWalkerSlotOwner;
    static uint32_t Claim();
    static void GiveBack(uint32_t slot);

    static std::atomic<uint64_t> s_nOwnedSlots;
};

// Header of one collection block. The characters and a terminating zero follow the header
// directly, and a ZString points at the characters, so the header lies just before them.
struct SStringBlock {
    uint32_t m_nLengthPlusOne;          // text length plus one (room for the terminator)
    std::atomic<int32_t> m_nRefCount;   // 0 means dying: never raised again
    std::atomic<SStringBlock*> m_pNext; // next block of the same bucket (read by lock-free walks)

    char* Characters() { return reinterpret_cast<char*>(this + 1); }
    const char* Characters() const { return reinterpret_cast<const char*>(this + 1); }
    uint32_t Length() const { return m_nLengthPlusOne - 1; }

    static SStringBlock* FromCharacters(const char* characters) {
        return reinterpret_cast<SStringBlock*>(const_cast<char*>(characters)) - 1;
    }
};

static_assert(sizeof(std::atomic<int32_t>) == 4, "reference count must be a plain 32-bit word");
static_assert(sizeof(std::atomic<SStringBlock*>) == 8 && std::atomic<SStringBlock*>::is_always_lock_free,
              "chain link must be a plain pointer");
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
    // the caller, or null. The caller holds the stripe lock or walks as a marked walker.
    SStringBlock* FindLiveAndRetain(uint32_t bucket, const char* characters, uint32_t length);

    // Unlinks a block whose count has reached zero and frees it.
    void UnlinkAndFree(SStringBlock* block);

    struct SStripe;
    // The live block with exactly these bytes, retained, found without the stripe lock when the
    // calling thread has a walker slot; else under the lock. Null when there is none.
    SStringBlock* LookUp(SStripe& stripe, uint32_t bucket, const char* characters, uint32_t length);
    // Returns once no thread that was walking the stripe's chains on entry is still walking.
    static void WaitForWalkers(SStripe& stripe);

    // A walker's sequence word, alone on its cache line: only its owner writes it.
    struct alignas(64) SWalkerMark {
        std::atomic<uint32_t> m_nSequence{0};
    };
    // Each stripe's lock and walker marks on cache lines of their own, so that stripes and
    // walkers do not slow each other down.
    struct alignas(64) SStripe {
        ZStripeLock m_Lock;
        SWalkerMark m_aWalkers[ZChainWalkers::kSlots];
    };
    SStripe m_aStripes[kStripeCount];
    std::atomic<SStringBlock*> m_aBuckets[kBucketCount];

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
