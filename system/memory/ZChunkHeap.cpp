#include "system/memory/ZChunkHeap.h"

#include <cstring>
#include <new>

#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"

// A chunk as laid out in memory. The first word belongs to the previous chunk; next and previous
// exist only while the chunk is free (they are the first 16 bytes of the caller's block).
struct SHeapChunk {
    size_t m_nPreviousFoot;
    size_t m_nHead;
    SHeapChunk* m_pNext;
    SHeapChunk* m_pPrevious;
};
static_assert(sizeof(SHeapChunk) == ZChunkHeap::kMinChunk);

namespace {

constexpr size_t kPreviousInUse = ZChunkHeap::kFlagPreviousInUse;
constexpr size_t kInUse = ZChunkHeap::kFlagInUse;
constexpr size_t kFlagMask = 7;
constexpr size_t kSizeMask = ((size_t(1) << ZChunkHeap::kArenaShift) - 1) & ~kFlagMask;
constexpr size_t kMinChunk = ZChunkHeap::kMinChunk;

// Thread caches.
constexpr int kCacheClasses = chunk_heap_cache::kClasses;
constexpr size_t kMaxCachedChunk = ZChunkHeap::kMaxCachedChunk;
constexpr int kSlotsPerThread = chunk_heap_cache::kSlotsPerThread;
constexpr uintptr_t kCachedMark = chunk_heap_cache::kCachedMark;
static_assert(kMaxCachedChunk == size_t(kCacheClasses + 1) * 16, "the largest cache list holds the largest cached chunk");

constexpr uint16_t ComputeCacheCapacity(int sizeClass) {
    const size_t chunk = size_t(sizeClass + 2) * 16;
    const size_t byBytes = 8192 / chunk;
    return uint16_t(byBytes < 8 ? 8 : byBytes > 128 ? 128 : byBytes);
}
struct SCapacityTable {
    uint16_t m_aValues[kCacheClasses];
    constexpr SCapacityTable() : m_aValues() {
        for (int c = 0; c < kCacheClasses; ++c) m_aValues[c] = ComputeCacheCapacity(c);
    }
};
constexpr SCapacityTable kCacheCapacity;
inline uint16_t CacheCapacity(int sizeClass) { return kCacheCapacity.m_aValues[sizeClass]; }

// Chunk heads are read without the heap's lock by the thread that owns a block (its size), while
// the heap, under its lock, may change the "previous in use" flag of that same head. Only the
// heap ever writes heads, so relaxed atomic accesses are all that is needed.
inline size_t LoadHead(const SHeapChunk* chunk) {
    return std::atomic_ref<size_t>(const_cast<SHeapChunk*>(chunk)->m_nHead).load(std::memory_order_relaxed);
}
inline void StoreHead(SHeapChunk* chunk, size_t head) {
    std::atomic_ref<size_t>(chunk->m_nHead).store(head, std::memory_order_relaxed);
}
inline size_t SizeOf(size_t head) { return head & kSizeMask; }
inline SHeapChunk* ChunkOf(const void* block) {
    return reinterpret_cast<SHeapChunk*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - 16);
}
inline void* BlockOf(SHeapChunk* chunk) { return reinterpret_cast<uint8_t*>(chunk) + 16; }
inline SHeapChunk* Offset(SHeapChunk* chunk, size_t bytes) {
    return reinterpret_cast<SHeapChunk*>(reinterpret_cast<uint8_t*>(chunk) + bytes);
}
constexpr size_t RequestToChunk(size_t size) { return size <= 24 ? kMinChunk : (size + 8 + 15) & ~size_t(15); }
inline size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) & ~(unit - 1); }
constexpr int CacheClassOf(size_t chunkSize) { return int(chunkSize >> 4) - 2; }

// The inline fast path finds a request's list without forming its chunk size.
constexpr bool CacheClassesAgree() {
    for (size_t size = 0; size <= ZChunkHeap::kMaxCachedRequest; ++size)
        if (ZChunkHeap::CacheClassOfRequest(size) != size_t(CacheClassOf(RequestToChunk(size)))) return false;
    return true;
}
static_assert(CacheClassesAgree());

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void SpinLock(std::atomic<uint32_t>& word) {
    if (word.exchange(1, std::memory_order_acquire) == 0) return;
    uint32_t spins = 0;
    for (;;) {
        while (word.load(std::memory_order_relaxed) != 0) {
            if (spins < 100) {
                CpuRelax();
                ++spins;
            } else {
                platform::YieldThread();
            }
        }
        if (word.exchange(1, std::memory_order_acquire) == 0) return;
    }
}
inline void SpinUnlock(std::atomic<uint32_t>& word) { word.store(0, std::memory_order_release); }

} // namespace

constinit thread_local SThreadCacheState t_chunkHeapCache{};

namespace {

// Every live heap and every thread that has a cache, under one lock. Lock order: the registry,
// then a heap.
struct SRegistry {
    std::atomic<uint32_t> m_nLock{0};
    ZChunkHeap* m_pHeaps = nullptr;
    SThreadCacheState* m_pThreads = nullptr;
};
constinit SRegistry g_registry{};
constinit std::atomic<uint64_t> g_nextSerial{1};

struct SRegistryLock {
    SRegistryLock() { SpinLock(g_registry.m_nLock); }
    ~SRegistryLock() { SpinUnlock(g_registry.m_nLock); }
};

void ResetSlot(SThreadCacheSlot* slot) {
    slot->m_nSerial = 0;
    slot->m_pHeap = nullptr;
    slot->m_nArena = 0;
    slot->m_nAllocations.store(0, std::memory_order_relaxed);
    slot->m_nFrees.store(0, std::memory_order_relaxed);
    slot->m_nAllocatedBytes.store(0, std::memory_order_relaxed);
    slot->m_nFreedBytes.store(0, std::memory_order_relaxed);
    memset(slot->m_aBins, 0, sizeof slot->m_aBins);
    for (int c = 0; c < kCacheClasses; ++c) slot->m_aRoom[c] = CacheCapacity(c);
}

} // namespace

