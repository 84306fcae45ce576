#include "system/memory/ZAllocatorTempManager.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "system/memory/TempAllocator.h"

namespace {

constexpr STempPageRecord kUnlinkedRecord = {0, 0, ZTempPagePool::kNone, ZTempPagePool::kNone, ZTempPagePool::kNone, 0};

} // namespace

// ---- pool -------------------------------------------------------------------------------

ZTempPagePool::ZTempPagePool() {
    m_aSentinels[0] = kUnlinkedRecord;
    m_aSentinels[1] = kUnlinkedRecord;
    m_aSentinels[0].m_nNextFree = kFreeTail;
    m_aSentinels[1].m_nPreviousFree = kFreeHead;
}

int32_t& ZTempPagePool::ChainHeadOf(TempAllocator* holder) { return holder->m_nChainHead; }

void ZTempPagePool::UnlinkFree(int32_t index) {
    STempPageRecord& r = m_aRecords[index];
    Link(r.m_nPreviousFree).m_nNextFree = r.m_nNextFree;
    Link(r.m_nNextFree).m_nPreviousFree = r.m_nPreviousFree;
    r.m_nNextFree = r.m_nPreviousFree = kNone;
}

void ZTempPagePool::InsertFreeInOrder(int32_t index) {
    const uint64_t address = m_aRecords[index].m_nAddress;
    int32_t previous = kFreeHead;
    int32_t current = m_aSentinels[0].m_nNextFree;
    while (current != kFreeTail && m_aRecords[current].m_nAddress < address) {
        previous = current;
        current = m_aRecords[current].m_nNextFree;
    }
    m_aRecords[index].m_nPreviousFree = previous;
    m_aRecords[index].m_nNextFree = current;
    Link(previous).m_nNextFree = index;
    Link(current).m_nPreviousFree = index;
}

bool ZTempPagePool::TakeFree(int32_t count, TempAllocator* holder, void** address) {
    if (m_nFree < count) return false;
    int32_t& chain = ChainHeadOf(holder);
    for (int32_t b = m_aSentinels[0].m_nNextFree; b != kFreeTail; b = m_aRecords[b].m_nNextFree) {
        if (b + count > m_nRecordCount) continue;
        const STempPageRecord& first = m_aRecords[b];
        bool fits = true;
        for (int32_t k = 1; k < count && fits; ++k) {
            const STempPageRecord& r = m_aRecords[b + k];
            fits = r.m_nBackingId == first.m_nBackingId && r.m_nNextFree != kNone &&
                   r.m_nAddress == first.m_nAddress + uint64_t(k) * m_nPageSize;
        }
        if (!fits) continue;
        for (int32_t k = count - 1; k >= 0; --k) {
            UnlinkFree(b + k);
            m_aRecords[b + k].m_nNextInChain = k == count - 1 ? chain : b + k + 1;
        }
        chain = b;
        m_nFree -= count;
        m_nHandedOut += count;
        *address = reinterpret_cast<void*>(m_aRecords[b].m_nAddress);
        return true;
    }
    return false;
}

void* ZTempPagePool::AllocatePages(int32_t count, TempAllocator* holder) {
    if (count <= 0 || count > kMaxRecords || holder == nullptr) return nullptr;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    void* address = nullptr;
    if (TakeFree(count, holder, &address)) return address;

    if (m_nRecordCount + count > kMaxRecords) {
        platform::DebugOutputF("Temporary page pool %u: %d more pages would pass its %d page records\n", m_nIndex,
                               count, kMaxRecords);
    } else if (!m_provider.IsEmpty()) {
        const STempPageRun run = m_provider(m_nIndex, count);
        if (run.m_pBase != nullptr && run.m_pBase != reinterpret_cast<void*>(~uintptr_t(0))) {
            const int32_t first = m_nRecordCount;
            int32_t& chain = ChainHeadOf(holder);
            for (int32_t i = 0; i < count; ++i) {
                STempPageRecord& r = m_aRecords[first + i];
                r = kUnlinkedRecord;
                r.m_nAddress = reinterpret_cast<uint64_t>(run.m_pBase) + uint64_t(i) * m_nPageSize;
                r.m_nBackingId = run.m_nBackingId;
                r.m_nNextInChain = i + 1 < count ? first + i + 1 : chain;
                r.m_nRunLength = i == 0 ? count : 0;
            }
            m_nRecordCount += count;
            chain = first;
            m_nHandedOut += count;
            return run.m_pBase;
        }
    }

    // Wait for released pages, while any may still come back.
    for (int32_t step = 0; step < m_nWaitSteps; ++step) {
        if (m_nReleaseCount == 0 && m_nHandedOut == 0) break;
        m_lock.Unlock();
        platform::SleepMilliseconds(10);
        if (m_pManager != nullptr) m_pManager->RefreshFence();
        m_lock.Lock();
        ProcessReleases();
        if (TakeFree(count, holder, &address)) return address;
    }
    platform::DebugOutputF("Temporary page pool %u: no %d free pages to be had\n", m_nIndex, count);
    return nullptr;
}

