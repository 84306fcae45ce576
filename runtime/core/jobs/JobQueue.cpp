// The job queue: records, handles, adding, claiming, running, completing, waiting, groups and
// cancelling. The worker threads, start-up, shutdown and fibers are in JqWorkers.cpp and
// JqFibers.cpp.
//
// Nothing on the paths of adding, taking and finishing a job takes a lock or writes a line that
// every thread writes: a record is taken from a bit map of free records, starting where the
// adding thread took its last one; the job goes to the adding thread's own deque (see
// JqInternal.h); an invocation is claimed by a compare-and-swap on the record; finishing is an
// atomic count of the job's open work, and a parent's count is touched once per batch of
// children (child credits). The queue's lock guards only its shared ready list, which threads
// without a context and full deques use.
#include "runtime/core/jobs/JobQueue.h"

#include <new>

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "runtime/core/jobs/JqInternal.h"

namespace jq_detail {

namespace {

struct SJqQueues {
    SJqQueue m_aQueues[kJqQueueCount];
};

SJqQueues* CreateQueues() {
    // Constructed once in static storage and never destroyed: workers of a process that ends
    // without JqShutdown may still use a queue while static destructors run.
    alignas(SJqQueues) static unsigned char s_storage[sizeof(SJqQueues)];
    SJqQueues* all = new (s_storage) SJqQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i) {
        SJqQueue& q = all->m_aQueues[i];
        q.m_nReadyList.store(0, std::memory_order_relaxed);
        for (std::atomic<uint64_t>& word : q.m_aActive) word.store(0, std::memory_order_relaxed);
        for (std::atomic<uint64_t>& word : q.m_aStocked) word.store(0, std::memory_order_relaxed);
        q.m_nSleepers.store(0, std::memory_order_relaxed);
        q.m_nQueueBits = uint64_t(i) << kQueueShift;
        q.m_nQueueMask = uint64_t(1) << i;
        q.m_bWorkersOnly = 0;
        q.m_nNumGroups = 0;
        // Every record is free except slot 0, which stands for no record.
        for (int32_t w = 0; w < kFreeWords; ++w)
            q.m_aFree[w].m_nBits.store(w == 0 ? ~uint64_t(1) : ~uint64_t(0), std::memory_order_relaxed);
    }
    return all;
}

// Zero-initialised in static storage: the deques' pages are only backed once a thread uses them.
constinit SJqContext g_aContexts[kMaxContexts];

constinit thread_local SJqThreadState t_state{};

constexpr int32_t kAncestorSteps = 64;   // parent links followed to find the waited job
constexpr int32_t kSubtreeSteps = 128;   // shared-list entries searched for descendants (quick look)
constexpr int32_t kDequeScanSteps = 16;  // own-deque entries searched for descendants (quick look)
constexpr int32_t kContextRetryAdds = 1024;

// ---- Contexts -----------------------------------------------------------------------------------

inline std::atomic<uint64_t>& ActiveWord(SJqQueue& q, int32_t context) { return q.m_aActive[context >> 6]; }
inline uint64_t ActiveBit(int32_t context) { return uint64_t(1) << (context & 63); }

bool DequeMaybeEmpty(const SJqDeque& d) {
    return d.m_nTop.load(std::memory_order_seq_cst) >= d.m_nBottom.load(std::memory_order_seq_cst);
}

void ReturnStock(SJqQueue& q, uint64_t held);

void ReleaseContext(SJqThreadState& ts) {
    if (ts.m_pContext == nullptr) return;
    SJqContext* context = ts.m_pContext;
    // Bits of deques that are empty now go (only the owner clears them; deques with entries keep
    // theirs), and the stocks of free records go back to the bit maps.
    SJqQueue* queues = GetQueues();
    for (int32_t q = 0; q < kJqQueueCount; ++q) {
        if (DequeMaybeEmpty(context->m_aDeques[q]))
            ActiveWord(queues[q], ts.m_nContext).fetch_and(~ActiveBit(ts.m_nContext), std::memory_order_relaxed);
        ReturnStock(queues[q], context->m_aStock[q].exchange(0, std::memory_order_acquire));
        queues[q].m_aStocked[ts.m_nContext >> 6].fetch_and(~ActiveBit(ts.m_nContext), std::memory_order_relaxed);
    }
    ts.m_pContext = nullptr;
    ts.m_nContext = 0;
    // Entries left in its deques stay where thieves find them; the next owner carries on.
    context->m_nOwned.store(0, std::memory_order_release);
}

// Gives a thread's context back when the thread ends.
struct SJqThreadExit {
    bool m_bArmed = false;
    ~SJqThreadExit() {
        if (m_bArmed) ReleaseContext(t_state);
    }
};
thread_local SJqThreadExit t_exit;

bool TryOwnContext(SJqThreadState& ts, int32_t index) {
    SJqContext& context = g_aContexts[index];
    if (context.m_nOwned.load(std::memory_order_relaxed) != 0 ||
        context.m_nOwned.exchange(1, std::memory_order_acquire) != 0)
        return false;
    ts.m_pContext = &context;
    ts.m_nContext = index;
    // Threads start looking for free records at different places of the pools.
    for (int32_t q = 0; q < kJqQueueCount; ++q)
        ts.m_aNextSlot[q] = static_cast<uint16_t>((uint32_t(index) * 331u + 1u) & kSlotMask);
    return true;
}

// The calling thread's context: its own, or one taken now; null when none is free (the thread
// then uses the shared ready lists and tries again later).
SJqContext* ContextForAdding(SJqThreadState& ts) {
    if (ts.m_pContext != nullptr) return ts.m_pContext;
    if (ts.m_nContextRetry > 0) {
        --ts.m_nContextRetry;
        return nullptr;
    }
    for (int32_t i = kFirstThreadContext; i < kMaxContexts; ++i) {
        if (TryOwnContext(ts, i)) {
            t_exit.m_bArmed = true;
            return ts.m_pContext;
        }
    }
    ts.m_nContextRetry = kContextRetryAdds;
    return nullptr;
}

// ---- Deques -------------------------------------------------------------------------------------

// A deque entry: the low 32 bits of the job's handle (its slot and the low bits of its
// generation), so that an entry whose job is gone is told from the job now in the record.
inline uint32_t EntryOf(uint64_t handle) { return static_cast<uint32_t>(handle); }
inline uint16_t SlotOfEntry(uint32_t entry) { return static_cast<uint16_t>(entry & kSlotMask); }

// The invocations left to claim of the entry's job: 0 once the record serves another job.
int32_t UnclaimedFor(const SJqJob& job, uint32_t entry) {
    const int32_t unclaimed = UnclaimedOf(job.m_nCountAndStarted.load(std::memory_order_acquire));
    return EntryOf(job.m_nHandle.load(std::memory_order_relaxed)) == entry ? unclaimed : 0;
}

// Owner: appends an entry; false when the deque is full.
bool DequePush(SJqQueue& q, SJqDeque& d, uint32_t entry) {
    const int64_t b = d.m_nOwnBottom;
    // The top only grows: the owner reads it (a line every thief writes) only when the value it
    // saw last says the deque is full.
    if (b - d.m_nTopSeen >= kDequeCapacity) {
        int64_t t = d.m_nTop.load(std::memory_order_seq_cst);
        // Entries left behind by claims that went another way (a waiter claiming the job it waits
        // for, say) collect at the top while no thief comes by: drop them as a thief would.
        while (t < b) {
            const uint32_t oldest = d.m_aEntries[t & (kDequeCapacity - 1)].load(std::memory_order_relaxed);
            if (UnclaimedFor(q.m_aJobs[SlotOfEntry(oldest)], oldest) > 0 ||
                !d.m_nTop.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
                break;
            ++t;
        }
        d.m_nTopSeen = d.m_nTop.load(std::memory_order_seq_cst);
        if (b - d.m_nTopSeen >= kDequeCapacity) return false;
    }
    d.m_aEntries[b & (kDequeCapacity - 1)].store(entry, std::memory_order_relaxed);
    d.m_nBottom.store(b + 1, std::memory_order_release);
    d.m_nOwnBottom = b + 1;
    return true;
}

// Owner: removes the bottom entry (which the caller has looked at); false when a thief took it.
bool DequeRemoveBottom(SJqDeque& d) {
    const int64_t b = d.m_nOwnBottom - 1;
    d.m_nBottom.store(b, std::memory_order_seq_cst);
    int64_t t = d.m_nTop.load(std::memory_order_seq_cst);
    d.m_nTopSeen = t;
    if (t < b) {
        d.m_nOwnBottom = b;
        return true;
    }
    // The last entry: the owner races the thieves for it on the top index.
    const bool won = t == b && d.m_nTop.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst,
                                                                std::memory_order_relaxed);
    d.m_nBottom.store(b + 1, std::memory_order_relaxed);
    return won;
}

// ---- Claiming -----------------------------------------------------------------------------------

// Claims the next invocation of the job the record holds, if it has one left: the invocation
// index, or -1.
int32_t ClaimInvocation(SJqJob& job) {
    uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
    while (StartedOf(word) < CountOf(word)) {
        if (job.m_nCountAndStarted.compare_exchange_weak(word, word + kOneStarted, std::memory_order_acq_rel,
                                                         std::memory_order_acquire))
            return StartedOf(word);
    }
    return -1;
}

bool FullyClaimed(const SJqJob& job) {
    return UnclaimedOf(job.m_nCountAndStarted.load(std::memory_order_acquire)) <= 0;
}

void SetOut(SJqReadyJob& out, uint8_t queue, uint16_t slot, int32_t invocation, const SJqJob& job) {
    out = {queue, slot, invocation, job.m_nHandle.load(std::memory_order_acquire)};
}

// Whether the record at slot is the root or one of its descendants, by its parent links.
bool IsInSubtree(const SJqQueue& q, uint16_t slot, uint16_t root) {
    for (int32_t step = 0; step < kAncestorSteps && slot != 0; ++step) {
        if (slot == root) return true;
        slot = q.m_aJobs[slot].m_nParent.load(std::memory_order_relaxed);
    }
    return false;
}

// Owner: claims an invocation of the job at the bottom of its deque, dropping entries whose jobs
// are fully claimed on the way. With a root, only a job of the root's subtree is taken (the walk
// stops at the first other one). A job with more invocations left stays in the deque for
// others to share.
bool PopOwn(SJqQueue& q, uint8_t index, SJqDeque& d, uint16_t root, SJqReadyJob& out) {
    for (;;) {
        const int64_t b = d.m_nOwnBottom;
        if (b <= d.m_nTop.load(std::memory_order_acquire)) {
            // Empty, and only this thread adds to it: its bit may go until the next push.
            const int32_t self = t_state.m_nContext;
            std::atomic<uint64_t>& word = ActiveWord(q, self);
            if ((word.load(std::memory_order_relaxed) & ActiveBit(self)) != 0)
                word.fetch_and(~ActiveBit(self), std::memory_order_relaxed);
            return false;
        }
        const uint32_t entry = d.m_aEntries[(b - 1) & (kDequeCapacity - 1)].load(std::memory_order_relaxed);
        const uint16_t slot = SlotOfEntry(entry);
        SJqJob& job = q.m_aJobs[slot];
        const int32_t unclaimed = UnclaimedFor(job, entry);
        if (unclaimed <= 0) {
            DequeRemoveBottom(d);
            continue;
        }
        if (root != 0 && !IsInSubtree(q, slot, root)) return false;
        if (unclaimed == 1 && !DequeRemoveBottom(d)) continue; // a thief took the entry
        const int32_t invocation = ClaimInvocation(job);
        if (invocation < 0) continue;
        if (unclaimed > 1 && FullyClaimed(job)) DequeRemoveBottom(d);
        SetOut(out, index, slot, invocation, job);
        return true;
    }
}

enum class ESteal { kTaken, kEmpty, kOther }; // kOther: not taken, entries may be left

// Thief: claims an invocation of the job at the top of another context's deque, dropping
// entries whose jobs are fully claimed on the way. With a root, only a job of the root's
// subtree is taken (kOther when the top entry is another job).
ESteal StealTop(SJqQueue& q, uint8_t index, SJqDeque& d, uint16_t root, SJqReadyJob& out) {
    for (;;) {
        int64_t t = d.m_nTop.load(std::memory_order_seq_cst);
        const int64_t b = d.m_nBottom.load(std::memory_order_seq_cst);
        if (t >= b) return ESteal::kEmpty;
        const uint32_t entry = d.m_aEntries[t & (kDequeCapacity - 1)].load(std::memory_order_relaxed);
        const uint16_t slot = SlotOfEntry(entry);
        SJqJob& job = q.m_aJobs[slot];
        const int32_t unclaimed = UnclaimedFor(job, entry);
        if (unclaimed <= 0) {
            d.m_nTop.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed);
            continue;
        }
        if (root != 0 && !IsInSubtree(q, slot, root)) return ESteal::kOther;
        // Another thread took the entry: leave this deque to it for now rather than fight over
        // its top (each try moves the line that its owner pushes on). More may be left in it.
        if (unclaimed == 1 &&
            !d.m_nTop.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
            t_state.m_bLostRace = true;
            return ESteal::kOther;
        }
        const int32_t invocation = ClaimInvocation(job);
        if (invocation < 0) continue;
        if (unclaimed > 1 && FullyClaimed(job))
            d.m_nTop.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed);
        SetOut(out, index, slot, invocation, job);
        return ESteal::kTaken;
    }
}