// Runs on a thread as it ends: its cached chunks go back to their heaps.
void OnChunkHeapThreadExit(void* state) {
    auto* t = static_cast<SThreadCacheState*>(state);
    SRegistryLock guard;
    for (SThreadCacheSlot& slot : t->m_aSlots) {
        if (slot.m_nSerial == 0) continue;
        if (ZChunkHeap::FindLiveHeap(slot.m_nSerial) != nullptr) ZChunkHeap::FlushSlot(&slot);
        else ResetSlot(&slot);
    }
    if (t->m_pPrevious != nullptr) t->m_pPrevious->m_pNext = t->m_pNext;
    else g_registry.m_pThreads = t->m_pNext;
    if (t->m_pNext != nullptr) t->m_pNext->m_pPrevious = t->m_pPrevious;
    t->m_pNext = t->m_pPrevious = nullptr;
    t->m_bRegistered = false;
    t->m_bExited = true;
}

// ---- creation ---------------------------------------------------------------------------

namespace {
// Arenas other than the first grow in steps of at least this much: growth of several arenas
// interleaves in the owner's address space, and every interleaving starts a new segment.
constexpr size_t kArenaGrowthStep = size_t(1) << 20;
} // namespace

size_t ZChunkHeap::GetBookkeepingSize() { return RoundUp(sizeof(ZChunkHeap), 64); }

ZChunkHeap* ZChunkHeap::Create(void* base, size_t committed, size_t granule, const SChunkHeapHooks& hooks) {
    const size_t book = GetBookkeepingSize();
    if (base == nullptr || (reinterpret_cast<uintptr_t>(base) & (alignof(ZChunkHeap) - 1)) != 0) return nullptr;
    if (granule < 16 || (granule & (granule - 1)) != 0 || (committed & 15) != 0) return nullptr;
    if (committed < book + kMinChunk + 16) return nullptr;

    ZChunkHeap* heap = new (base) ZChunkHeap();
    heap->m_hooks = hooks;
    heap->m_nGranule = granule;
    heap->m_nFootprint.store(committed, std::memory_order_relaxed);
    for (int i = 0; i < kArenaCount; ++i) {
        heap->m_aArenas[i].m_pHeap = heap;
        heap->m_aArenas[i].m_nArenaBits = size_t(i) << kArenaShift;
    }
    // The rest of the block is the first arena's first segment; the others start empty.
    SArena& first = heap->m_aArenas[0];
    uint8_t* start = static_cast<uint8_t*>(base) + book;
    first.m_pTop = reinterpret_cast<SHeapChunk*>(start);
    first.m_nTopSize = committed - book;
    first.SetHead(first.m_pTop, first.m_nTopSize | kPreviousInUse);
    first.m_aSegments[0] = {start, start + first.m_nTopSize};
    first.m_nSegmentCount = 1;
    heap->m_nSerial = g_nextSerial.fetch_add(1, std::memory_order_relaxed);

    SRegistryLock guard;
    heap->m_pNextHeap = g_registry.m_pHeaps;
    if (g_registry.m_pHeaps != nullptr) g_registry.m_pHeaps->m_pPreviousHeap = heap;
    g_registry.m_pHeaps = heap;
    return heap;
}

void ZChunkHeap::Destroy() {
    SRegistryLock guard;
    if (m_pPreviousHeap != nullptr) m_pPreviousHeap->m_pNextHeap = m_pNextHeap;
    else g_registry.m_pHeaps = m_pNextHeap;
    if (m_pNextHeap != nullptr) m_pNextHeap->m_pPreviousHeap = m_pPreviousHeap;
    m_pNextHeap = m_pPreviousHeap = nullptr;
    // The calling thread's cache of this heap is dropped unread: its memory goes away. Other
    // threads' slots keep the old serial, which no live heap has any more.
    for (SThreadCacheSlot& slot : t_chunkHeapCache.m_aSlots)
        if (slot.m_nSerial == m_nSerial) ResetSlot(&slot);
}

ZChunkHeap* ZChunkHeap::FindLiveHeap(uint64_t serial) {
    for (ZChunkHeap* h = g_registry.m_pHeaps; h != nullptr; h = h->m_pNextHeap)
        if (h->m_nSerial == serial) return h;
    return nullptr;
}

bool ZChunkHeap::CallMoreCore(intptr_t increment, uint8_t** previousEnd) {
    if (m_hooks.m_pMoreCore == nullptr) return false;
    SpinLock(m_nCoreLock);
    const bool ok = m_hooks.m_pMoreCore(m_hooks.m_pContext, increment, previousEnd);
    if (ok && increment > 0) m_nFootprint.fetch_add(size_t(increment), std::memory_order_relaxed);
    if (ok && increment < 0) m_nFootprint.fetch_sub(size_t(-increment), std::memory_order_relaxed);
    SpinUnlock(m_nCoreLock);
    return ok;
}

ZChunkHeap::SArena& ZChunkHeap::ArenaOf(const SHeapChunk* chunk) {
    return m_aArenas[(LoadHead(chunk) >> kArenaShift) & (kArenaCount - 1)];
}

int ZChunkHeap::SlotArena(const SThreadCacheSlot* slot) { return slot->m_nArena; }

// ---- bins -------------------------------------------------------------------------------

void ZChunkHeap::SArena::Lock() { SpinLock(m_nLock); }
void ZChunkHeap::SArena::Unlock() { SpinUnlock(m_nLock); }

void ZChunkHeap::SArena::SetHead(SHeapChunk* chunk, size_t sizeAndFlags) { StoreHead(chunk, sizeAndFlags | m_nArenaBits); }

