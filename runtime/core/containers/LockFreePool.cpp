#include "runtime/core/containers/LockFreePool.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr uint64_t kEmptyHead = LockFreePool::kNoBlock;

inline uint64_t NextHead(uint64_t head, uint32_t index) { return (((head >> 32) + 1) << 32) | index; }

// The link word of a free block. Another thread may take the block and write to it while a
// stale reader still looks at the link; the compare-and-swap that follows then fails. The link
// is read and written with relaxed atomics so that this benign race stays well defined. The race
// with the new owner's plain writes is the design's, so the thread sanitizer is told to skip the
// read (it cannot see that the swap discards the value).
#if defined(__SANITIZE_THREAD__)
#define VANTOR_POOL_LINK_READ __attribute__((no_sanitize_thread, noinline))
#else
#define VANTOR_POOL_LINK_READ inline
#endif
VANTOR_POOL_LINK_READ uint32_t LoadLink(const uint8_t* block) {
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(block), __ATOMIC_RELAXED);
}
inline void StoreLink(uint8_t* block, uint32_t index) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(block), index, __ATOMIC_RELAXED);
}

} // namespace

IPageAllocator* VirtualRange::GetPageAllocator() const { return ::GetPageAllocator(m_nPageAllocator != 0); }

bool VirtualRange::CommitToNeeded() {
    IPageAllocator* pages = GetPageAllocator();
    if (pages == nullptr || m_pBase == nullptr) return m_nNeeded == 0 && m_nCommitted == 0;
    const uint64_t granule = pages->GetPageSize();
    uint64_t target = (uint64_t(m_nNeeded) + granule - 1) / granule * granule;
    if (target > m_nReserved) target = m_nReserved;
    uint64_t committed = m_nCommitted;
    bool ok = true;
    while (committed < target) {
        if (!pages->Commit(m_pBase + committed, granule, 0)) {
            platform::DebugOutputF("VirtualRange: commit of %llu bytes at %p failed\n",
                                   static_cast<unsigned long long>(granule), m_pBase + committed);
            ok = false;
            break;
        }
        committed += granule;
    }
    if (committed > target) {
        pages->Decommit(m_pBase + target, committed - target);
        committed = target;
    }
    m_nCommitted = uint32_t(committed);
    return ok && committed >= m_nNeeded;
}

LockFreePool::LockFreePool()
    : m_nHead(kEmptyHead), m_pBase(nullptr), m_nBlockSize(0), m_nMaxBlocks(0), m_nGrowthStep(0),
      m_nBlockUnits(0), m_nHandedOut(0), m_range{nullptr, 0, 0, 0, 0}, m_bReportedFull(false) {}

bool LockFreePool::Init(uint32_t blockSize, uint32_t maxBlocks, uint32_t growthStep) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (m_pBase != nullptr) {
        platform::DebugOutputF("LockFreePool::Init: pool at %p is already initialised\n", m_pBase);
        return false;
    }
    const uint64_t size = (uint64_t(blockSize) + 3) & ~uint64_t(3);
    if (size == 0 || maxBlocks == 0 || growthStep == 0) {
        platform::DebugOutputF("LockFreePool::Init: invalid sizes (block %u, maximum %u, step %u)\n", blockSize,
                               maxBlocks, growthStep);
        return false;
    }
    m_range.m_nPageAllocator = 0;
    IPageAllocator* pages = m_range.GetPageAllocator();
    if (pages == nullptr) {
        platform::DebugOutput("LockFreePool::Init: no page allocator is installed\n");
        return false;
    }
    const uint64_t granule = pages->GetPageSize();
    const uint64_t reserve = (size * maxBlocks + granule - 1) / granule * granule;
    if (reserve > 0xFFFFFFFFull) {
        platform::DebugOutputF("LockFreePool::Init: %u blocks of %llu bytes exceed the pool's 4 GiB limit\n",
                               maxBlocks, static_cast<unsigned long long>(size));
        return false;
    }
    void* base = pages->Reserve(reserve, 0);
    if (base == nullptr) {
        platform::DebugOutputF("LockFreePool::Init: reserving %llu bytes failed\n",
                               static_cast<unsigned long long>(reserve));
        return false;
    }
    m_nBlockSize = uint32_t(size);
    m_nMaxBlocks = maxBlocks;
    m_nGrowthStep = growthStep < maxBlocks ? growthStep : maxBlocks;
    m_nBlockUnits = uint32_t(size / 4);
    m_nHandedOut = 0;
    m_pBase = static_cast<uint8_t*>(base);
    m_range.m_pBase = m_pBase;
    m_range.m_nNeeded = 0;
    m_range.m_nCommitted = 0;
    m_range.m_nReserved = uint32_t(reserve);
    m_bReportedFull = false;
    m_nHead.store(kEmptyHead, std::memory_order_release);
    return true;
}