// Claims an invocation of a job of the root's subtree anywhere in the deque's entries, without
// removing the entry (it is dropped later by whoever finds it fully claimed). Entries may change
// under the walk; any claim made is still a valid one.
bool ScanDeque(SJqQueue& q, uint8_t index, SJqDeque& d, uint16_t root, int32_t limit, bool fromBottom,
               SJqReadyJob& out) {
    const int64_t t = d.m_nTop.load(std::memory_order_acquire);
    const int64_t b = d.m_nBottom.load(std::memory_order_acquire);
    int64_t n = b - t;
    if (n <= 0) return false;
    if (n > kDequeCapacity) n = kDequeCapacity;
    if (n > limit) n = limit;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t at = fromBottom ? b - 1 - i : t + i;
        const uint32_t entry = d.m_aEntries[at & (kDequeCapacity - 1)].load(std::memory_order_relaxed);
        const uint16_t slot = SlotOfEntry(entry);
        if (slot == 0) continue;
        SJqJob& job = q.m_aJobs[slot];
        if (UnclaimedFor(job, entry) <= 0 || !IsInSubtree(q, slot, root)) continue;
        const int32_t invocation = ClaimInvocation(job);
        if (invocation >= 0) {
            SetOut(out, index, slot, invocation, job);
            return true;
        }
    }
    return false;
}

