#pragma once
// A frame update registry: update delegates filed by priority (lower runs first) and update mode,
// called by the application's frame in one pass (RunUpdates). The game loop manager owns two: the
// frame update registry, run once per frame, and the fixed-step update registry, run once per
// fixed step while playing.
//
// Registrations may change while a pass runs: a delegate may unregister itself or others from its
// own update, and any thread may register. What cannot be applied safely during the pass is
// queued and applied, in the order made, when the pass ends:
//   - a registration made while the pass runs (the atomic running flag is set) is queued;
//   - an unregistration of a delegate the pass has not reached yet in the set being run takes
//     effect at once (the set's last delegate moves into its place and is still called); one of
//     a delegate already called, or being called, is queued;
//   - an unregistration drops the queued registrations of an equal delegate.
//
// Locks: the bucket lock guards the buckets and the pass's cursors and is held for the whole
// bucket phase of a pass; the pending lock guards the queued changes. Both are recursive, so a
// delegate may register, unregister and query from inside the pass. Every thread takes them in one
// order, the bucket lock first: a thread that needs both (an unregistration, the apply phase)
// takes the bucket lock and then the pending lock; a registration during a pass takes only the
// pending lock. So a thread that unregisters, queries the buckets, or registers outside a pass
// waits until the bucket phase ends, and no two threads can hold one lock each while waiting for
// the other.
//
// Delegates are called directly from the sets' arrays; duplicate checks and removals go through
// each set's hash index. The registry allocates only for queued changes, new buckets, growing
// sets and one-shot calls. Owners of one-shot calls are held by weak handles (ZAutoNullEntityRef),
// released once their call has run or been dropped.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/entity/DelegateSet.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/ZEntitySlotTable.h"

using FrameUpdateDelegateSet = DelegateSet<void(const SGameUpdateEvent&)>;

// A call made once, in the next pass in which its mode runs, provided its owner entity still
// exists then.
struct SFrameUpdateOneShot {
    ZAutoNullEntityRef m_Owner;
    FrameUpdateDelegate m_Delegate;
};

// The registrations of one priority: one delegate set and one list of one-shot calls per update
// mode.
struct SFrameUpdateBucket {
    int32_t m_nPriority = 0;
    FrameUpdateDelegateSet m_aSets[3];
    TArray<SFrameUpdateOneShot> m_aOneShots[3];
};

// A change queued during a pass.
struct SFrameUpdateChange {
    ZAutoNullEntityRef m_Owner; // the one-shot call's owner (empty when none)
    FrameUpdateDelegate m_Delegate;
    int32_t m_nPriority = 0;
    uint8_t m_nMode = 0;
    bool m_bAdd = false;
    bool m_bWithOwner = false;
};

class FrameUpdateRegistry {
public:
    FrameUpdateRegistry() = default;
    ~FrameUpdateRegistry();
    FrameUpdateRegistry(const FrameUpdateRegistry&) = delete;
    FrameUpdateRegistry& operator=(const FrameUpdateRegistry&) = delete;

    // The update pass: calls the registrations whose mode runs for playState (3 = playing), bucket
    // by bucket, then applies the changes queued meanwhile. Called by the application's frame on
    // the main thread only.
    void RunUpdates(const SGameUpdateEvent& event, int32_t playState);

    // The bucket of the priority, created (empty) when missing. Callers hold the bucket lock.
    SFrameUpdateBucket* GetBucket(int32_t priority);

    // Inspection (tests, diagnostics).
    int32_t GetBucketCount();
    int32_t GetBucketPriority(int32_t index);
    uint32_t GetRegistrationCount(int32_t priority, EUpdateMode mode);
    uint32_t GetPendingChangeCount();
    bool IsRunning() const { return m_nRunning.load(std::memory_order_acquire) != 0; }

private:
    friend bool RegisterFrameUpdate(FrameUpdateRegistry*, const FrameUpdateDelegate&, int32_t, EUpdateMode);
    friend void RegisterFrameUpdateWithOwner(FrameUpdateRegistry*, ZEntityRef&, const FrameUpdateDelegate&, int32_t,
                                             EUpdateMode);
    friend void UnregisterFrameUpdate(FrameUpdateRegistry*, const FrameUpdateDelegate&, int32_t, EUpdateMode);
    friend bool IsFrameUpdateRegistered(FrameUpdateRegistry*, const FrameUpdateDelegate&, int32_t, EUpdateMode);

    // Queues a change (caller holds the pending lock); returns it.
    SFrameUpdateChange* QueueChange(const FrameUpdateDelegate& delegate, int32_t priority, uint8_t mode, bool add);
    void AddOneShot(SFrameUpdateBucket* bucket, uint8_t mode, ZAutoNullEntityRef&& owner,
                    const FrameUpdateDelegate& delegate);
    // Drops every queued addition of an equal delegate, newest first (caller holds both locks).
    void DropQueuedAdditions(const FrameUpdateDelegate& delegate);
    void RunSet(FrameUpdateDelegateSet& set, const SGameUpdateEvent& event);
    static void RunOneShots(TArray<SFrameUpdateOneShot>& calls, const SGameUpdateEvent& event);
    void ApplyPendingChanges();

    TArray<SFrameUpdateBucket*> m_aBuckets;
    TArray<SFrameUpdateChange> m_aPendingChanges;
    THashMap<uint32_t, uint8_t> m_PendingHashes; // HashDelegate of every delegate with a queued change
    platform::RecursiveMutex m_PendingLock;
    platform::RecursiveMutex m_BucketLock;
    std::atomic<int32_t> m_nRunning{0};
    FrameUpdateDelegateSet* m_pCurrentSet = nullptr;
    int32_t m_nDelegateCursor = 0;
    uint32_t m_nCurrentSetChanges = 0; // counts removals from the set being run
    int32_t m_nBucketCursor = 0;
    bool m_bInBucketPhase = false; // the pass holds the bucket lock and walks the buckets
    bool m_bApplying = false;      // the pass applies its queued changes
};

// Deletes a registry made with NewObject (null does nothing).
void DestroyFrameUpdateRegistry(FrameUpdateRegistry* registry);

// Adds the delegate to the bucket of the priority, in the set of the mode, unless an equal
// delegate is already there. During a pass the registration is queued and takes effect when the
// pass ends. The same delegate may be registered at several priorities and modes; each
// registration is called separately. True when the delegate was added or queued.
bool RegisterFrameUpdate(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                         EUpdateMode mode);

// Adds a one-shot call: the delegate is called once, in the next pass in which the mode runs, when
// the owner entity still exists then (a call whose owner is gone, or empty, is dropped without a
// call). Queued during a pass. No duplicate check. Clears the caller's owner reference.
void RegisterFrameUpdateWithOwner(FrameUpdateRegistry* registry, ZEntityRef& owner, const FrameUpdateDelegate& delegate,
                                  int32_t priority, EUpdateMode mode);

// Removes the delegate from that priority and mode (see the file comment for a pass in progress).
// Removing a delegate that is not registered there does nothing, except that a priority without a
// bucket gets an empty one.
void UnregisterFrameUpdate(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                           EUpdateMode mode);

// Whether the delegate is registered at that priority and mode. A delegate with a queued change
// answers by its newest queued change, whatever that change's priority and mode.
bool IsFrameUpdateRegistered(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                             EUpdateMode mode);
