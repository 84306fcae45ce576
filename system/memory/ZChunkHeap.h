#pragma once
// The engine's heap: a boundary-tag heap that lives inside memory its owner commits for it.
//
// Layout of a block ("chunk"): an 8-byte word that belongs to the previous chunk (it holds the
// previous chunk's size while that chunk is free) and an 8-byte head word: the chunk size (a
// multiple of 16, at least 32) with flag 1 "previous chunk in use" and flag 2 "this chunk in
// use". The caller's block starts right after the head, aligned to 16, and may use the first
// word of the next chunk, so a chunk of size s gives s - 8 usable bytes: a 1-byte request takes
// the smallest chunk, 32 bytes, and has 24 usable bytes.
//
// Free chunks are coalesced with their neighbours at once and kept in size-segregated lists:
// exact lists for chunks under 1024 bytes, 16 lists per power of two above, with a bitmap of the
// non-empty lists, so a fitting chunk is found with a few bit scans. The last chunk of an
// arena's newest segment ("top") is its wilderness; the heap asks its owner's more-core hook for
// more committed memory when nothing fits, and gives pages back through the same hook (with a
// negative increment) when a large top is left at the end of the committed memory after a free.
// A hook answer that is not contiguous with the arena's current segment starts a new segment;
// the old top is closed by an in-use marker so that no chunk coalesces across the gap.
//
// The heap is split into arenas, each with its own lock, free lists and segments, so that
// threads rarely wait for one another: a thread works in the arena it was given, and a chunk
// records its arena in the high byte of its head word (above every possible size, so the low
// 32 bits, which the usable-size rule reads, are unchanged). Freed chunks always go back to the
// arena they came from.
//
// Requests of up to 1016 bytes are served from per-thread caches of free chunks (one list per
// size class, refilled and drained in batches under an arena's lock), so the usual allocation
// and free take no lock at all; the cache hit is inline (AllocateCached, FreeCached), so that
// the heap's owner pays no call for it either. Chunks in a cache still count as in use for the
// heap. A thread's cached chunks go back to their heap when the thread ends.
//
// Thread-safe throughout.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct SHeapChunk;

// The owner's hooks. MoreCore is called with the heap's lock held: increment > 0 asks for that
// many more bytes (the heap passes whole granules), answering the address where the new bytes
// start through previousEnd; increment < 0 gives that many bytes back from the end of the range
// most recently grown. False when the request can't be met. FreeRange, when set, is told about
// every range of free memory the heap forms by a free (after coalescing).
struct SChunkHeapHooks {
    bool (*m_pMoreCore)(void* context, intptr_t increment, uint8_t** previousEnd);
    void (*m_pFreeRange)(void* context, void* address, size_t size);
    void* m_pContext;
};

// What ZChunkHeap::Check found.
struct SChunkHeapCheck {
    bool m_bValid;
    const char* m_pProblem;   // the first inconsistency found, or null
    uint64_t m_nUsedChunks;   // chunks in use (cached chunks included)
    uint64_t m_nFreeChunks;   // chunks in the free lists
    uint64_t m_nFreeBytes;    // bytes in the free lists
    uint64_t m_nTopBytes;     // bytes in the top chunk
    uint32_t m_nSegments;
};

// The per-thread caches. They are declared here so that the owner of a heap can take a cached
// block, or give one back, inline (ZChunkHeap::AllocateCached, FreeCached).
namespace chunk_heap_cache {
constexpr int kClasses = 1024 / 16 - 1; // one list per chunk size from 32 to 1024 bytes
constexpr int kSlotsPerThread = 4;      // a thread caches blocks of at most this many heaps
// Written into the second word of a cached block (xor its address), so that a second free of a
// block still in the cache is caught.
constexpr uintptr_t kCachedMark = 0x6b1e5a17c0de4d21ull;

// Adds to a counter that only its own thread writes (others read it): no locked instruction.
inline void Bump(std::atomic<uint64_t>& counter, uint64_t n) {
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}
} // namespace chunk_heap_cache

class ZChunkHeap;