// Visits the contexts whose bit is set in the queue's mask, starting after `self` so that thieves
// spread over the deques, until the visitor returns true. Only a deque's owner sets and clears
// its bit (set after a push, cleared when it finds its deque empty), so a bit is never clear
// while the deque has entries; a set bit may belong to a deque that thieves have emptied.
template <typename Visit>
bool ForActiveContexts(SJqQueue& q, int32_t self, Visit&& visit) {
    const int32_t start = self + 1;
    for (int32_t k = 0; k <= kActiveWords; ++k) {
        const int32_t w = ((start >> 6) + k) % kActiveWords;
        uint64_t bits = q.m_aActive[w].load(std::memory_order_seq_cst);
        if (self >= 0 && w == (self >> 6)) bits &= ~ActiveBit(self);
        // The starting word in two parts: the bits from `start` on first, the ones before it last.
        if (k == 0) bits &= ~uint64_t(0) << (start & 63);
        else if (k == kActiveWords) bits &= ~(~uint64_t(0) << (start & 63));
        for (; bits != 0; bits &= bits - 1) {
            const int32_t context = w * 64 + __builtin_ctzll(bits);
            if (visit(g_aContexts[context])) return true;
        }
    }
    return false;
}

// ---- Shared ready list (queue lock held) --------------------------------------------------------

inline uint16_t HeadOf(uint32_t list) { return static_cast<uint16_t>(list & 0xFFFFu); }
inline uint16_t TailOf(uint32_t list) { return static_cast<uint16_t>(list >> 16); }

bool InReadyList(const SJqQueue& q, uint16_t slot) {
    return q.m_aJobs[slot].m_nReadyPrev.load(std::memory_order_relaxed) != 0 ||
           HeadOf(q.m_nReadyList.load(std::memory_order_relaxed)) == slot;
}

void ReadyAppend(SJqQueue& q, uint16_t slot) {
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    const uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    job.m_nReadyNext.store(0, std::memory_order_relaxed);
    job.m_nReadyPrev.store(tail, std::memory_order_relaxed);
    if (tail != 0) q.m_aJobs[tail].m_nReadyNext.store(slot, std::memory_order_relaxed);
    else head = slot;
    // Release: a thread that reads the new list without the lock sees the record filled.
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(slot) << 16), std::memory_order_release);
}

void ReadyUnlink(SJqQueue& q, uint16_t slot) {
    if (!InReadyList(q, slot)) return;
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    const uint16_t prev = job.m_nReadyPrev.load(std::memory_order_relaxed);
    const uint16_t next = job.m_nReadyNext.load(std::memory_order_relaxed);
    if (prev != 0) q.m_aJobs[prev].m_nReadyNext.store(next, std::memory_order_relaxed);
    else head = next;
    if (next != 0) q.m_aJobs[next].m_nReadyPrev.store(prev, std::memory_order_relaxed);
    else tail = prev;
    job.m_nReadyNext.store(0, std::memory_order_relaxed);
    job.m_nReadyPrev.store(0, std::memory_order_relaxed);
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(tail) << 16), std::memory_order_release);
}

// Drops fully claimed jobs from the front of the shared list (queue lock held).
void PruneReadyHead(SJqQueue& q) {
    for (;;) {
        const uint16_t head = HeadOf(q.m_nReadyList.load(std::memory_order_relaxed));
        if (head == 0 || !FullyClaimed(q.m_aJobs[head])) return;
        ReadyUnlink(q, head);
    }
}

// Takes the queue's lock while its shared list has jobs; false (lock not taken) once it is empty.
bool LockWhileReady(SJqQueue& q) {
    for (uint32_t spins = 0; !q.m_Lock.TryLock(); ++spins) {
        if (HeadOf(q.m_nReadyList.load(std::memory_order_acquire)) == 0) return false;
        if (spins < 64) {
            for (uint32_t i = 0; i < (1u << (spins < 6 ? spins : 6)); ++i) __builtin_ia32_pause();
        } else {
            platform::YieldThread(); // the holder may have been preempted
        }
    }
    return true;
}

// Claims from the first job of the shared list (queue lock held).
bool TakeFromSharedLocked(SJqQueue& q, uint8_t index, SJqReadyJob& out) {
    PruneReadyHead(q);
    const uint16_t first = HeadOf(q.m_nReadyList.load(std::memory_order_relaxed));
    if (first == 0) return false;
    SJqJob& job = q.m_aJobs[first];
    const int32_t invocation = ClaimInvocation(job);
    if (invocation < 0) return false;
    if (FullyClaimed(job)) ReadyUnlink(q, first);
    SetOut(out, index, first, invocation, job);
    return true;
}

