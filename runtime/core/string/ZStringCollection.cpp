#include "runtime/core/string/ZStringCollection.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"

namespace {

bool BlockHoldsText(const SStringBlock* block, const char* characters, uint32_t length) {
    return block->m_nLengthPlusOne == length + 1 && std::memcmp(block->Characters(), characters, length) == 0;
}

using ZStripeGuard = platform::ScopedLock<ZStripeLock>;

// Waits here are short (a chain walk or an unlink): spin this many rounds before sleeping or
// yielding.
constexpr int kSpinRounds = 256;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

// ---- stripe lock ---------------------------------------------------------------------------

void ZStripeLock::LockContended() {
    // Spin while the holder finishes its short walk.
    for (int spin = 0; spin < kSpinRounds; ++spin) {
        uint32_t state = m_nState.load(std::memory_order_relaxed);
        if (state == 0 && m_nState.compare_exchange_weak(state, 1, std::memory_order_acquire,
                                                         std::memory_order_relaxed)) {
            return;
        }
        CpuRelax();
    }
    // Then sleep: mark the lock as waited on, and take it when the exchange finds it free.
    while (m_nState.exchange(2, std::memory_order_acquire) != 0) m_nState.wait(2, std::memory_order_relaxed);
}

// ---- chain walkers -------------------------------------------------------------------------

constinit std::atomic<uint64_t> ZChainWalkers::s_nOwnedSlots{0};

// Owns the calling thread's walker slot from its first lookup to the thread's end. A thread that
// found every slot taken tries again on later lookups; once its thread-local objects are being
// destroyed it walks under the lock.
class ZWalkerSlotOwner {
public:
    uint32_t Get() {
        if (m_nSlot == ZChainWalkers::kNoSlot) m_nSlot = ZChainWalkers::Claim();
        return m_nSlot == kRetired ? ZChainWalkers::kNoSlot : m_nSlot;
    }
    ~ZWalkerSlotOwner() {
        if (m_nSlot < ZChainWalkers::kSlots) ZChainWalkers::GiveBack(m_nSlot);
        m_nSlot = kRetired;
    }

private:
    static constexpr uint32_t kRetired = ZChainWalkers::kNoSlot - 1;
    uint32_t m_nSlot = ZChainWalkers::kNoSlot;
};

namespace {
thread_local ZWalkerSlotOwner t_WalkerSlot;
} // namespace

uint32_t ZChainWalkers::SlotOfThisThread() { return t_WalkerSlot.Get(); }

uint32_t ZChainWalkers::Claim() {
    uint64_t owned = s_nOwnedSlots.load(std::memory_order_relaxed);
    while (owned != ~uint64_t(0)) {
        const uint32_t slot = uint32_t(std::countr_zero(~owned));
        if (s_nOwnedSlots.compare_exchange_weak(owned, owned | (uint64_t(1) << slot), std::memory_order_seq_cst,
                                                std::memory_order_relaxed)) {
            return slot;
        }
    }
    return kNoSlot;
}

void ZChainWalkers::GiveBack(uint32_t slot) {
    s_nOwnedSlots.fetch_and(~(uint64_t(1) << slot), std::memory_order_seq_cst);
}

static_assert(ZChainWalkers::kSlots == 64, "the owned slots are the bits of one 64-bit word");

// ---- the collection ------------------------------------------------------------------------

uint32_t ZStringCollection::Hash(const char* characters, uint32_t length) {
    return HashMurmur2(characters, length, kHashSeed);
}

// The walk and the lookup are the whole of interning a known text: both are inlined into Intern.
[[gnu::always_inline]] inline SStringBlock* ZStringCollection::FindLiveAndRetain(uint32_t bucket,
                                                                                const char* characters,
                                                                                uint32_t length) {
    // The links are read in sequentially consistent order: a walker that marked itself after an
    // unlink was made visible never reaches the unlinked block (see WaitForWalkers).
    for (SStringBlock* block = m_aBuckets[bucket].load(std::memory_order_seq_cst); block != nullptr;
         block = block->m_pNext.load(std::memory_order_seq_cst)) {
        if (!BlockHoldsText(block, characters, length)) continue;
        // A block whose count has reached zero is being released by another thread: it must
        // never be revived, so pass over it (a fresh block is made when nothing else matches).
        int32_t count = block->m_nRefCount.load(std::memory_order_relaxed);
        while (count != 0) {
            if (block->m_nRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                                         std::memory_order_relaxed)) {
                return block;
            }
        }
    }
    return nullptr;
}

[[gnu::always_inline]] inline SStringBlock* ZStringCollection::LookUp(SStripe& stripe, uint32_t bucket,
                                                                     const char* characters, uint32_t length) {
    const uint32_t slot = ZChainWalkers::SlotOfThisThread();
    if (slot == ZChainWalkers::kNoSlot) {
        ZStripeGuard guard(stripe.m_Lock);
        return FindLiveAndRetain(bucket, characters, length);
    }
    // Odd while walking. Only this thread writes its mark; the read-modify-write orders the mark
    // before the walk's reads, against the unlinking thread's store of the link and its reading
    // of the marks.
    std::atomic<uint32_t>& mark = stripe.m_aWalkers[slot].m_nSequence;
    const uint32_t walking = mark.fetch_add(1, std::memory_order_seq_cst) + 1;
    SStringBlock* block = FindLiveAndRetain(bucket, characters, length);
    mark.store(walking + 1, std::memory_order_release);
    return block;
}