int ZChunkHeap::BinIndex(size_t size) {
    if (size < 1024) return int(size >> 4);
    const int top = 63 - __builtin_clzll(size);
    if (top > kLastLargeShift) return kBinCount - 1;
    const int sub = int((size >> (top - kSubBinShift)) & ((1 << kSubBinShift) - 1));
    return kSmallBins + (top - kFirstLargeShift) * (1 << kSubBinShift) + sub;
}

int ZChunkHeap::SearchIndex(size_t size) {
    if (size < 1024) return int(size >> 4);
    // Round up to the next bin boundary: every chunk of that bin and above is large enough.
    const int top = 63 - __builtin_clzll(size);
    return BinIndex(size + (size_t(1) << (top - kSubBinShift)) - 1);
}

int ZChunkHeap::SArena::FindNonEmptyBin(int from) const {
    if (from >= kBinCount) return -1;
    int word = from >> 6;
    const uint64_t bits = m_aBinMap[word] & (~uint64_t(0) << (from & 63));
    if (bits != 0) return (word << 6) + __builtin_ctzll(bits);
    const uint64_t words = word + 1 < 64 ? m_nBinSummary & (~uint64_t(0) << (word + 1)) : 0;
    if (words == 0) return -1;
    word = __builtin_ctzll(words);
    return (word << 6) + __builtin_ctzll(m_aBinMap[word]);
}

void ZChunkHeap::SArena::InsertFree(SHeapChunk* chunk, size_t size) {
    const int bin = BinIndex(size);
    SHeapChunk* head = m_aBins[bin];
    chunk->m_pNext = head;
    chunk->m_pPrevious = nullptr;
    if (head != nullptr) head->m_pPrevious = chunk;
    m_aBins[bin] = chunk;
    m_aBinMap[bin >> 6] |= uint64_t(1) << (bin & 63);
    m_nBinSummary |= uint64_t(1) << (bin >> 6);
}

void ZChunkHeap::SArena::UnlinkFree(SHeapChunk* chunk, size_t size) {
    const int bin = BinIndex(size);
    if (chunk->m_pPrevious != nullptr) chunk->m_pPrevious->m_pNext = chunk->m_pNext;
    else m_aBins[bin] = chunk->m_pNext;
    if (chunk->m_pNext != nullptr) chunk->m_pNext->m_pPrevious = chunk->m_pPrevious;
    if (m_aBins[bin] == nullptr) {
        m_aBinMap[bin >> 6] &= ~(uint64_t(1) << (bin & 63));
        if (m_aBinMap[bin >> 6] == 0) m_nBinSummary &= ~(uint64_t(1) << (bin >> 6));
    }
}

// ---- the locked core of an arena --------------------------------------------------------

SHeapChunk* ZChunkHeap::SArena::AllocateChunk(size_t chunkSize) {
    SHeapChunk* chunk = nullptr;
    size_t size = 0;
    const int start = SearchIndex(chunkSize);
    if (chunkSize >= 1024) {
        // A few chunks of the bin below the rounded one may fit more closely.
        const int floor = BinIndex(chunkSize);
        if (floor != start) {
            int looked = 0;
            for (SHeapChunk* c = m_aBins[floor]; c != nullptr && looked < 8; c = c->m_pNext, ++looked) {
                const size_t s = SizeOf(LoadHead(c));
                if (s >= chunkSize) {
                    chunk = c;
                    size = s;
                    break;
                }
            }
        }
    }
    if (chunk == nullptr) {
        const int bin = FindNonEmptyBin(start);
        if (bin < 0) return TakeFromTop(chunkSize);
        chunk = m_aBins[bin];
        size = SizeOf(LoadHead(chunk));
    }
    UnlinkFree(chunk, size);
    const size_t rest = size - chunkSize;
    if (rest >= kMinChunk) {
        SetHead(chunk, chunkSize | kPreviousInUse | kInUse);
        SHeapChunk* remainder = Offset(chunk, chunkSize);
        SetHead(remainder, rest | kPreviousInUse);
        Offset(remainder, rest)->m_nPreviousFoot = rest; // its "previous in use" flag is already clear
        InsertFree(remainder, rest);
    } else {
        SetHead(chunk, size | kPreviousInUse | kInUse);
        SHeapChunk* next = Offset(chunk, size);
        StoreHead(next, LoadHead(next) | kPreviousInUse);
    }
    return chunk;
}

SHeapChunk* ZChunkHeap::SArena::TakeFromTop(size_t chunkSize) {
    if (m_nTopSize < chunkSize + kMinChunk && !GrowTop(chunkSize)) return nullptr;
    SHeapChunk* chunk = m_pTop;
    SetHead(chunk, chunkSize | kPreviousInUse | kInUse);
    m_pTop = Offset(chunk, chunkSize);
    m_nTopSize -= chunkSize;
    SetHead(m_pTop, m_nTopSize | kPreviousInUse);
    return chunk;
}

bool ZChunkHeap::SArena::GrowTop(size_t chunkSize) {
    const size_t need = chunkSize + kMinChunk;
    const size_t granule = m_pHeap->m_nGranule;
    // The first round asks for what the top lacks; should the grant not adjoin the top (another
    // arena grew in between, or the owner moved on to another range), the second asks for the
    // whole amount, which is enough wherever it lands.
    for (int round = 0; round < 2 && m_nTopSize < need; ++round) {
        size_t want = round == 0 ? need - m_nTopSize : need;
        if (this != &m_pHeap->m_aArenas[0] && want < kArenaGrowthStep) want = kArenaGrowthStep;
        const size_t increment = RoundUp(want, granule);
        if (increment < want || increment > (size_t(1) << 62)) return false;
        uint8_t* previousEnd = nullptr;
        if (!m_pHeap->CallMoreCore(intptr_t(increment), &previousEnd) || previousEnd == nullptr) return false;
        uint8_t* topEnd = m_pTop != nullptr ? reinterpret_cast<uint8_t*>(m_pTop) + m_nTopSize : nullptr;
        if (m_pTop != nullptr && previousEnd == topEnd) {
            m_nTopSize += increment;
            SetHead(m_pTop, m_nTopSize | kPreviousInUse);
            if (m_nSegmentCount <= kMaxSegments) m_aSegments[m_nSegmentCount - 1].m_pEnd = topEnd + increment;
        } else {
            if (m_pTop != nullptr) CloseTopSegment();
            m_pTop = reinterpret_cast<SHeapChunk*>(previousEnd);
            m_nTopSize = increment;
            SetHead(m_pTop, m_nTopSize | kPreviousInUse);
            if (m_nSegmentCount < kMaxSegments) m_aSegments[m_nSegmentCount] = {previousEnd, previousEnd + increment};
            // Past the table's end the walk of Check stops; the heap itself needs no record.
            ++m_nSegmentCount;
        }
    }
    return m_nTopSize >= need;
}