bool TakeFromShared(SJqQueue& q, uint8_t index, SJqReadyJob& out) {
    if (HeadOf(q.m_nReadyList.load(std::memory_order_acquire)) == 0) return false;
    if (!LockWhileReady(q)) return false;
    const bool taken = TakeFromSharedLocked(q, index, out);
    q.m_Lock.Unlock();
    return taken;
}

// Claims an unstarted invocation of a job of the root's subtree in the shared list, walked back
// from its tail (newest first) without the lock. A link that changes under the walk can only
// lead to another job's invocation, which is a valid claim as well, or end the walk early.
bool ScanShared(SJqQueue& q, uint8_t index, uint16_t root, int32_t steps, SJqReadyJob& out) {
    uint16_t slot = TailOf(q.m_nReadyList.load(std::memory_order_acquire));
    for (int32_t step = 0; step < steps && slot != 0; ++step) {
        SJqJob& job = q.m_aJobs[slot];
        if (!FullyClaimed(job) && IsInSubtree(q, slot, root)) {
            const int32_t invocation = ClaimInvocation(job);
            if (invocation >= 0) {
                SetOut(out, index, slot, invocation, job);
                return true;
            }
        }
        slot = job.m_nReadyPrev.load(std::memory_order_relaxed);
    }
    return false;
}

// ---- Records ------------------------------------------------------------------------------------

// Makes the handle of a record just taken: the slot's last handle one generation on, so each
// handle of a slot is larger than the one before and a handle of a completed job keeps reading
// as finished. The record this thread most likely takes next was completed by another thread:
// it starts moving here now, while this one is filled.
uint64_t StartRecord(SJqQueue& q, uint32_t slot) {
    const char* next = reinterpret_cast<const char*>(&q.m_aJobs[(slot + 1) & kSlotMask]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + 64, 1);
    SJqJob& job = q.m_aJobs[slot];
    const uint64_t done = job.m_nDoneHandle.load(std::memory_order_relaxed) & kCounterMask;
    const uint64_t counter = ((((done >> kSlotBits) + 1) << kSlotBits) | slot) & kCounterMask;
    const uint64_t handle = counter | q.m_nQueueBits;
    job.m_nHandle.store(handle, std::memory_order_release);
    return handle;
}

// Takes free records from the bit map, searching from the thread's place in the pool: with
// `half` the free ones of a whole half-word (up to 32, returned as a mask in `taken`), else one.
// The slot of the first record taken, or 0 when the map has none.
uint32_t TakeFromFreeMap(SJqQueue& q, uint8_t index, bool half, uint32_t& taken) {
    SJqThreadState& ts = t_state;
    const uint32_t from = ts.m_aNextSlot[index];
    // The starting word twice: first its slots from `from` on, at the end the ones before.
    for (int32_t k = 0; k <= kFreeWords; ++k) {
        const int32_t w = int32_t(((from >> 6) + uint32_t(k)) % kFreeWords);
        const uint64_t part = k == 0 ? ~uint64_t(0) << (from & 63)
                                     : (k == kFreeWords ? ~(~uint64_t(0) << (from & 63)) : ~uint64_t(0));
        std::atomic<uint64_t>& word = q.m_aFree[w].m_nBits;
        uint64_t bits = word.load(std::memory_order_relaxed) & part;
        while (bits != 0) {
            const int32_t first = __builtin_ctzll(bits);
            const uint64_t want = half ? (first < 32 ? 0xFFFFFFFFull : 0xFFFFFFFF00000000ull) & part
                                       : uint64_t(1) << first;
            const uint64_t before = word.fetch_and(~want, std::memory_order_acquire);
            const uint64_t got = before & want;
            if (got != 0) {
                const uint32_t slot = uint32_t(w) * 64 + uint32_t(__builtin_ctzll(got));
                taken = half ? static_cast<uint32_t>(first < 32 ? got : got >> 32) : 1;
                ts.m_aNextSlot[index] = static_cast<uint16_t>(
                    ((uint32_t(w) * 64 + (half ? (first < 32 ? 32u : 64u) : uint32_t(first) + 1)) & kSlotMask));
                return slot;
            }
            bits = before & ~want & part;
        }
    }
    return 0;
}

// Returns the records of a stock (taken out of it) to the bit map.
void ReturnStock(SJqQueue& q, uint64_t held) {
    if (uint32_t(held) == 0) return;
    const uint32_t halfIndex = uint32_t(held >> 32) - 1;
    q.m_aFree[halfIndex >> 1].m_nBits.fetch_or(uint64_t(uint32_t(held)) << ((halfIndex & 1) * 32),
                                               std::memory_order_release);
}

// Returns the records of other threads' stocks to the bit map (the map was found empty). Only a
// stock's owner sets and clears its bit in the queue's mask (set after filling it, cleared when it
// finds it empty), so a stock with records always has its bit.
bool ReclaimStocks(SJqQueue& q, uint8_t index) {
    bool any = false;
    for (int32_t w = 0; w < kActiveWords; ++w) {
        for (uint64_t owners = q.m_aStocked[w].load(std::memory_order_acquire); owners != 0; owners &= owners - 1) {
            std::atomic<uint64_t>& stock = g_aContexts[w * 64 + __builtin_ctzll(owners)].m_aStock[index];
            if (uint32_t(stock.load(std::memory_order_relaxed)) == 0) continue;
            const uint64_t held = stock.exchange(0, std::memory_order_acquire);
            any = any || uint32_t(held) != 0;
            ReturnStock(q, held);
        }
    }
    return any;
}

