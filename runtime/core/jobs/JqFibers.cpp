// Fibers for job invocations: when the configuration enables them, each invocation runs on a
// pooled stack of its own, switched to with Boost.Context's fcontext. Two pools: one of small
// stacks for jobs with kJqJobSmallStack, one for the others.
//
// A fiber is one reserved address range: a guard range that is never committed, then the usable
// stack, with the fiber's control record in the last 80 bytes of the committed part. The stack
// grows down from the control record towards the guard, so an overflow faults at once.
#include <boost/context/detail/fcontext.hpp>

#include <atomic>
#include <cstdint>

#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "platform/os/VirtualMemory.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/JqInternal.h"
#include "runtime/core/memory/MemoryManager.h"

#if defined(__SANITIZE_THREAD__)
extern "C" {
void* __tsan_get_current_fiber(void);
void* __tsan_create_fiber(unsigned flags);
void __tsan_destroy_fiber(void* fiber);
void __tsan_switch_to_fiber(void* fiber, unsigned flags);
}
#endif
#if defined(__SANITIZE_ADDRESS__)
extern "C" {
void __sanitizer_start_switch_fiber(void** fakeStackSave, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fakeStackSave, const void** bottomOld, size_t* sizeOld);
}
#endif

namespace {

namespace fctx = boost::context::detail;

using jq_fcontext_t = fctx::fcontext_t;

inline jq_fcontext_t jq_make_fcontext(void* top, size_t size, void (*entry)(fctx::transfer_t)) {
    return fctx::make_fcontext(top, size, entry);
}

inline fctx::transfer_t jq_jump_fcontext(jq_fcontext_t to, void* data) { return fctx::jump_fcontext(to, data); }

constexpr size_t kControlRecordSize = 80;

} // namespace

namespace jq_detail {

struct SJqFiber {
    jq_fcontext_t m_pContext;   // the fiber's context while it is set up
    SJqFiber* m_pLink;          // the fiber it interrupted in the thread's chain, or the next free one
    jq_fcontext_t m_pReturn;    // where the invocation switches back to when it is done
    uint8_t m_nQueue;
    uint8_t m_bSmallStack;
    uint16_t m_nSlot;
    uint32_t m_nBegin;
    uint32_t m_nEnd;
    uint32_t m_nStackSize;
    uint32_t m_nGuardSize;      // the never-committed range below the stack
#if defined(__SANITIZE_THREAD__)
    void* m_pTsanFiber;
    void* m_pTsanReturn;
#endif
#if defined(__SANITIZE_ADDRESS__)
    const void* m_pReturnStackBottom;
    size_t m_nReturnStackSize;
#endif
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
#if defined(__SANITIZE_THREAD__)
    fiber->m_pTsanFiber = __tsan_create_fiber(0);
#endif
    g_pools[small ? 1 : 0].m_nMade.fetch_add(1, std::memory_order_relaxed);
    return fiber;
}

void FiberEntry(fctx::transfer_t from) {
    auto* fiber = static_cast<SJqFiber*>(from.data);
    fiber->m_pReturn = from.fctx;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(nullptr, &fiber->m_pReturnStackBottom, &fiber->m_nReturnStackSize);
#endif
    SJqJob& job = GetQueues()[fiber->m_nQueue].m_aJobs[fiber->m_nSlot];
    job.Callable()->Run(fiber->m_nBegin, fiber->m_nEnd);

#if defined(__SANITIZE_THREAD__)
    __tsan_switch_to_fiber(fiber->m_pTsanReturn, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(nullptr, fiber->m_pReturnStackBottom, fiber->m_nReturnStackSize);
#endif
    jq_jump_fcontext(fiber->m_pReturn, nullptr);
    // Never resumed: the next use of the fiber makes a fresh context on it.
    __builtin_unreachable();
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

    fiber->m_pContext = jq_make_fcontext(fiber, fiber->m_nStackSize - kControlRecordSize, FiberEntry);
#if defined(__SANITIZE_THREAD__)
    fiber->m_pTsanReturn = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(fiber->m_pTsanFiber, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, StackBottom(fiber), fiber->m_nStackSize - kControlRecordSize);
#endif
    jq_jump_fcontext(fiber->m_pContext, fiber);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif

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
#if defined(__SANITIZE_THREAD__)
            __tsan_destroy_fiber(fiber->m_pTsanFiber);
#endif
            Decommit(bottom, stackSize);
            Release(bottom - guard);
            pool.m_nMade.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

int32_t GetFiberCount(bool small) { return g_pools[small ? 1 : 0].m_nMade.load(std::memory_order_relaxed); }

bool IsOnFiber() { return ThreadState().m_pCurrentFiber != nullptr; }

} // namespace jq_detail