void* LockFreePool::Allocate() {
    for (;;) {
        uint64_t head = m_nHead.load(std::memory_order_acquire);
        const uint32_t index = uint32_t(head);
        if (index != kNoBlock) {
            uint8_t* block = m_pBase + uint64_t(index) * 4;
            const uint32_t next = LoadLink(block);
            if (m_nHead.compare_exchange_weak(head, NextHead(head, next), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                return block;
            }
            continue;
        }
        platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
        if (m_nHead.load(std::memory_order_acquire) != head) continue; // someone returned or grew
        if (!Grow()) return nullptr;
    }
}

bool LockFreePool::Grow() {
    const uint64_t handed = m_nHandedOut;
    const uint64_t room = m_range.m_nReserved > handed ? m_range.m_nReserved - handed : 0;
    const uint64_t fit = m_nBlockSize != 0 ? room / m_nBlockSize : 0;
    if (fit == 0) {
        if (!m_bReportedFull && m_pBase != nullptr) {
            m_bReportedFull = true;
            platform::DebugOutputF("LockFreePool: pool at %p is full (%u bytes in %u-byte blocks); "
                                   "further blocks come from the default allocator\n",
                                   m_pBase, m_range.m_nReserved, m_nBlockSize);
        }
        return false;
    }
    const uint32_t count = uint32_t(fit < m_nGrowthStep ? fit : m_nGrowthStep);
    const uint64_t total = handed + uint64_t(count) * m_nBlockSize;
    m_range.m_nNeeded = uint32_t(total);
    if (total > m_range.m_nCommitted && !m_range.CommitToNeeded()) {
        m_range.m_nNeeded = uint32_t(handed);
        return false;
    }

    // Chain the new blocks, then push the whole chain with one swap.
    const uint32_t firstIndex = uint32_t(handed / 4);
    uint8_t* block = m_pBase + handed;
    for (uint32_t i = 0; i + 1 < count; ++i, block += m_nBlockSize) {
        StoreLink(block, uint32_t((block + m_nBlockSize - m_pBase) / 4));
    }
    uint64_t head = m_nHead.load(std::memory_order_acquire);
    do {
        StoreLink(block, uint32_t(head));
    } while (!m_nHead.compare_exchange_weak(head, NextHead(head, firstIndex), std::memory_order_acq_rel,
                                            std::memory_order_acquire));
    m_nHandedOut = uint32_t(total);
    return true;
}

void LockFreePool::Free(void* block) {
    if (block == nullptr) return;
    if (!Owns(block)) {
        MemFreeAny(block);
        return;
    }
    uint8_t* p = static_cast<uint8_t*>(block);
    const uint32_t index = uint32_t((p - m_pBase) / 4);
    uint64_t head = m_nHead.load(std::memory_order_acquire);
    do {
        StoreLink(p, uint32_t(head));
    } while (!m_nHead.compare_exchange_weak(head, NextHead(head, index), std::memory_order_acq_rel,
                                            std::memory_order_acquire));
}

void LockFreePool::Reset() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    m_nHead.store(kEmptyHead, std::memory_order_release);
    m_nHandedOut = 0;
    if (m_pBase != nullptr) {
        m_range.m_nNeeded = 0;
        m_range.CommitToNeeded();
        if (IPageAllocator* pages = m_range.GetPageAllocator()) pages->Release(m_pBase);
    }
    m_pBase = nullptr;
    m_nBlockSize = m_nMaxBlocks = m_nGrowthStep = m_nBlockUnits = 0;
    m_range.m_pBase = nullptr;
    m_range.m_nNeeded = m_range.m_nCommitted = m_range.m_nReserved = 0;
    m_bReportedFull = false;
}

uint32_t* LockFreePool::ListFreeBlocks(uint32_t* count) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    // A sound list holds at most every block handed out; the bound keeps a damaged one finite.
    const uint32_t limit = m_nBlockSize != 0 ? m_nHandedOut / m_nBlockSize : 0;
    uint32_t n = 0;
    for (uint32_t i = uint32_t(m_nHead.load(std::memory_order_acquire)); i != kNoBlock && n < limit;
         i = LoadLink(m_pBase + uint64_t(i) * 4)) {
        ++n;
    }
    *count = n;
    if (n == 0) return nullptr;
    uint32_t* numbers = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * n));
    uint32_t at = 0;
    for (uint32_t i = uint32_t(m_nHead.load(std::memory_order_acquire)); i != kNoBlock && at < n;
         i = LoadLink(m_pBase + uint64_t(i) * 4)) {
        numbers[at++] = i / m_nBlockUnits;
    }
    return numbers;
}