// Takes a free record and returns its new handle. A thread with a context takes from its stock,
// refilled 32 records at a time from the bit map (searched from the thread's place in the pool:
// each thread goes round the pool in turn, so threads adding at once mostly look at different
// words, and a record is reused as late as possible). While there is none, the thread runs other
// jobs until one is freed.
uint64_t TakeRecord(SJqQueue& q, uint8_t index) {
    SJqThreadState& ts = t_state;
    SJqContext* context = ContextForAdding(ts);
    std::atomic<uint64_t>* stock = context != nullptr ? &context->m_aStock[index] : nullptr;
    for (;;) {
        if (stock != nullptr) {
            for (uint64_t held = stock->load(std::memory_order_relaxed); uint32_t(held) != 0;) {
                const uint64_t bit = held & (~held + 1) & 0xFFFFFFFFull;
                const uint64_t before = stock->fetch_and(~bit, std::memory_order_acquire);
                if ((before & bit) != 0) {
                    const uint32_t slot = (uint32_t(before >> 32) - 1) * kStockSlots + uint32_t(__builtin_ctzll(bit));
                    return StartRecord(q, slot);
                }
                held = before; // emptied by another thread
            }
            // Empty: the stock's bit may go until it is filled again.
            std::atomic<uint64_t>& stocked = q.m_aStocked[ts.m_nContext >> 6];
            if ((stocked.load(std::memory_order_relaxed) & ActiveBit(ts.m_nContext)) != 0)
                stocked.fetch_and(~ActiveBit(ts.m_nContext), std::memory_order_relaxed);
        }
        uint32_t taken = 0;
        const uint32_t slot = TakeFromFreeMap(q, index, stock != nullptr, taken);
        if (slot != 0) {
            // The rest of a half-word becomes the stock (which is empty: only its owner fills it).
            if (stock != nullptr && (taken & (taken - 1)) != 0) {
                stock->store(StockOf(slot / kStockSlots, taken & (taken - 1)), std::memory_order_release);
                q.m_aStocked[ts.m_nContext >> 6].fetch_or(ActiveBit(ts.m_nContext), std::memory_order_release);
            }
            return StartRecord(q, slot);
        }
        if (ReclaimStocks(q, index)) continue;
        // The pool is full.
        if (!HelpOnce(true)) platform::YieldThread();
    }
}

// Fills a taken record except its count-and-started word. The record may still be listed in the
// shared ready list from its last use: its links are only changed under the lock.
void FillRecord(SJqQueue& q, uint64_t handle, uint16_t parentSlot, const JqCallableBase* callable, int32_t total,
                int32_t flags, int32_t count) {
    SJqJob& job = q.m_aJobs[SlotOf(handle)];
    job.m_nTotal.store(total, std::memory_order_relaxed);
    job.m_nFlags.store(flags, std::memory_order_relaxed);
    job.m_nOpen.store(uint64_t(uint32_t(count)) << 32, std::memory_order_relaxed);
    if (callable != nullptr) memcpy(job.m_aCallable, static_cast<const void*>(callable), kJqCallableSize);
    job.m_nParent.store(parentSlot, std::memory_order_relaxed);
}

// Makes the job claimable: with release, so that a claim that reads the word sees the record
// filled.
void Publish(SJqJob& job, int32_t count, int32_t started) {
    job.m_nCountAndStarted.store(uint64_t(uint32_t(count)) | (uint64_t(uint32_t(started)) << 32),
                                 std::memory_order_release);
}

// Counts the new child in the parent's open work: from the credits of the thread's top stack
// entry (the parent's invocation or group, which is open, so the parent cannot complete under
// the new child), reserving a new batch when they are used up.
void CountChild(SJqQueue& q, SJqStackEntry& parentEntry) {
    if (parentEntry.m_nCredits == 0) {
        q.m_aJobs[SlotOf(parentEntry.m_nHandle)].m_nOpen.fetch_add(kChildCredits, std::memory_order_relaxed);
        parentEntry.m_nCredits = kChildCredits;
    }
    --parentEntry.m_nCredits;
}

// ---- Completion (no lock) -----------------------------------------------------------------------

// Wakes the threads sleeping on the queue's condition variable, if any. A sleeper counts itself
// and checks its job while holding the wait lock, which it keeps until it sleeps; this side
// changes the job first and looks at the count after a full fence, so either the sleeper sees
// the change or this sees the sleeper (and takes the wait lock only once it sleeps).
void WakeSleepers(SJqQueue& q) {
    FullFence();
    if (q.m_nSleepers.load(std::memory_order_relaxed) == 0) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_WaitLock);
    q.m_Condition.WakeAll();
}

// Counts `amount` of the job's open work as done; the thread that brings it to 0 completes the
// job and then counts its parent down by one, and so on up.
void CloseWork(SJqQueue& q, uint16_t slot, uint64_t amount) {
    while (slot != 0) {
        SJqJob& job = q.m_aJobs[slot];
        const uint64_t before = job.m_nOpen.fetch_sub(amount, std::memory_order_acq_rel);
        if (before != amount) {
            // Waiters that ignore children may go once the last own invocation returned.
            if (OwnOpenOf(amount) != 0 && OwnOpenOf(before - amount) == 0) WakeSleepers(q);
            return;
        }
        // Read before the record is freed: a new job may take it the moment it is done.
        const uint16_t parentSlot = job.m_nParent.load(std::memory_order_relaxed);
        // From here on the job reads as finished, and then the record is free.
        job.m_nDoneHandle.store(job.m_nHandle.load(std::memory_order_relaxed), std::memory_order_release);
        q.m_aFree[slot >> 6].m_nBits.fetch_or(uint64_t(1) << (slot & 63), std::memory_order_release);
        WakeSleepers(q);
        slot = parentSlot;
        amount = 1;
    }
}

// ---- Finding work -------------------------------------------------------------------------------

bool MayTakeQueue(const SJqThreadState& ts, const SJqQueue& q, int32_t index) {
    if (ts.m_nQueueMask != 0) return ((ts.m_nQueueMask >> index) & 1) != 0;
    return q.m_bWorkersOnly == 0;
}

bool TryTakeFromQueue(uint8_t index, SJqReadyJob& out) {
    SJqThreadState& ts = t_state;
    SJqQueue& q = GetQueues()[index];
    // Own newest jobs first, then the shared list, then the oldest jobs of other threads.
    if (ts.m_pContext != nullptr && PopOwn(q, index, ts.m_pContext->m_aDeques[index], 0, out)) return true;
    if (TakeFromShared(q, index, out)) return true;
    const int32_t self = ts.m_pContext != nullptr ? ts.m_nContext : -1;
    return ForActiveContexts(q, self, [&](SJqContext& c) {
        return StealTop(q, index, c.m_aDeques[index], 0, out) == ESteal::kTaken;
    });
}