// One thread's cache of one heap. Every chunk in list c is exactly (c + 2) * 16 bytes and still
// counts as in use for the heap; its block's first word links the list.
struct SThreadCacheSlot {
    uint64_t m_nSerial; // the heap's serial; 0 for an empty slot
    ZChunkHeap* m_pHeap;
    int32_t m_nArena;   // the arena this thread takes new chunks from
    // Written only by the owning thread; read by others under the registry lock. Bytes given
    // out and bytes taken back are counted apart (the used bytes are their difference), so
    // that an allocation and a free do not both wait on one counter.
    std::atomic<uint64_t> m_nAllocations;
    std::atomic<uint64_t> m_nFrees;
    std::atomic<uint64_t> m_nAllocatedBytes;
    std::atomic<uint64_t> m_nFreedBytes;
    void* m_aBins[chunk_heap_cache::kClasses];
    // How many more chunks each list takes before half of it goes back to the heap.
    uint16_t m_aRoom[chunk_heap_cache::kClasses];
};

struct SThreadCacheState {
    SThreadCacheSlot m_aSlots[chunk_heap_cache::kSlotsPerThread];
    SThreadCacheState* m_pNext;
    SThreadCacheState* m_pPrevious;
    bool m_bRegistered;
    bool m_bExited; // the thread's exit has flushed its caches: no caching any more
    uint8_t m_nNextVictim;
};

extern constinit thread_local SThreadCacheState t_chunkHeapCache;

class ZChunkHeap {
public:
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kMinChunk = 32;
    static constexpr size_t kChunkOverhead = 8;
    static constexpr size_t kFlagPreviousInUse = 1;
    static constexpr size_t kFlagInUse = 2;
    // Requests above this size fail (null) without asking for memory.
    static constexpr size_t kMaxRequest = size_t(1) << 46;
    // Requests up to this size (chunks up to kMaxCachedChunk) go through the per-thread caches.
    static constexpr size_t kMaxCachedRequest = 1016;
    static constexpr size_t kMaxCachedChunk = kMaxCachedRequest + kChunkOverhead;
    // The cache list of a request: its chunk is 32 bytes up to 24 requested, then 16 more per
    // 16 bytes, and list c holds chunks of (c + 2) * 16 bytes.
    static constexpr size_t CacheClassOfRequest(size_t size) { return (((size < 24 ? 24 : size) + 23) >> 4) - 2; }

    // Builds a heap whose bookkeeping takes the start of [base, base + committed) and whose first
    // segment is the rest. `granule` (a power of two) is the unit of MoreCore requests. Null when
    // the block is too small for the bookkeeping and one chunk. GetBookkeepingSize tells how much
    // the bookkeeping needs.
    static ZChunkHeap* Create(void* base, size_t committed, size_t granule, const SChunkHeapHooks& hooks);
    static size_t GetBookkeepingSize();

    // Detaches the heap from every thread cache. Its memory belongs to the caller, who releases
    // it afterwards; no thread may use the heap any more.
    void Destroy();

    // A block of at least size bytes aligned to 16, or null when the heap can't grow.
    void* Allocate(size_t size) {
        void* block = AllocateCached(m_nSerial, size);
        return block != nullptr ? block : AllocateSlow(size);
    }
    // A block aligned to alignment (rounded up to a power of two, at least 16), or null.
    void* AllocateAligned(size_t size, size_t alignment);
    // Frees a block of this heap; null is ignored. A block that is not in use stops the program.
    void Free(void* block) {
        if (block != nullptr && !FreeCached(m_nSerial, block)) FreeSlow(block);
    }

    // The fast paths of Allocate and Free, for an owner that keeps the heap's serial at hand: a
    // block from the calling thread's cache of the heap with that serial (null when the request
    // is too large or the cache has none), and a non-null block of that heap put into the cache
    // (false when it does not qualify; FreeSlow then takes it). No lock, no call.
    static void* AllocateCached(uint64_t serial, size_t size);
    static bool FreeCached(uint64_t serial, void* block);
    // The rest of Allocate and Free.
    void* AllocateSlow(size_t size);
    void FreeSlow(void* block);
    // Tells the heaps apart in the thread caches; never 0 and never kNoSerial.
    uint64_t GetSerial() const { return m_nSerial; }
    static constexpr uint64_t kNoSerial = ~uint64_t(0);
    // Resizes a block, keeping its contents up to the smaller size; the result is aligned to
    // alignment. In place when the block is already so aligned and the chunk can shrink or grow
    // into a free neighbour; else a new block, the contents copied, the old one freed. A null
    // block is allocated. Null (and the old block untouched) when the heap can't grow.
    void* ReallocateAligned(void* block, size_t size, size_t alignment);