void ZTempPagePool::ReleaseChain(uint64_t fenceValue, int32_t chainHead, TempAllocator* holder) {
    if (chainHead == kNone) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    int32_t pages = 0;
    for (int32_t p = chainHead; p != kNone; p = m_aRecords[p].m_nNextInChain) {
        if (p < 0 || p >= m_nRecordCount || pages > m_nRecordCount) {
            platform::DebugOutputF("Temporary page pool %u: a released chain is damaged; not released\n", m_nIndex);
            return;
        }
        ++pages;
    }
    if (m_nReleaseCount == kMaxReleases) ProcessReleases();
    if (m_nReleaseCount == kMaxReleases) {
        // Join the newest release and wait for the later of the two fences: late, never early.
        STempRelease& newest = m_aReleases[kMaxReleases - 1];
        int32_t tail = newest.m_nChainHead;
        while (m_aRecords[tail].m_nNextInChain != kNone) tail = m_aRecords[tail].m_nNextInChain;
        m_aRecords[tail].m_nNextInChain = chainHead;
        if (int64_t(fenceValue - newest.m_nFenceValue) > 0) newest.m_nFenceValue = fenceValue;
    } else {
        m_aReleases[m_nReleaseCount++] = {kFenceKind, fenceValue, chainHead, holder};
    }
    m_nHandedOut -= pages;
}

void ZTempPagePool::ProcessReleases() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    int32_t kept = 0;
    for (int32_t i = 0; i < m_nReleaseCount; ++i) {
        const STempRelease entry = m_aReleases[i];
        const uint64_t completed =
            m_pManager != nullptr ? m_pManager->GetCompletedFence(uint32_t(entry.m_nFenceKind & 7)) : 0;
        if (int64_t(entry.m_nFenceValue - completed) > 0) {
            m_aReleases[kept++] = entry;
            continue;
        }
        for (int32_t p = entry.m_nChainHead; p != kNone;) {
            const int32_t next = m_aRecords[p].m_nNextInChain;
            m_aRecords[p].m_nNextInChain = kNone;
            InsertFreeInOrder(p);
            ++m_nFree;
            p = next;
        }
    }
    m_nReleaseCount = kept;
}

// ---- manager ----------------------------------------------------------------------------

ZAllocatorTempManager::ZAllocatorTempManager() {
    for (int32_t i = 0; i < kPoolCount; ++i) {
        m_aPools[i].m_nIndex = uint8_t(i);
        m_aPools[i].m_pManager = this;
    }
}

bool ZAllocatorTempManager::ConfigurePool(uint8_t pool, const TempPageProvider& provider,
                                          const TempStoredDelegate& second, uint32_t pageSize,
                                          const TempStoredDelegate& third) {
    if (pool >= kPoolCount) return false;
    ZTempPagePool& p = m_aPools[pool];
    platform::ScopedLock<platform::RecursiveMutex> guard(p.m_lock);
    p.m_provider = provider;
    p.m_secondDelegate = second;
    p.m_nPageSize = pageSize;
    p.m_thirdDelegate = third;
    return true;
}

void ZAllocatorTempManager::SetFenceSource(uint64_t initialValue, const TempFenceQuery& query,
                                           const TempStoredDelegate& second) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    m_aCompleted[ZTempPagePool::kFenceKind].store(initialValue, std::memory_order_release);
    m_fenceQuery = query;
    m_fenceSecond = second;
}

void ZAllocatorTempManager::RefreshFence() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (!m_fenceQuery.IsEmpty())
        m_aCompleted[ZTempPagePool::kFenceKind].store(m_fenceQuery(ZTempPagePool::kFenceKind), std::memory_order_release);
}

void ZAllocatorTempManager::UpdateFences(const SFenceUpdate* updates, int32_t count) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (!m_fenceQuery.IsEmpty())
        m_aCompleted[ZTempPagePool::kFenceKind].store(m_fenceQuery(ZTempPagePool::kFenceKind), std::memory_order_release);
    for (int32_t i = 0; i < count; ++i)
        if (updates[i].m_nKind < 8) m_aCompleted[updates[i].m_nKind].store(updates[i].m_nValue, std::memory_order_release);
    for (ZTempPagePool& pool : m_aPools) pool.ProcessReleases();
}

void ZAllocatorTempManager::UpdateFence(uint32_t kind, uint64_t value) {
    const SFenceUpdate update{kind, value};
    UpdateFences(&update, 1);
}

bool ZAllocatorTempManager::RegisterAllocator(TempAllocator* allocator) {
    if (allocator == nullptr) return false;
    ZTempPagePool* pool = GetPool(allocator->GetPoolIndex());
    if (pool == nullptr) return false;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (pool->m_nAllocatorCount >= ZTempPagePool::kMaxAllocators) {
        platform::DebugOutputF("Temporary page pool %u: more than %d temporary allocators\n", pool->m_nIndex,
                               ZTempPagePool::kMaxAllocators);
        return false;
    }
    pool->m_aAllocators[pool->m_nAllocatorCount++] = allocator;
    return true;
}

bool ZAllocatorTempManager::UnregisterAllocator(TempAllocator* allocator) {
    if (allocator == nullptr) return false;
    ZTempPagePool* pool = GetPool(allocator->GetPoolIndex());
    if (pool == nullptr) return false;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    for (int32_t i = 0; i < pool->m_nAllocatorCount; ++i) {
        if (pool->m_aAllocators[i] != allocator) continue;
        for (int32_t j = i; j + 1 < pool->m_nAllocatorCount; ++j) pool->m_aAllocators[j] = pool->m_aAllocators[j + 1];
        --pool->m_nAllocatorCount;
        return true;
    }
    return false;
}