void ZChunkHeap::SArena::CloseTopSegment() {
    uint8_t* end = reinterpret_cast<uint8_t*>(m_pTop) + m_nTopSize;
    if (m_nTopSize >= kMinChunk + 16) {
        // The rest becomes a free chunk, closed by a 16-byte in-use marker at the very end.
        const size_t size = m_nTopSize - 16;
        SetHead(m_pTop, size | kPreviousInUse);
        auto* marker = reinterpret_cast<SHeapChunk*>(end - 16);
        marker->m_nPreviousFoot = size;
        SetHead(marker, 16 | kInUse);
        InsertFree(m_pTop, size);
    } else {
        SetHead(m_pTop, m_nTopSize | kPreviousInUse | kInUse); // too small to keep: all marker
    }
    if (m_nSegmentCount <= kMaxSegments) m_aSegments[m_nSegmentCount - 1].m_pEnd = end;
    m_pTop = nullptr;
    m_nTopSize = 0;
}

void ZChunkHeap::SArena::FreeChunk(SHeapChunk* chunk) {
    const SChunkHeapHooks& hooks = m_pHeap->m_hooks;
    const size_t head = LoadHead(chunk);
    size_t size = SizeOf(head);
    SHeapChunk* next = Offset(chunk, size);
    if ((head & kPreviousInUse) == 0) {
        const size_t previousSize = chunk->m_nPreviousFoot;
        chunk = reinterpret_cast<SHeapChunk*>(reinterpret_cast<uint8_t*>(chunk) - previousSize);
        UnlinkFree(chunk, previousSize);
        size += previousSize;
    }
    if (next == m_pTop) {
        m_nTopSize += size;
        m_pTop = chunk;
        SetHead(chunk, m_nTopSize | kPreviousInUse);
        if (hooks.m_pFreeRange != nullptr) hooks.m_pFreeRange(hooks.m_pContext, chunk, m_nTopSize);
        if (m_nTopSize > kTrimThreshold) MaybeTrim();
        return;
    }
    const size_t nextHead = LoadHead(next);
    if ((nextHead & kInUse) == 0) {
        const size_t nextSize = SizeOf(nextHead);
        UnlinkFree(next, nextSize);
        size += nextSize;
        next = Offset(next, nextSize);
    }
    SetHead(chunk, size | kPreviousInUse);
    next->m_nPreviousFoot = size;
    StoreHead(next, LoadHead(next) & ~kPreviousInUse);
    InsertFree(chunk, size);
    if (hooks.m_pFreeRange != nullptr) hooks.m_pFreeRange(hooks.m_pContext, chunk, size);
}

void ZChunkHeap::SArena::MaybeTrim() {
    const size_t granule = m_pHeap->m_nGranule;
    const size_t release = (m_nTopSize - kTrimKeep) & ~(granule - 1);
    if (release < granule || m_pHeap->m_hooks.m_pMoreCore == nullptr) return;
    // Pages can only be given back from the end of what the owner has committed.
    uint8_t* topEnd = reinterpret_cast<uint8_t*>(m_pTop) + m_nTopSize;
    bool released = false;
    SpinLock(m_pHeap->m_nCoreLock);
    const SChunkHeapHooks& hooks = m_pHeap->m_hooks;
    uint8_t* end = nullptr;
    if (hooks.m_pMoreCore(hooks.m_pContext, 0, &end) && end == topEnd) {
        uint8_t* ignored = nullptr;
        released = hooks.m_pMoreCore(hooks.m_pContext, -intptr_t(release), &ignored);
        if (released) m_pHeap->m_nFootprint.fetch_sub(release, std::memory_order_relaxed);
    }
    SpinUnlock(m_pHeap->m_nCoreLock);
    if (!released) return;
    m_nTopSize -= release;
    SetHead(m_pTop, m_nTopSize | kPreviousInUse);
    if (m_nSegmentCount <= kMaxSegments) m_aSegments[m_nSegmentCount - 1].m_pEnd -= release;
}

void ZChunkHeap::SArena::SplitInUse(SHeapChunk* chunk, size_t keep) {
    const size_t head = LoadHead(chunk);
    const size_t size = SizeOf(head);
    if (size - keep < kMinChunk) return;
    SetHead(chunk, keep | (head & kPreviousInUse) | kInUse);
    SHeapChunk* rest = Offset(chunk, keep);
    SetHead(rest, (size - keep) | kPreviousInUse | kInUse);
    FreeChunk(rest);
}