// Claims an unstarted invocation of the waited job or one of its descendants. Where they are
// found: the children a job adds go to the deque of the thread running it, so a thread waiting
// for its own children finds them at the bottom of its deque; the waited job itself may still be
// unclaimed; children of the waited job's runners are at the top of those threads' deques. A
// thorough search also walks every deque and the whole shared list, so a waiter always finds its
// work in the end.
bool FindSubtreeWork(uint8_t index, uint64_t handle, bool thorough, SJqReadyJob& out) {
    SJqThreadState& ts = t_state;
    SJqQueue& q = GetQueues()[index];
    if (!MayTakeQueue(ts, q, index)) return false;
    const uint16_t root = SlotOf(handle);
    SJqJob& rootJob = q.m_aJobs[root];
    if (rootJob.m_nHandle.load(std::memory_order_acquire) != handle ||
        IsDone(handle, rootJob.m_nDoneHandle.load(std::memory_order_acquire)))
        return false;

    SJqDeque* own = ts.m_pContext != nullptr ? &ts.m_pContext->m_aDeques[index] : nullptr;
    if (own != nullptr && PopOwn(q, index, *own, root, out)) return true;

    // The waited job itself: it is often a job just added that nobody took yet. Should the
    // record have passed to a new job meanwhile, the claim is one of that job's.
    const int32_t self = ClaimInvocation(rootJob);
    if (self >= 0) {
        SetOut(out, index, root, self, rootJob);
        return true;
    }

    if (own != nullptr && ScanDeque(q, index, *own, root, thorough ? kDequeCapacity : kDequeScanSteps, true, out))
        return true;
    if (ScanShared(q, index, root, thorough ? kJqJobsPerQueue : kSubtreeSteps, out)) return true;
    const int32_t selfContext = ts.m_pContext != nullptr ? ts.m_nContext : -1;
    return ForActiveContexts(q, selfContext, [&](SJqContext& c) {
        SJqDeque& d = c.m_aDeques[index];
        if (StealTop(q, index, d, root, out) == ESteal::kTaken) return true;
        return thorough && ScanDeque(q, index, d, root, kDequeCapacity, false, out);
    });
}

bool TakeForThread(bool listMode, SJqReadyJob& out) {
    const SJqThreadState& ts = t_state;
    if (listMode && ts.m_nNumQueues > 0) return JqTakeReadyJob(ts.m_aQueues, ts.m_nNumQueues, out);
    return JqTakeReadyJob(nullptr, 0, out);
}

bool OwnInvocationsDone(const SJqJob& job, uint64_t handle) {
    if (job.m_nHandle.load(std::memory_order_acquire) != handle) return true; // reused: finished
    return OwnOpenOf(job.m_nOpen.load(std::memory_order_acquire)) == 0;
}

// Puts a published job where threads looking for work find it, and wakes workers for it.
void MakeReady(SJqQueue& q, uint8_t index, uint64_t handle, int32_t invocations) {
    const uint16_t slot = SlotOf(handle);
    SJqThreadState& ts = t_state;
    SJqContext* context = ts.m_pContext;
    if (context != nullptr && DequePush(q, context->m_aDeques[index], EntryOf(handle))) {
        // The entry before the sleepers are looked at, the bit before them too: a worker about to
        // sleep counts itself before it looks at the bits and deques (WakeWorkers).
        FullFence();
        std::atomic<uint64_t>& word = ActiveWord(q, ts.m_nContext);
        const uint64_t bit = ActiveBit(ts.m_nContext);
        if ((word.load(std::memory_order_seq_cst) & bit) == 0) word.fetch_or(bit, std::memory_order_seq_cst);
    } else {
        {
            platform::ScopedLock<JqSpinLock> guard(q.m_Lock);
            ReadyUnlink(q, slot); // still listed from its last use
            ReadyAppend(q, slot);
        }
        FullFence();
    }
    WakeWorkers(index, invocations);
}

} // namespace

SJqQueue* GetQueues() {
    static SJqQueues* s_all = CreateQueues();
    return s_all->m_aQueues;
}

int32_t CountFreeRecords(const SJqQueue& q) {
    // By the records themselves: free ones may be in the bit map or in a thread's stock.
    int32_t free = 0;
    for (int32_t slot = 1; slot < kJqJobsPerQueue; ++slot) {
        const SJqJob& job = q.m_aJobs[slot];
        free += job.m_nHandle.load(std::memory_order_acquire) == job.m_nDoneHandle.load(std::memory_order_acquire);
    }
    return free;
}

bool ResetQueues(uint64_t workersOnlyBits) {
    SJqQueue* queues = GetQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i)
        if (CountFreeRecords(queues[i]) != kJqJobsPerQueue - 1) return false;
    // Records and counters stay as they are: handles of jobs run before the start must keep
    // reading as finished.
    for (int32_t i = 0; i < kJqQueueCount; ++i) {
        platform::ScopedLock<JqSpinLock> guard(queues[i].m_Lock);
        queues[i].m_bWorkersOnly = static_cast<uint8_t>((workersOnlyBits >> i) & 1);
    }
    return true;
}

SJqThreadState& ThreadState() { return t_state; }

void AttachWorkerContext(int32_t worker) {
    SJqThreadState& ts = t_state;
    if (ts.m_pContext != nullptr || worker < 0 || worker >= kFirstThreadContext) return;
    TryOwnContext(ts, worker);
}

void DetachContext() { ReleaseContext(t_state); }

bool MayHaveReadyWork(const uint8_t* queues, int32_t count) {
    SJqQueue* all = GetQueues();
    if (queues == nullptr) count = kJqQueueCount;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t index = queues != nullptr ? queues[i] : static_cast<uint8_t>(i);
        if (index >= kJqQueueCount) continue;
        const SJqQueue& q = all[index];
        if (HeadOf(q.m_nReadyList.load(std::memory_order_relaxed)) != 0) return true;
        for (int32_t w = 0; w < kActiveWords; ++w) {
            for (uint64_t bits = q.m_aActive[w].load(std::memory_order_relaxed); bits != 0; bits &= bits - 1) {
                const SJqDeque& d = g_aContexts[w * 64 + __builtin_ctzll(bits)].m_aDeques[index];
                if (!DequeMaybeEmpty(d)) return true;
            }
        }
    }
    return false;
}

void JqSpinLock::LockContended() {
    for (uint32_t spins = 0;; ++spins) {
        if (TryLock()) return;
        if (spins < 64) {
            for (uint32_t i = 0; i < (1u << (spins < 6 ? spins : 6)); ++i) __builtin_ia32_pause();
        } else {
            platform::YieldThread(); // the holder may have been preempted
        }
    }
}

bool TakeReadyJobOrLoseRace(const uint8_t* queues, int32_t count, SJqReadyJob& out, bool& lostRace) {
    SJqThreadState& ts = t_state;
    ts.m_bLostRace = false;
    const bool found = JqTakeReadyJob(queues, count, out);
    lostRace = !found && ts.m_bLostRace;
    return found;
}

bool HelpOnce(bool anyMode) {
    if (t_state.m_nStackDepth >= kJqMaxStackDepth) return false;
    SJqReadyJob job;
    if (!TakeForThread(!anyMode, job)) return false;
    JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
    return true;
}

} // namespace jq_detail

using namespace jq_detail;

