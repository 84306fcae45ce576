// Fibers for job invocations: when the configuration enables them, each invocation runs on a
// pooled stack of its own, switched to with Boost.Context's fcontext. Two pools: one of small
// stacks for jobs with kJqJobSmallStack, one for the others.
//
// A fiber is one reserved address range: a guard range that is never committed, then the usable
// stack, with the fiber's control record in the last 80 bytes of the committed part. The stack
// grows down from the control record towards the guard, so an overflow faults at once.
#include <atomic>
#include <cstdint>

#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "platform/os/VirtualMemory.h"
#include "runtime/core/jobs/FiberContext.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/JqInternal.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr size_t kControlRecordSize = 80;

} // namespace

namespace jq_detail {

struct SJqFiber {
    SFiberContext m_Context;    // the invocation's context, made afresh for each invocation
    SJqFiber* m_pLink;          // the fiber it interrupted in the thread's chain, or the next free one
    uint8_t m_nQueue;
    uint8_t m_bSmallStack;
    uint16_t m_nSlot;
    uint32_t m_nBegin;
    uint32_t m_nEnd;
    uint32_t m_nStackSize;
    uint32_t m_nGuardSize;      // the never-committed range below the stack
};
static_assert(sizeof(SJqFiber) <= kControlRecordSize, "the control record lives in the last 80 bytes");

} // namespace jq_detail

using namespace jq_detail;

namespace {

struct SFiberPool {
    std::atomic_flag m_Lock = ATOMIC_FLAG_INIT; // one-bit spin lock
    SJqFiber* m_pHead = nullptr;
    uint32_t m_nTag = 0;                        // rises with every push
    std::atomic<int32_t> m_nMade{0};
};

SFiberPool g_pools[2]; // [0] normal stacks, [1] small stacks

void LockPool(SFiberPool& pool) {
    while (pool.m_Lock.test_and_set(std::memory_order_acquire)) __builtin_ia32_pause();
}
void UnlockPool(SFiberPool& pool) { pool.m_Lock.clear(std::memory_order_release); }

SJqFiber* PopFiber(SFiberPool& pool) {
    LockPool(pool);
    SJqFiber* fiber = pool.m_pHead;
    if (fiber != nullptr) pool.m_pHead = fiber->m_pLink;
    UnlockPool(pool);
    return fiber;
}

void PushFiber(SFiberPool& pool, SJqFiber* fiber) {
    LockPool(pool);
    fiber->m_pLink = pool.m_pHead;
    pool.m_pHead = fiber;
    ++pool.m_nTag;
    UnlockPool(pool);
}

size_t Granularity() {
    IPageAllocator* pages = GetPageAllocator(false);
    size_t size = pages != nullptr ? pages->GetPageSize() : 0;
    return size >= 4096 ? size : 65536;
}

size_t RoundToPages(size_t size) {
    const size_t page = platform::GetSystemPageSize();
    return (size + page - 1) / page * page;
}

void* Reserve(size_t size) {
    IPageAllocator* pages = GetPageAllocator(false);
    return pages != nullptr ? pages->Reserve(size, 0) : platform::ReserveAddressSpace(size);
}
bool Commit(void* address, size_t size) {
    IPageAllocator* pages = GetPageAllocator(false);
    return pages != nullptr ? pages->Commit(address, size, 0) : platform::CommitPages(address, size);
}
void Decommit(void* address, size_t size) {
    IPageAllocator* pages = GetPageAllocator(false);
    if (pages != nullptr) pages->Decommit(address, size);
    else platform::DecommitPages(address, size);
}
void Release(void* base) {
    IPageAllocator* pages = GetPageAllocator(false);
    if (pages != nullptr) pages->Release(base);
    else platform::ReleaseAddressSpace(base);
}

// The start of the reservation and of the committed stack of a fiber.
char* StackBottom(SJqFiber* fiber) {
    return reinterpret_cast<char*>(fiber) + kControlRecordSize - fiber->m_nStackSize;
}

SJqFiber* MakeFiber(uint32_t stackSize, bool small) {
    const size_t guard = Granularity();
    void* base = Reserve(stackSize + guard);
    if (base == nullptr) return nullptr;
    char* bottom = static_cast<char*>(base) + guard;
    if (!Commit(bottom, stackSize)) {
        Release(base);
        return nullptr;
    }
    auto* fiber = reinterpret_cast<SJqFiber*>(bottom + stackSize - kControlRecordSize);
    *fiber = SJqFiber{};
    fiber->m_nStackSize = stackSize;
    fiber->m_nGuardSize = static_cast<uint32_t>(guard);
    fiber->m_bSmallStack = small ? 1 : 0;
    g_pools[small ? 1 : 0].m_nMade.fetch_add(1, std::memory_order_relaxed);
    return fiber;
}

// The invocation's body on its fiber.
void* RunInvocation(void* argument) {
    auto* fiber = static_cast<SJqFiber*>(argument);
    SJqJob& job = GetQueues()[fiber->m_nQueue].m_aJobs[fiber->m_nSlot];
    job.Callable()->Run(fiber->m_nBegin, fiber->m_nEnd);
    return nullptr;
}

} // namespace

void JqRunOnFiber(uint8_t queue, uint16_t slot, uint32_t begin, uint32_t end) {
    SJqJob& job = GetQueues()[queue].m_aJobs[slot];
    if (!FibersEnabled()) {
        job.Callable()->Run(begin, end);
        return;
    }
    const bool small = (job.m_nFlags.load(std::memory_order_relaxed) & kJqJobSmallStack) != 0;
    SFiberPool& pool = g_pools[small ? 1 : 0];
    const uint32_t stackSize = static_cast<uint32_t>(RoundToPages(GetFiberStackSize(small)));
    SJqFiber* fiber = PopFiber(pool);
    if (fiber == nullptr) fiber = MakeFiber(stackSize, small);
    if (fiber == nullptr) {
        // No address space for a fiber: the invocation runs on the thread's own stack.
        job.Callable()->Run(begin, end);
        return;
    }
    fiber->m_nQueue = queue;
    fiber->m_nSlot = slot;
    fiber->m_nBegin = begin;
    fiber->m_nEnd = end;

    SJqThreadState& ts = ThreadState();
    fiber->m_pLink = ts.m_pCurrentFiber;
    ts.m_pCurrentFiber = fiber;

    // A fresh context for each invocation; it switches back only when the invocation is done.
    const size_t usable = fiber->m_nStackSize - kControlRecordSize;
    FiberMake(fiber->m_Context, StackBottom(fiber), usable, RunInvocation, fiber);
    FiberSwitchIn(fiber->m_Context, StackBottom(fiber), usable, nullptr);

    SJqThreadState& after = ThreadState();
    after.m_pCurrentFiber = fiber->m_pLink;
    PushFiber(pool, fiber);
}

namespace jq_detail {

void ReleaseFibers() {
    for (SFiberPool& pool : g_pools) {
        for (;;) {
            SJqFiber* fiber = PopFiber(pool);
            if (fiber == nullptr) break;
            char* bottom = StackBottom(fiber);
            const uint32_t stackSize = fiber->m_nStackSize;
            const uint32_t guard = fiber->m_nGuardSize;
            FiberRelease(fiber->m_Context);
            Decommit(bottom, stackSize);
            Release(bottom - guard);
            pool.m_nMade.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

int32_t GetFiberCount(bool small) { return g_pools[small ? 1 : 0].m_nMade.load(std::memory_order_relaxed); }

bool IsOnFiber() { return ThreadState().m_pCurrentFiber != nullptr; }

} // namespace jq_detail