bool ZChunkHeap::SArena::GrowInPlace(SHeapChunk* chunk, size_t chunkSize) {
    const size_t head = LoadHead(chunk);
    const size_t size = SizeOf(head);
    SHeapChunk* next = Offset(chunk, size);
    if (next == m_pTop) {
        if (size + m_nTopSize < chunkSize + kMinChunk) {
            GrowTop(chunkSize - size);
            if (next != m_pTop || size + m_nTopSize < chunkSize + kMinChunk) return false;
        }
        const size_t total = size + m_nTopSize;
        SetHead(chunk, chunkSize | (head & kPreviousInUse) | kInUse);
        m_pTop = Offset(chunk, chunkSize);
        m_nTopSize = total - chunkSize;
        SetHead(m_pTop, m_nTopSize | kPreviousInUse);
        return true;
    }
    const size_t nextHead = LoadHead(next);
    if ((nextHead & kInUse) != 0 || size + SizeOf(nextHead) < chunkSize) return false;
    const size_t nextSize = SizeOf(nextHead);
    UnlinkFree(next, nextSize);
    const size_t total = size + nextSize;
    if (total - chunkSize >= kMinChunk) {
        SetHead(chunk, chunkSize | (head & kPreviousInUse) | kInUse);
        SHeapChunk* rest = Offset(chunk, chunkSize);
        SetHead(rest, (total - chunkSize) | kPreviousInUse);
        Offset(rest, total - chunkSize)->m_nPreviousFoot = total - chunkSize;
        InsertFree(rest, total - chunkSize);
    } else {
        SetHead(chunk, total | (head & kPreviousInUse) | kInUse);
        SHeapChunk* after = Offset(chunk, total);
        StoreHead(after, LoadHead(after) | kPreviousInUse);
    }
    return true;
}

void* ZChunkHeap::SArena::AllocateAligned(size_t chunkSize, size_t alignment) {
    // Room to move the start forward to an aligned address, leaving a whole chunk before it.
    SHeapChunk* chunk = AllocateChunk(chunkSize + alignment + kMinChunk);
    if (chunk == nullptr) return nullptr;
    const uintptr_t block = reinterpret_cast<uintptr_t>(BlockOf(chunk));
    if ((block & (alignment - 1)) != 0) {
        const uintptr_t aligned = (block + kMinChunk + alignment - 1) & ~(alignment - 1);
        const size_t lead = aligned - block;
        const size_t head = LoadHead(chunk);
        const size_t size = SizeOf(head);
        SHeapChunk* moved = Offset(chunk, lead);
        SetHead(chunk, lead | (head & kPreviousInUse) | kInUse);
        SetHead(moved, (size - lead) | kPreviousInUse | kInUse);
        FreeChunk(chunk);
        chunk = moved;
    }
    SplitInUse(chunk, chunkSize);
    return BlockOf(chunk);
}

// ---- statistics -------------------------------------------------------------------------

inline void ZChunkHeap::CountAllocation(SThreadCacheSlot* slot, size_t chunkSize) {
    if (slot != nullptr) {
        chunk_heap_cache::Bump(slot->m_nAllocations, 1);
        chunk_heap_cache::Bump(slot->m_nAllocatedBytes, chunkSize);
    } else {
        m_nAllocations.fetch_add(1, std::memory_order_relaxed);
        m_nUsed.fetch_add(int64_t(chunkSize), std::memory_order_relaxed);
    }
}

inline void ZChunkHeap::CountFree(SThreadCacheSlot* slot, size_t chunkSize) {
    if (slot != nullptr) {
        chunk_heap_cache::Bump(slot->m_nFrees, 1);
        chunk_heap_cache::Bump(slot->m_nFreedBytes, chunkSize);
    } else {
        m_nFrees.fetch_add(1, std::memory_order_relaxed);
        m_nUsed.fetch_sub(int64_t(chunkSize), std::memory_order_relaxed);
    }
}

inline void ZChunkHeap::CountResize(SThreadCacheSlot* slot, size_t oldSize, size_t newSize) {
    if (slot == nullptr) m_nUsed.fetch_add(int64_t(newSize) - int64_t(oldSize), std::memory_order_relaxed);
    else if (newSize > oldSize) chunk_heap_cache::Bump(slot->m_nAllocatedBytes, newSize - oldSize);
    else chunk_heap_cache::Bump(slot->m_nFreedBytes, oldSize - newSize);
}

namespace {

// A statistic of the heap with the given serial: the heap's own count plus what the thread
// caches that serve it have counted and not yet handed back.
template <typename T, typename SlotValue>
T SumWithThreadCaches(uint64_t serial, const std::atomic<T>& own, SlotValue slotValue) {
    SRegistryLock guard;
    T sum = own.load(std::memory_order_relaxed);
    for (SThreadCacheState* t = g_registry.m_pThreads; t != nullptr; t = t->m_pNext)
        for (const SThreadCacheSlot& slot : t->m_aSlots)
            if (slot.m_nSerial == serial) sum += slotValue(slot);
    return sum;
}

uint64_t SlotAllocations(const SThreadCacheSlot& slot) { return slot.m_nAllocations.load(std::memory_order_relaxed); }
uint64_t SlotFrees(const SThreadCacheSlot& slot) { return slot.m_nFrees.load(std::memory_order_relaxed); }
int64_t SlotUsedBytes(const SThreadCacheSlot& slot) {
    return int64_t(slot.m_nAllocatedBytes.load(std::memory_order_relaxed) - slot.m_nFreedBytes.load(std::memory_order_relaxed));
}

} // namespace

uint64_t ZChunkHeap::GetAllocationCount() const {
    return SumWithThreadCaches(m_nSerial, m_nAllocations, &SlotAllocations);
}

uint64_t ZChunkHeap::GetFreeCount() const {
    return SumWithThreadCaches(m_nSerial, m_nFrees, &SlotFrees);
}

int64_t ZChunkHeap::GetUsedBytes() const { return SumWithThreadCaches(m_nSerial, m_nUsed, &SlotUsedBytes); }

// ---- thread caches ----------------------------------------------------------------------

inline SThreadCacheSlot* ZChunkHeap::FindSlot() {
    SThreadCacheSlot* slots = t_chunkHeapCache.m_aSlots;
    for (int i = 0; i < kSlotsPerThread; ++i)
        if (slots[i].m_nSerial == m_nSerial) return &slots[i];
    return FindSlotSlow();
}