uint64_t JqAddJob(const JqCallableBase* callable, uint8_t queue, int32_t invocations, int32_t total, int32_t flags) {
    if (callable == nullptr) {
        platform::DebugOutput("JqAddJob: no job body given; the job is not added\n");
        return 0;
    }
    if (queue >= kJqQueueCount) {
        platform::DebugOutputF("JqAddJob: queue %u does not exist (0 to %d); the job is not added\n", queue,
                               kJqQueueCount - 1);
        return 0;
    }
    SJqThreadState& ts = t_state;
    const bool child = (flags & kJqJobDetached) == 0 && ts.m_nStackDepth > 0;
    uint64_t parent = 0;
    if (child) {
        parent = ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle;
        queue = QueueOf(parent);
    }
    if (invocations < 0) invocations = JqGetNumWorkers() > 0 ? JqGetNumWorkers() : 1;
    if (invocations == 0 || invocations > kJqMaxInvocations) {
        platform::DebugOutputF("JqAddJob: %d invocations asked for (1 to %d); the job is not added\n", invocations,
                               kJqMaxInvocations);
        return 0;
    }
    if (total < 0) total = invocations;

    SJqQueue& q = GetQueues()[queue];
    const uint64_t handle = TakeRecord(q, queue);
    const uint16_t slot = SlotOf(handle);
    // Taking a record may have run other jobs on this thread; its stack is as it was again.
    if (child) CountChild(q, ts.m_aStack[ts.m_nStackDepth - 1]);
    FillRecord(q, handle, SlotOf(parent), callable, total, flags & ~kGroupFlag, invocations);
    Publish(q.m_aJobs[slot], invocations, 0);
    MakeReady(q, queue, handle, invocations);
    return handle;
}

bool JqIsFinished(uint64_t handle) {
    if (handle == 0) return true;
    const uint8_t queue = QueueOf(handle);
    if (queue >= kJqQueueCount) return true; // not a handle of any job
    const SJqJob& job = GetQueues()[queue].m_aJobs[SlotOf(handle)];
    return IsDone(handle, job.m_nDoneHandle.load(std::memory_order_acquire));
}