    // Usable bytes of a block, read from its chunk head as described above (0 for a free chunk).
    static size_t UsableSize(const void* block);
    // The arena a block belongs to (diagnostics).
    static int GetArenaIndex(const void* block);

    // Committed bytes: bookkeeping and every segment, as the heap's hooks last moved them.
    size_t GetFootprint() const { return m_nFootprint.load(std::memory_order_relaxed); }
    uint64_t GetAllocationCount() const;
    uint64_t GetFreeCount() const;
    // Bytes in blocks handed out and not freed, counted as chunk sizes (usable size + 8).
    int64_t GetUsedBytes() const;

    // Sends the calling thread's cached chunks of this heap back to it.
    void FlushThreadCache();

    // Walks every chunk and free list, arena by arena under its lock, and checks the invariants.
    SChunkHeapCheck Check();

    // The top chunk keeps at most this much committed memory after a free; the rest is given
    // back through MoreCore.
    static constexpr size_t kTrimThreshold = size_t(2) << 20;
    static constexpr size_t kTrimKeep = size_t(256) << 10;

    static constexpr int kArenaCount = 8;
    static constexpr int kArenaShift = 56;

private:
    friend void OnChunkHeapThreadExit(void* state);
    ZChunkHeap() = default;

    // The chunk search structures. Bin i < 64 holds chunks of exactly 16 * i bytes; above,
    // 16 bins split each power of two.
    static constexpr int kSmallBins = 64;
    static constexpr int kFirstLargeShift = 10;
    static constexpr int kLastLargeShift = 47;
    static constexpr int kSubBinShift = 4;
    static constexpr int kBinCount = kSmallBins + (kLastLargeShift - kFirstLargeShift + 1) * (1 << kSubBinShift);
    static constexpr int kBinMapWords = (kBinCount + 63) / 64;
    static constexpr int kMaxSegments = 64;

    struct SSegment {
        uint8_t* m_pBase;
        uint8_t* m_pEnd; // for a closed segment, the end of its closing marker
    };

    static int BinIndex(size_t size);
    static int SearchIndex(size_t size);

    // One arena. Every operation but Lock runs with the arena's lock held.
    struct alignas(64) SArena {
        void Lock();
        void Unlock();
        int FindNonEmptyBin(int from) const;
        void InsertFree(SHeapChunk* chunk, size_t size);
        void UnlinkFree(SHeapChunk* chunk, size_t size);
        // A fresh head word: the size and flags with the arena's number.
        void SetHead(SHeapChunk* chunk, size_t sizeAndFlags);
        SHeapChunk* AllocateChunk(size_t chunkSize);
        SHeapChunk* TakeFromTop(size_t chunkSize);
        bool GrowTop(size_t chunkSize);
        void CloseTopSegment();
        void FreeChunk(SHeapChunk* chunk);
        void MaybeTrim();
        void SplitInUse(SHeapChunk* chunk, size_t keep);
        bool GrowInPlace(SHeapChunk* chunk, size_t chunkSize);
        void* AllocateAligned(size_t chunkSize, size_t alignment);
        void CheckInto(struct SChunkHeapCheck& result);

        std::atomic<uint32_t> m_nLock{0};
        std::atomic<int32_t> m_nThreads{0}; // threads whose caches refill from this arena
        ZChunkHeap* m_pHeap = nullptr;
        size_t m_nArenaBits = 0;
        SHeapChunk* m_pTop = nullptr; // null until the arena first grows
        size_t m_nTopSize = 0;
        SSegment m_aSegments[kMaxSegments] = {};
        uint32_t m_nSegmentCount = 0;
        uint64_t m_nBinSummary = 0;
        uint64_t m_aBinMap[kBinMapWords] = {};
        SHeapChunk* m_aBins[kBinCount] = {};
    };

    SArena& ArenaOf(const SHeapChunk* chunk);
    SArena& ArenaOfThread(SThreadCacheSlot* slot) { return m_aArenas[slot != nullptr ? SlotArena(slot) : 0]; }
    static int SlotArena(const SThreadCacheSlot* slot);
    // Calls the more-core hook under the heap's core lock; false when it refuses.
    bool CallMoreCore(intptr_t increment, uint8_t** previousEnd);

    void* AllocateLarge(size_t size);