SThreadCacheSlot* ZChunkHeap::FindSlotSlow() {
    SThreadCacheState& t = t_chunkHeapCache;
    if (t.m_bExited) return nullptr;
    SRegistryLock guard;
    if (!t.m_bRegistered) {
        if (!platform::CallAtThreadExit(&OnChunkHeapThreadExit, &t)) return nullptr;
        t.m_pPrevious = nullptr;
        t.m_pNext = g_registry.m_pThreads;
        if (g_registry.m_pThreads != nullptr) g_registry.m_pThreads->m_pPrevious = &t;
        g_registry.m_pThreads = &t;
        t.m_bRegistered = true;
    }
    SThreadCacheSlot* chosen = nullptr;
    for (SThreadCacheSlot& slot : t.m_aSlots) {
        if (slot.m_nSerial == 0) {
            chosen = &slot;
            break;
        }
    }
    if (chosen == nullptr) {
        for (SThreadCacheSlot& slot : t.m_aSlots) {
            if (FindLiveHeap(slot.m_nSerial) == nullptr) {
                ResetSlot(&slot); // its heap is gone, and its memory with it
                chosen = &slot;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        chosen = &t.m_aSlots[t.m_nNextVictim++ % kSlotsPerThread];
        FlushSlot(chosen);
    }
    ResetSlot(chosen);
    chosen->m_pHeap = this;
    // The arena with the fewest threads, so that threads rarely share one.
    int32_t arena = 0;
    for (int32_t i = 1; i < kArenaCount; ++i)
        if (m_aArenas[i].m_nThreads.load(std::memory_order_relaxed) < m_aArenas[arena].m_nThreads.load(std::memory_order_relaxed))
            arena = i;
    m_aArenas[arena].m_nThreads.fetch_add(1, std::memory_order_relaxed);
    chosen->m_nArena = arena;
    chosen->m_nSerial = m_nSerial;
    return chosen;
}

void ZChunkHeap::FreeList(void* blocks) {
    SArena* locked = nullptr;
    while (blocks != nullptr) {
        void* next = *static_cast<void**>(blocks);
        SHeapChunk* chunk = ChunkOf(blocks);
        SArena& arena = ArenaOf(chunk);
        if (&arena != locked) {
            if (locked != nullptr) locked->Unlock();
            arena.Lock();
            locked = &arena;
        }
        arena.FreeChunk(chunk);
        blocks = next;
    }
    if (locked != nullptr) locked->Unlock();
}

void ZChunkHeap::FlushSlot(SThreadCacheSlot* slot) {
    ZChunkHeap* heap = slot->m_pHeap;
    for (int c = 0; c < kCacheClasses; ++c) heap->FreeList(slot->m_aBins[c]);
    heap->m_aArenas[slot->m_nArena].m_nThreads.fetch_sub(1, std::memory_order_relaxed);
    heap->m_nAllocations.fetch_add(slot->m_nAllocations.load(std::memory_order_relaxed), std::memory_order_relaxed);
    heap->m_nFrees.fetch_add(slot->m_nFrees.load(std::memory_order_relaxed), std::memory_order_relaxed);
    heap->m_nUsed.fetch_add(SlotUsedBytes(*slot), std::memory_order_relaxed);
    ResetSlot(slot);
}

void ZChunkHeap::FlushThreadCache() {
    SRegistryLock guard;
    for (SThreadCacheSlot& slot : t_chunkHeapCache.m_aSlots)
        if (slot.m_nSerial == m_nSerial) FlushSlot(&slot);
}

void* ZChunkHeap::RefillAndTake(SThreadCacheSlot* slot, int sizeClass) {
    const size_t chunkSize = size_t(sizeClass + 2) * 16;
    const int want = CacheCapacity(sizeClass) / 2;
    SHeapChunk* taken[ComputeCacheCapacity(0) / 2];
    int count = 0;
    SArena& arena = ArenaOfThread(slot);
    arena.Lock();
    // Chunks of exactly this size first (only the small bins hold one size each) ...
    const int bin = int(chunkSize >> 4);
    while (bin < kSmallBins && count < want && arena.m_aBins[bin] != nullptr) {
        SHeapChunk* chunk = arena.m_aBins[bin];
        arena.UnlinkFree(chunk, chunkSize);
        arena.SetHead(chunk, chunkSize | kPreviousInUse | kInUse);
        SHeapChunk* next = Offset(chunk, chunkSize);
        StoreHead(next, LoadHead(next) | kPreviousInUse);
        taken[count++] = chunk;
    }
    // ... else one run cut into several, so that blocks of a size lie together.
    if (count == 0) {
        SHeapChunk* run = arena.AllocateChunk(chunkSize * size_t(want));
        if (run == nullptr) run = arena.AllocateChunk(chunkSize);
        if (run == nullptr) {
            arena.Unlock();
            return nullptr;
        }
        // The run may be 16 bytes longer than asked (too little to split off). A cached chunk
        // must be exactly its list's size, so a lone chunk keeps the rest and is handed out, and
        // a run's last piece with the rest goes back to the arena.
        const size_t total = SizeOf(LoadHead(run));
        const size_t pieces = total / chunkSize;
        for (size_t i = 0; i < pieces; ++i) {
            SHeapChunk* chunk = Offset(run, i * chunkSize);
            arena.SetHead(chunk, chunkSize | kPreviousInUse | kInUse);
            taken[count++] = chunk;
        }
        if (total != pieces * chunkSize) {
            SHeapChunk* last = taken[--count];
            arena.SetHead(last, (total - size_t(count) * chunkSize) | kPreviousInUse | kInUse);
            if (count > 0) arena.FreeChunk(last);
            else taken[count++] = last;
        }
    }
    arena.Unlock();
    // The lowest address is handed out first; the others go to the cache.
    for (int i = count - 1; i >= 1; --i) {
        auto* words = static_cast<uintptr_t*>(BlockOf(taken[i]));
        words[0] = reinterpret_cast<uintptr_t>(slot->m_aBins[sizeClass]);
        words[1] = reinterpret_cast<uintptr_t>(words) ^ kCachedMark;
        slot->m_aBins[sizeClass] = words;
    }
    slot->m_aRoom[sizeClass] = uint16_t(slot->m_aRoom[sizeClass] - (count - 1));
    CountAllocation(slot, SizeOf(LoadHead(taken[0])));
    return BlockOf(taken[0]);
}

void ZChunkHeap::DrainHalf(SThreadCacheSlot* slot, int sizeClass) {
    // The newest half stays (it is likely still in the processor's cache); the rest goes back.
    const int keep = (CacheCapacity(sizeClass) - slot->m_aRoom[sizeClass]) / 2;
    void* drain;
    if (keep == 0) {
        drain = slot->m_aBins[sizeClass];
        slot->m_aBins[sizeClass] = nullptr;
    } else {
        void* last = slot->m_aBins[sizeClass];
        for (int i = 1; i < keep; ++i) last = *static_cast<void**>(last);
        drain = *static_cast<void**>(last);
        *static_cast<void**>(last) = nullptr;
    }
    slot->m_aRoom[sizeClass] = uint16_t(CacheCapacity(sizeClass) - keep);
    FreeList(drain);
}

// ---- public operations ------------------------------------------------------------------

void* ZChunkHeap::AllocateSlow(size_t size) {
    if (size <= kMaxCachedRequest) {
        if (SThreadCacheSlot* slot = FindSlot()) {
            const int sizeClass = int(CacheClassOfRequest(size));
            if (slot->m_aBins[sizeClass] != nullptr) return AllocateCached(m_nSerial, size);
            return RefillAndTake(slot, sizeClass);
        }
    }
    return AllocateLarge(size);
}

void* ZChunkHeap::AllocateLarge(size_t size) {
    if (size > kMaxRequest) return nullptr;
    const size_t chunkSize = RequestToChunk(size);
    SThreadCacheSlot* slot = FindSlot();
    SArena& arena = ArenaOfThread(slot);
    arena.Lock();
    SHeapChunk* chunk = arena.AllocateChunk(chunkSize);
    arena.Unlock();
    if (chunk == nullptr) return nullptr;
    CountAllocation(slot, SizeOf(LoadHead(chunk)));
    return BlockOf(chunk);
}

void* ZChunkHeap::AllocateAligned(size_t size, size_t alignment) {
    if (alignment <= kAlignment) return Allocate(size);
    if ((alignment & (alignment - 1)) != 0) alignment = size_t(1) << (64 - __builtin_clzll(alignment));
    if (size > kMaxRequest || alignment > (size_t(1) << 40)) return nullptr;
    const size_t chunkSize = RequestToChunk(size);
    SThreadCacheSlot* slot = FindSlot();
    SArena& arena = ArenaOfThread(slot);
    arena.Lock();
    void* block = arena.AllocateAligned(chunkSize, alignment);
    arena.Unlock();
    if (block == nullptr) return nullptr;
    CountAllocation(slot, SizeOf(LoadHead(ChunkOf(block))));
    return block;
}

void ZChunkHeap::StopOnBadBlock(const void* block, const char* what) {
    platform::DebugOutputF("#### Heap: %s (block %p) ####\n", what, block);
    platform::FatalExit("#### Heap corruption: stopping ####\n");
}

void ZChunkHeap::FreeSlow(void* block) {
    if (block == nullptr) return;
    if ((reinterpret_cast<uintptr_t>(block) & 15) != 0) StopOnBadBlock(block, "free of a misaligned address");
    SHeapChunk* chunk = ChunkOf(block);
    const size_t head = LoadHead(chunk);
    if ((head & kInUse) == 0) StopOnBadBlock(block, "free of a block that is not in use");
    const size_t size = SizeOf(head);
    if (size < kMinChunk) StopOnBadBlock(block, "free of an address that is no block");
    SThreadCacheSlot* slot = FindSlot();
    if (size <= kMaxCachedChunk && slot != nullptr) {
        const int sizeClass = CacheClassOf(size);
        auto* words = static_cast<uintptr_t*>(block);
        if (words[1] == (reinterpret_cast<uintptr_t>(words) ^ kCachedMark)) {
            for (void* p = slot->m_aBins[sizeClass]; p != nullptr; p = *static_cast<void**>(p))
                if (p == block) StopOnBadBlock(block, "second free of a block");
        }
        if (slot->m_aRoom[sizeClass] == 0) DrainHalf(slot, sizeClass);
        words[0] = reinterpret_cast<uintptr_t>(slot->m_aBins[sizeClass]);
        words[1] = reinterpret_cast<uintptr_t>(words) ^ kCachedMark;
        slot->m_aBins[sizeClass] = block;
        --slot->m_aRoom[sizeClass];
        CountFree(slot, size);
        return;
    }
    SArena& arena = ArenaOf(chunk);
    arena.Lock();
    arena.FreeChunk(chunk);
    arena.Unlock();
    CountFree(slot, size);
}

size_t ZChunkHeap::UsableSize(const void* block) {
    if (block == nullptr) return 0;
    const size_t head = LoadHead(ChunkOf(block));
    if ((head & 3) == 1) return 0;
    return SizeOf(head) - ((head & 3) != 0 ? 8 : 16);
}

int ZChunkHeap::GetArenaIndex(const void* block) {
    return int((LoadHead(ChunkOf(block)) >> kArenaShift) & (kArenaCount - 1));
}

void* ZChunkHeap::ReallocateAligned(void* block, size_t size, size_t alignment) {
    if (block == nullptr) return AllocateAligned(size, alignment);
    if (alignment < kAlignment) alignment = kAlignment;
    if ((alignment & (alignment - 1)) != 0) alignment = size_t(1) << (64 - __builtin_clzll(alignment));
    if (size > kMaxRequest) return nullptr;
    if ((reinterpret_cast<uintptr_t>(block) & 15) != 0) StopOnBadBlock(block, "reallocation of a misaligned address");
    SHeapChunk* chunk = ChunkOf(block);
    const size_t head = LoadHead(chunk);
    if ((head & kInUse) == 0) StopOnBadBlock(block, "reallocation of a block that is not in use");
    const size_t oldSize = SizeOf(head);
    const size_t chunkSize = RequestToChunk(size);
    if ((reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0) {
        SArena& arena = ArenaOf(chunk);
        if (chunkSize <= oldSize) {
            if (oldSize - chunkSize < kMinChunk) return block;
            arena.Lock();
            arena.SplitInUse(chunk, chunkSize);
            arena.Unlock();
            CountResize(FindSlot(), oldSize, chunkSize);
            return block;
        }
        arena.Lock();
        const bool grown = arena.GrowInPlace(chunk, chunkSize);
        const size_t newSize = SizeOf(LoadHead(chunk));
        arena.Unlock();
        if (grown) {
            CountResize(FindSlot(), oldSize, newSize);
            return block;
        }
    }
    void* fresh = AllocateAligned(size, alignment);
    if (fresh == nullptr) return nullptr;
    const size_t keep = oldSize - 8 < size ? oldSize - 8 : size;
    memcpy(fresh, block, keep);
    Free(block);
    return fresh;
}

// ---- checking ---------------------------------------------------------------------------

void ZChunkHeap::SArena::CheckInto(SChunkHeapCheck& result) {
    auto fail = [&result](const char* problem) {
        if (result.m_bValid) {
            result.m_bValid = false;
            result.m_pProblem = problem;
        }
    };
    result.m_nSegments += m_nSegmentCount;
    result.m_nTopBytes += m_nTopSize;
    uint64_t walkedFree = 0, listedFree = 0;
    const uint32_t segments = m_nSegmentCount < uint32_t(kMaxSegments) ? m_nSegmentCount : uint32_t(kMaxSegments);
    const bool complete = m_nSegmentCount <= uint32_t(kMaxSegments);
    for (uint32_t s = 0; s < segments && result.m_bValid; ++s) {
        const bool current = complete && s + 1 == m_nSegmentCount && m_pTop != nullptr;
        auto* chunk = reinterpret_cast<SHeapChunk*>(m_aSegments[s].m_pBase);
        auto* limit = current ? m_pTop : reinterpret_cast<SHeapChunk*>(m_aSegments[s].m_pEnd);
        bool previousInUse = true;
        size_t previousSize = 0;
        while (chunk < limit) {
            const size_t head = LoadHead(chunk);
            const size_t size = SizeOf(head);
            if ((head & ~(kSizeMask | kFlagMask)) != m_nArenaBits) {
                fail("a chunk carries another arena's number");
                break;
            }
            if (((head & kPreviousInUse) != 0) != previousInUse) {
                fail("a chunk's previous-in-use flag does not match its neighbour");
                break;
            }
            if (!current && size >= 16 && Offset(chunk, size) == limit && (head & kInUse) != 0) break; // marker
            if (size < kMinChunk || (size & 15) != 0 || Offset(chunk, size) > limit) {
                fail("a chunk has an impossible size");
                break;
            }
            if ((head & kInUse) == 0) {
                if (!previousInUse) fail("two free chunks are neighbours");
                if (Offset(chunk, size)->m_nPreviousFoot != size) fail("a free chunk's size is not repeated after it");
                ++walkedFree;
                result.m_nFreeBytes += size;
            } else {
                ++result.m_nUsedChunks;
            }
            if ((head & kPreviousInUse) == 0 && chunk->m_nPreviousFoot != previousSize)
                fail("a chunk's record of its free neighbour's size is wrong");
            previousInUse = (head & kInUse) != 0;
            previousSize = size;
            chunk = Offset(chunk, size);
        }
        if (current && result.m_bValid) {
            if (chunk != m_pTop) fail("the last segment does not end at the top chunk");
            else if (!previousInUse) fail("a free chunk lies before the top chunk");
            else if ((LoadHead(m_pTop) & kPreviousInUse) == 0 || SizeOf(LoadHead(m_pTop)) != m_nTopSize)
                fail("the top chunk's head is wrong");
        }
    }
    for (int bin = 0; bin < kBinCount && result.m_bValid; ++bin) {
        const bool marked = (m_aBinMap[bin >> 6] >> (bin & 63) & 1) != 0;
        if (marked != (m_aBins[bin] != nullptr)) fail("the bin map disagrees with a bin");
        if (m_aBins[bin] != nullptr && (m_nBinSummary >> (bin >> 6) & 1) == 0) fail("the bin summary misses a bin");
        SHeapChunk* previous = nullptr;
        for (SHeapChunk* c = m_aBins[bin]; c != nullptr && result.m_bValid; c = c->m_pNext) {
            const size_t head = LoadHead(c);
            if ((head & kInUse) != 0) fail("a chunk in a free list is in use");
            if (BinIndex(SizeOf(head)) != bin) fail("a free chunk is in the wrong list");
            if (c->m_pPrevious != previous) fail("a free list's back link is wrong");
            previous = c;
            ++listedFree;
        }
    }
    result.m_nFreeChunks += listedFree;
    if (result.m_bValid && complete && listedFree != walkedFree)
        fail("the free lists and the chunks disagree on the number of free chunks");
}

SChunkHeapCheck ZChunkHeap::Check() {
    SChunkHeapCheck result{true, nullptr, 0, 0, 0, 0, 0};
    for (SArena& arena : m_aArenas) {
        arena.Lock();
        arena.CheckInto(result);
        arena.Unlock();
    }
    return result;
}