void JqWaitJob(uint64_t handle, uint32_t flags, uint32_t microseconds) {
    if (JqIsFinished(handle)) return;
    const uint8_t queue = QueueOf(handle);
    SJqQueue& q = GetQueues()[queue];
    SJqJob& job = q.m_aJobs[SlotOf(handle)];
    SJqThreadState& ts = t_state;
    const bool ignoreChildren = (flags & kJqWaitIgnoreChildren) != 0;
    const bool alone = JqGetNumWorkers() == 0;

    for (uint32_t attempt = 0;; ++attempt) {
        if (JqIsFinished(handle)) return;
        if (ignoreChildren && OwnInvocationsDone(job, handle)) return;

        // Help, unless this thread already nests as deeply as it may.
        if (ts.m_nStackDepth < kJqMaxStackDepth) {
            SJqReadyJob ready;
            bool found = false;
            if ((flags & kJqWaitHelpSubtree) != 0)
                found = FindSubtreeWork(queue, handle, alone || (attempt & 15) == 15, ready);
            if (!found && (flags & kJqWaitHelpAny) != 0) found = TakeForThread(true, ready);
            if (found) {
                JqRunInvocation(ready.m_nQueue, ready.m_nHandle, ready.m_nInvocation);
                continue;
            }
        }

        if ((flags & kJqWaitSpin) != 0) {
            const int64_t until = platform::GetPerformanceCounter() +
                                  int64_t(microseconds) * platform::GetPerformanceFrequency() / 1000000;
            while (platform::GetPerformanceCounter() < until) __builtin_ia32_pause();
        } else if ((flags & kJqWaitSleep) != 0) {
            if (microseconds <= 20000) SleepMicroseconds(microseconds);
            else platform::SleepMilliseconds(microseconds / 1000);
        } else {
            // Sleep until a completion in this queue; count in and check while holding the
            // wait lock (see WakeSleepers).
            platform::ScopedLock<platform::RecursiveMutex> waitGuard(q.m_WaitLock);
            q.m_nSleepers.fetch_add(1, std::memory_order_seq_cst);
            FullFence();
            if (!JqIsFinished(handle) && !(ignoreChildren && OwnInvocationsDone(job, handle)))
                q.m_Condition.Wait(q.m_WaitLock);
            q.m_nSleepers.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

void JqWaitJobs(const uint64_t* handles, int32_t count, uint32_t flags) {
    if (handles == nullptr) return;
    // In turn from the last: handles are usually of jobs this thread has just added, the last
    // ones at the bottom of its deque, where it takes them itself, and the first ones at the top,
    // where other threads take them first.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!JqIsFinished(handles[i])) JqWaitJob(handles[i], flags, 10);
}

uint64_t JqBeginJobGroup(uint8_t queue, int32_t flags) {
    SJqThreadState& ts = t_state;
    if (queue >= kJqQueueCount) {
        platform::DebugOutputF("JqBeginJobGroup: queue %u does not exist (0 to %d); no group is opened\n", queue,
                               kJqQueueCount - 1);
        ++ts.m_aRefusedGroups[ts.m_nStackDepth];
        return 0;
    }
    if (ts.m_nStackDepth >= kJqMaxStackDepth) {
        platform::DebugOutputF("JqBeginJobGroup: this thread already nests %d jobs and groups; no group is opened\n",
                               kJqMaxStackDepth);
        ++ts.m_aRefusedGroups[ts.m_nStackDepth];
        return 0;
    }
    const bool child = (flags & kJqJobDetached) == 0 && ts.m_nStackDepth > 0;
    uint64_t parent = 0;
    if (child) {
        parent = ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle;
        // Children live in their parent's queue.
        queue = QueueOf(parent);
    }
    SJqQueue& q = GetQueues()[queue];
    const uint64_t handle = TakeRecord(q, queue);
    if (child) CountChild(q, ts.m_aStack[ts.m_nStackDepth - 1]);
    // One invocation, already claimed: the group is never claimed by anyone; it stays open until
    // JqEndJobGroup.
    FillRecord(q, handle, SlotOf(parent), nullptr, 0, (flags & ~kGroupFlag) | kGroupFlag, 1);
    Publish(q.m_aJobs[SlotOf(handle)], 1, 1);
    ts.m_aStack[ts.m_nStackDepth++] = {handle, 0, 0, true};
    return handle;
}

void JqEndJobGroup() {
    SJqThreadState& ts = t_state;
    if (ts.m_aRefusedGroups[ts.m_nStackDepth] > 0) {
        --ts.m_aRefusedGroups[ts.m_nStackDepth];
        return;
    }
    if (ts.m_nStackDepth == 0 || !ts.m_aStack[ts.m_nStackDepth - 1].m_bGroup) {
        platform::DebugOutput("JqEndJobGroup: this thread has no open job group; nothing is ended\n");
        return;
    }
    const SJqStackEntry entry = ts.m_aStack[--ts.m_nStackDepth];
    CloseWork(GetQueues()[QueueOf(entry.m_nHandle)], SlotOf(entry.m_nHandle), kOneOwn + uint64_t(entry.m_nCredits));
}

bool JqCancelJob(uint64_t handle) {
    if (handle == 0) return false;
    const uint8_t queue = QueueOf(handle);
    if (queue >= kJqQueueCount) return false;
    SJqQueue& q = GetQueues()[queue];
    const uint16_t slot = SlotOf(handle);
    SJqJob& job = q.m_aJobs[slot];
    if (JqIsFinished(handle)) return false;
    // Claim every invocation first, and only while none is claimed (claims race with this without
    // a lock): from then on the job the record holds cannot run, complete or give the record to
    // another job. A record between two jobs, a group and a cancelled job read as claimed.
    uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
    do {
        if (StartedOf(word) != 0 || CountOf(word) == 0) return false;
    } while (!job.m_nCountAndStarted.compare_exchange_weak(word, 0, std::memory_order_acq_rel,
                                                           std::memory_order_acquire));
    const int32_t count = CountOf(word);
    // Only now is the record's owner known for certain. The job asked for may have run and
    // completed since the look above, and the record passed to a newer job, whose invocations were
    // just claimed: they go back, and the job is made ready again (its entries may have been
    // dropped meanwhile, as it read as fully claimed). A cancel of that newer job in this short
    // while answers false, as for a started job, and the job runs.
    const uint64_t owner = job.m_nHandle.load(std::memory_order_acquire);
    if (owner != handle) {
        Publish(job, count, 0);
        MakeReady(q, queue, owner, count);
        return false;
    }
    // Its entry in a deque reads as fully claimed from now on and is dropped by whoever finds it.
    {
        platform::ScopedLock<JqSpinLock> guard(q.m_Lock);
        ReadyUnlink(q, slot);
    }
    // None of its invocations will run (and so it has no children): it completes now.
    CloseWork(q, slot, uint64_t(uint32_t(count)) << 32);
    return true;
}

bool JqTakeReadyJob(const uint8_t* queues, int32_t count, SJqReadyJob& out) {
    if (queues != nullptr) {
        for (int32_t i = 0; i < count; ++i)
            if (queues[i] < kJqQueueCount && TryTakeFromQueue(queues[i], out)) return true;
        return false;
    }
    const SJqThreadState& ts = t_state;
    SJqQueue* all = GetQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i)
        if (MayTakeQueue(ts, all[i], i) && TryTakeFromQueue(static_cast<uint8_t>(i), out)) return true;
    return false;
}

void JqRunInvocation(uint8_t queue, uint64_t handle, int32_t invocation) {
    if (queue >= kJqQueueCount || QueueOf(handle) != queue) {
        platform::DebugOutputF("JqRunInvocation: queue %u is not the queue of job %llx; nothing is run\n", queue,
                               static_cast<unsigned long long>(handle));
        return;
    }
    SJqQueue& q = GetQueues()[queue];
    const uint16_t slot = SlotOf(handle);
    SJqJob& job = q.m_aJobs[slot];
    SJqThreadState& ts = t_state;

    // A claimed invocation keeps its job unfinished, so the record still belongs to the handle and
    // the index lies below the invocations claimed. Anything else (a stale handle, an invocation
    // never claimed, a group) is a caller error that would run a body that is not there.
    const uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
    const int32_t count = CountOf(word);
    if (job.m_nHandle.load(std::memory_order_acquire) != handle ||
        IsDone(handle, job.m_nDoneHandle.load(std::memory_order_acquire)) ||
        (job.m_nFlags.load(std::memory_order_relaxed) & kGroupFlag) != 0 || invocation < 0 || invocation >= StartedOf(word) || invocation >= count) {
        platform::DebugOutputF("JqRunInvocation: invocation %d of job %llx was not claimed; nothing is run\n",
                               invocation, static_cast<unsigned long long>(handle));
        return;
    }

    const bool pushed = ts.m_nStackDepth < kJqMaxStackDepth;
    if (pushed) ts.m_aStack[ts.m_nStackDepth++] = {handle, invocation, 0, false};
    else platform::DebugOutput("JqRunInvocation: job stack full; jobs added by this invocation join the enclosing job\n");
    // Groups this invocation opens sit above `base` on the stack; groups it was refused are
    // counted from `base` up.
    const int32_t base = ts.m_nStackDepth;
    const int32_t refusedBefore = ts.m_aRefusedGroups[base];

    const int32_t total = job.m_nTotal.load(std::memory_order_relaxed);
    const int32_t quotient = total / count;
    const int32_t remainder = total % count;
    const int32_t i = invocation;
    const uint32_t begin = uint32_t(i * quotient + (i < remainder ? i : remainder));
    const uint32_t end = uint32_t((i + 1) * quotient + (i + 1 < remainder ? i + 1 : remainder));
    JqRunOnFiber(queue, slot, begin, end);

    // Groups the body opened and did not end are ended now: left on the stack, the next pop would
    // take a group's entry for the job's own.
    if (ts.m_nStackDepth > base || ts.m_aRefusedGroups[base] != refusedBefore) {
        platform::DebugOutputF("JqRunInvocation: job %llx returned with %d job group(s) open; they are ended\n",
                               static_cast<unsigned long long>(handle), ts.m_nStackDepth - base);
        while (ts.m_nStackDepth > base) JqEndJobGroup();
        for (int32_t depth = base + 1; depth <= kJqMaxStackDepth; ++depth) ts.m_aRefusedGroups[depth] = 0;
        ts.m_aRefusedGroups[base] = refusedBefore;
    }

    // The invocation has returned; the child credits it did not use go back with it.
    int32_t credits = 0;
    if (pushed) credits = ts.m_aStack[--ts.m_nStackDepth].m_nCredits;
    CloseWork(q, slot, kOneOwn + uint64_t(credits));
}

int32_t JqGetStackDepth() { return t_state.m_nStackDepth; }

uint64_t JqGetCurrentJob() {
    const SJqThreadState& ts = t_state;
    return ts.m_nStackDepth > 0 ? ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle : 0;
}