    // Per-thread caches.
    SThreadCacheSlot* FindSlot();
    SThreadCacheSlot* FindSlotSlow();
    void* RefillAndTake(SThreadCacheSlot* slot, int sizeClass);
    void DrainHalf(SThreadCacheSlot* slot, int sizeClass);
    // Returns a slot's chunks to its heap and folds its counts into the heap; the caller holds
    // the registry lock and has checked that the heap is alive.
    static void FlushSlot(SThreadCacheSlot* slot);
    static ZChunkHeap* FindLiveHeap(uint64_t serial); // registry lock held
    // Frees a list of cached blocks (linked through their first word) into their arenas.
    void FreeList(void* blocks);
    void CountAllocation(SThreadCacheSlot* slot, size_t chunkSize);
    void CountFree(SThreadCacheSlot* slot, size_t chunkSize);
    void CountResize(SThreadCacheSlot* slot, size_t oldSize, size_t newSize);

    [[noreturn]] static void StopOnBadBlock(const void* block, const char* what);

    // Read on every call by every thread: kept apart from everything that changes, so that a
    // lock taken elsewhere does not steal this line from the other processors' caches.
    uint64_t m_nSerial = 0;
    SChunkHeapHooks m_hooks{};
    size_t m_nGranule = 0;

    // Counts of threads that have no cache (and of caches folded back when threads end).
    alignas(64) std::atomic<uint64_t> m_nAllocations{0};
    std::atomic<uint64_t> m_nFrees{0};
    std::atomic<int64_t> m_nUsed{0};
    std::atomic<size_t> m_nFootprint{0};

    // Registry links (all heaps alive, under the registry lock).
    ZChunkHeap* m_pNextHeap = nullptr;
    ZChunkHeap* m_pPreviousHeap = nullptr;

    // Serialises the more-core hook between the arenas. Taken inside an arena's lock.
    alignas(64) std::atomic<uint32_t> m_nCoreLock{0};

    SArena m_aArenas[kArenaCount];
};

// ---- the inline fast paths ----------------------------------------------------------------

inline void* ZChunkHeap::AllocateCached(uint64_t serial, size_t size) {
    if (size > kMaxCachedRequest) return nullptr;
    const size_t sizeClass = CacheClassOfRequest(size);
    for (SThreadCacheSlot& slot : t_chunkHeapCache.m_aSlots) {
        if (slot.m_nSerial != serial) continue;
        void* block = slot.m_aBins[sizeClass];
        if (block == nullptr) return nullptr;
        auto* words = static_cast<uintptr_t*>(block);
        slot.m_aBins[sizeClass] = reinterpret_cast<void*>(words[0]);
        words[1] = 0; // no longer marked as cached
        ++slot.m_aRoom[sizeClass];
        chunk_heap_cache::Bump(slot.m_nAllocations, 1);
        chunk_heap_cache::Bump(slot.m_nAllocatedBytes, (sizeClass + 2) * 16);
        return block;
    }
    return nullptr;
}

inline bool ZChunkHeap::FreeCached(uint64_t serial, void* block) {
    // Only a well-formed block in use, of a cached size: the head word 8 bytes before it holds
    // the chunk size (bits 4 to 55), the in-use flag (bit 1) and the arena (bits 56 to 63).
    if ((reinterpret_cast<uintptr_t>(block) & 15) != 0) return false;
    const size_t head = std::atomic_ref<size_t>(static_cast<size_t*>(block)[-1]).load(std::memory_order_relaxed);
    const size_t chunkSize = head & ((size_t(1) << kArenaShift) - 1) & ~size_t(15);
    if ((head & kFlagInUse) == 0 || chunkSize - kMinChunk > kMaxCachedChunk - kMinChunk) return false;
    for (SThreadCacheSlot& slot : t_chunkHeapCache.m_aSlots) {
        if (slot.m_nSerial != serial) continue;
        const size_t sizeClass = (chunkSize >> 4) - 2;
        auto* words = static_cast<uintptr_t*>(block);
        const uintptr_t mark = reinterpret_cast<uintptr_t>(words) ^ chunk_heap_cache::kCachedMark;
        // A block that looks cached already (maybe a second free) or a full list: the slow path.
        if (words[1] == mark || slot.m_aRoom[sizeClass] == 0) return false;
        words[0] = reinterpret_cast<uintptr_t>(slot.m_aBins[sizeClass]);
        words[1] = mark;
        slot.m_aBins[sizeClass] = block;
        --slot.m_aRoom[sizeClass];
        chunk_heap_cache::Bump(slot.m_nFrees, 1);
        chunk_heap_cache::Bump(slot.m_nFreedBytes, chunkSize);
        return true;
    }
    return false;
}
