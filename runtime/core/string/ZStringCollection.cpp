#include "runtime/core/string/ZStringCollection.h"

#include <cstring>
#include <new>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"

namespace {

bool BlockHoldsText(const SStringBlock* block, const char* characters, uint32_t length) {
    return block->m_nLengthPlusOne == length + 1 && std::memcmp(block->Characters(), characters, length) == 0;
}

using ZStripeGuard = platform::ScopedLock<ZStripeLock>;

} // namespace

void ZStripeLock::LockContended() {
    // Spin while the holder finishes its short walk.
    for (int spin = 0; spin < 200; ++spin) {
        uint32_t state = m_nState.load(std::memory_order_relaxed);
        if (state == 0 && m_nState.compare_exchange_weak(state, 1, std::memory_order_acquire,
                                                         std::memory_order_relaxed)) {
            return;
        }
    }
    // Then sleep: mark the lock as waited on, and take it when the exchange finds it free.
    while (m_nState.exchange(2, std::memory_order_acquire) != 0) m_nState.wait(2, std::memory_order_relaxed);
}

uint32_t ZStringCollection::Hash(const char* characters, uint32_t length) {
    return HashMurmur2(characters, length, kHashSeed);
}

SStringBlock* ZStringCollection::FindLiveAndRetain(uint32_t bucket, const char* characters, uint32_t length) {
    for (SStringBlock* block = m_aBuckets[bucket]; block != nullptr; block = block->m_pNext) {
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

SStringBlock* ZStringCollection::Intern(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    const uint32_t bucket = BucketOf(hash);
    ZStripeLock& lock = m_aStripes[StripeOf(hash)].m_Lock;
    {
        ZStripeGuard guard(lock);
        if (SStringBlock* block = FindLiveAndRetain(bucket, characters, length)) return block;
    }

    // A new block is made outside the lock, so that other threads of the stripe need not wait
    // for the allocator; the chain is searched again before the block is linked.
    SStringBlock* fresh = static_cast<SStringBlock*>(MemAlloc(sizeof(SStringBlock) + size_t(length) + 1));
    fresh->m_nLengthPlusOne = length + 1;
    new (&fresh->m_nRefCount) std::atomic<int32_t>(1);
    if (length != 0) std::memcpy(fresh->Characters(), characters, length);
    fresh->Characters()[length] = '\0';

    SStringBlock* found;
    {
        ZStripeGuard guard(lock);
        found = FindLiveAndRetain(bucket, characters, length);
        if (found == nullptr) {
            fresh->m_pNext = m_aBuckets[bucket];
            m_aBuckets[bucket] = fresh;
            return fresh;
        }
    }
    // Another thread linked the same text meanwhile.
    MemFree(fresh);
    return found;
}

void ZStringCollection::Release(SStringBlock* block) {
    if (block->m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) UnlinkAndFree(block);
}

void ZStringCollection::UnlinkAndFree(SStringBlock* block) {
    const uint32_t hash = Hash(block->Characters(), block->Length());
    {
        ZStripeGuard guard(m_aStripes[StripeOf(hash)].m_Lock);
        // By identity, not by text: a fresh block with the same text may sit in the same chain.
        SStringBlock** link = &m_aBuckets[BucketOf(hash)];
        while (*link != nullptr && *link != block) link = &(*link)->m_pNext;
        if (*link == block) *link = block->m_pNext;
    }
    MemFree(block);
}

uint32_t ZStringCollection::CountLiveBlocks(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    ZStripeGuard guard(m_aStripes[StripeOf(hash)].m_Lock);
    uint32_t live = 0;
    for (SStringBlock* block = m_aBuckets[BucketOf(hash)]; block != nullptr; block = block->m_pNext) {
        if (BlockHoldsText(block, characters, length) && block->m_nRefCount.load(std::memory_order_acquire) > 0) {
            ++live;
        }
    }
    return live;
}

int32_t ZStringCollection::GetRefCount(const char* characters, uint32_t length) {
    const uint32_t hash = Hash(characters, length);
    ZStripeGuard guard(m_aStripes[StripeOf(hash)].m_Lock);
    for (SStringBlock* block = m_aBuckets[BucketOf(hash)]; block != nullptr; block = block->m_pNext) {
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