void ZStringCollection::WaitForWalkers(SStripe& stripe) {
    for (uint64_t owned = ZChainWalkers::OwnedSlots(); owned != 0; owned &= owned - 1) {
        std::atomic<uint32_t>& mark = stripe.m_aWalkers[std::countr_zero(owned)].m_nSequence;
        const uint32_t seen = mark.load(std::memory_order_seq_cst);
        if ((seen & 1) == 0) continue;
        // That walker may have reached the unlinked block: wait until its walk is over.
        for (int spin = 0; mark.load(std::memory_order_acquire) == seen; ++spin) {
            if (spin < kSpinRounds) {
                CpuRelax();
            } else {
                platform::YieldThread();
            }
        }
    }
}

SStringBlock* ZStringCollection::Intern(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    const uint32_t bucket = BucketOf(hash);
    SStripe& stripe = m_aStripes[StripeOf(hash)];
    if (SStringBlock* block = LookUp(stripe, bucket, characters, length)) return block;

    // A new block is made outside the lock, so that other threads of the stripe need not wait
    // for the allocator; the chain is searched again, under the lock, before the block is linked.
    SStringBlock* fresh = static_cast<SStringBlock*>(MemAlloc(sizeof(SStringBlock) + size_t(length) + 1));
    fresh->m_nLengthPlusOne = length + 1;
    new (&fresh->m_nRefCount) std::atomic<int32_t>(1);
    if (length != 0) std::memcpy(fresh->Characters(), characters, length);
    fresh->Characters()[length] = '\0';

    SStringBlock* found;
    {
        ZStripeGuard guard(stripe.m_Lock);
        found = FindLiveAndRetain(bucket, characters, length);
        if (found == nullptr) {
            // Published complete: a walker that sees the new head sees the block's fields.
            new (&fresh->m_pNext) std::atomic<SStringBlock*>(m_aBuckets[bucket].load(std::memory_order_relaxed));
            m_aBuckets[bucket].store(fresh, std::memory_order_release);
            return fresh;
        }
    }
    // Another thread linked the same text meanwhile; nobody else has seen the new block.
    MemFree(fresh);
    return found;
}

void ZStringCollection::Release(SStringBlock* block) {
    if (block->m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) UnlinkAndFree(block);
}

void ZStringCollection::UnlinkAndFree(SStringBlock* block) {
    const uint32_t hash = Hash(block->Characters(), block->Length());
    SStripe& stripe = m_aStripes[StripeOf(hash)];
    {
        ZStripeGuard guard(stripe.m_Lock);
        // By identity, not by text: a fresh block with the same text may sit in the same chain.
        std::atomic<SStringBlock*>* link = &m_aBuckets[BucketOf(hash)];
        for (SStringBlock* next = link->load(std::memory_order_relaxed); next != nullptr && next != block;
             next = link->load(std::memory_order_relaxed)) {
            link = &next->m_pNext;
        }
        // The block keeps its own link, so a walker standing on it goes on along the chain.
        if (link->load(std::memory_order_relaxed) == block) {
            link->store(block->m_pNext.load(std::memory_order_relaxed), std::memory_order_seq_cst);
        }
    }
    // Walkers that may still stand on the block finish first; then nobody can reach it.
    WaitForWalkers(stripe);
    MemFree(block);
}

uint32_t ZStringCollection::CountLiveBlocks(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    ZStripeGuard guard(m_aStripes[StripeOf(hash)].m_Lock);
    uint32_t live = 0;
    for (SStringBlock* block = m_aBuckets[BucketOf(hash)].load(std::memory_order_relaxed); block != nullptr;
         block = block->m_pNext.load(std::memory_order_relaxed)) {
        if (BlockHoldsText(block, characters, length) && block->m_nRefCount.load(std::memory_order_acquire) > 0) {
            ++live;
        }
    }
    return live;
}

int32_t ZStringCollection::GetRefCount(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    ZStripeGuard guard(m_aStripes[StripeOf(hash)].m_Lock);
    for (SStringBlock* block = m_aBuckets[BucketOf(hash)].load(std::memory_order_relaxed); block != nullptr;
         block = block->m_pNext.load(std::memory_order_relaxed)) {
        if (!BlockHoldsText(block, characters, length)) continue;
        int32_t count = block->m_nRefCount.load(std::memory_order_acquire);
        if (count > 0) return count;
    }
    return 0;
}

ZStringCollection* ZStringCollection::Create() {
    void* memory = MemAllocAligned(sizeof(ZStringCollection), alignof(ZStringCollection));
    std::memset(memory, 0, sizeof(ZStringCollection));
    return new (memory) ZStringCollection();
}

namespace string_detail {

constinit std::atomic<ZStringCollection*> g_pCachedStringCollection{nullptr};

ZStringCollection* LookUpStringCollection() {
    return FindOrCreateNamedSingleton("okv_stringcollection", g_pCachedStringCollection, &ZStringCollection::Create);
}

} // namespace string_detail
