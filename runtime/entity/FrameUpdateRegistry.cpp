#include "runtime/entity/FrameUpdateRegistry.h"

#include <utility>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/PriorityBuckets.h"

namespace {

using BucketGuard = platform::ScopedLock<platform::RecursiveMutex>;

// Whether a set of the mode runs in a pass of the play state.
inline bool ModeRuns(uint32_t mode, int32_t playState) {
    switch (mode) {
    case eUpdateMode_WhilePlaying: return playState == 3;
    case eUpdateMode_WhileNotPlaying: return playState != 3;
    default: return true;
    }
}

// Modes outside 0-2 are filed as "always" rather than indexing past the three sets.
inline uint32_t ModeIndex(uint8_t mode) { return mode <= eUpdateMode_Always ? uint32_t(mode) : uint32_t(eUpdateMode_Always); }

} // namespace

FrameUpdateRegistry::~FrameUpdateRegistry() {
    {
        BucketGuard guard(m_PendingLock);
        m_aPendingChanges.Clear();
        m_PendingHashes.Clear();
    }
    BucketGuard guard(m_BucketLock);
    DeletePriorityBuckets(m_aBuckets);
}

void DestroyFrameUpdateRegistry(FrameUpdateRegistry* registry) { DeleteObject(registry); }

SFrameUpdateBucket* FrameUpdateRegistry::GetBucket(int32_t priority) {
    uint32_t created = ~0u;
    SFrameUpdateBucket* bucket = FindOrInsertPriorityBucket(m_aBuckets, priority, &created);
    // A bucket created in front of the one being run moves it up by one: the running bucket is
    // not run twice, and the new bucket (of a lower priority) waits for the next pass.
    if (created != ~0u && m_bInBucketPhase && int32_t(created) <= m_nBucketCursor) ++m_nBucketCursor;
    return bucket;
}

SFrameUpdateChange* FrameUpdateRegistry::QueueChange(const FrameUpdateDelegate& delegate, int32_t priority,
                                                     uint8_t mode, bool add) {
    SFrameUpdateChange* change = m_aPendingChanges.EmplaceBack();
    change->m_Delegate = delegate;
    change->m_nPriority = priority;
    change->m_nMode = mode;
    change->m_bAdd = add;
    m_PendingHashes.InsertIfAbsent(HashDelegate(delegate), 1);
    return change;
}

void FrameUpdateRegistry::AddOneShot(SFrameUpdateBucket* bucket, uint8_t mode, ZAutoNullEntityRef&& owner,
                                     const FrameUpdateDelegate& delegate) {
    SFrameUpdateOneShot* call = bucket->m_aOneShots[ModeIndex(mode)].EmplaceBack();
    call->m_Owner = std::move(owner);
    call->m_Delegate = delegate;
}

void FrameUpdateRegistry::DropQueuedAdditions(const FrameUpdateDelegate& delegate) {
    for (uint32_t i = m_aPendingChanges.Size(); i > 0; --i) {
        SFrameUpdateChange& change = m_aPendingChanges[i - 1];
        if (change.m_bAdd && change.m_Delegate == delegate) m_aPendingChanges.EraseAt(&change);
    }
}

bool RegisterFrameUpdate(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                         EUpdateMode mode) {
    if (registry == nullptr || delegate.IsEmpty()) return false;
    if (registry->m_nRunning.fetch_add(0, std::memory_order_acq_rel) != 0) {
        BucketGuard pending(registry->m_PendingLock);
        registry->QueueChange(delegate, priority, uint8_t(mode), true);
        return true;
    }
    BucketGuard buckets(registry->m_BucketLock);
    return registry->GetBucket(priority)->m_aSets[ModeIndex(mode)].Insert(delegate);
}

void RegisterFrameUpdateWithOwner(FrameUpdateRegistry* registry, ZEntityRef& owner, const FrameUpdateDelegate& delegate,
                                  int32_t priority, EUpdateMode mode) {
    ZAutoNullEntityRef handle(owner);
    owner = ZEntityRef();
    if (registry == nullptr || delegate.IsEmpty()) return;
    if (registry->m_nRunning.fetch_add(0, std::memory_order_acq_rel) != 0) {
        BucketGuard pending(registry->m_PendingLock);
        SFrameUpdateChange* change = registry->QueueChange(delegate, priority, uint8_t(mode), true);
        change->m_Owner = std::move(handle);
        change->m_bWithOwner = true;
        return;
    }
    BucketGuard buckets(registry->m_BucketLock);
    registry->AddOneShot(registry->GetBucket(priority), uint8_t(mode), std::move(handle), delegate);
}

void UnregisterFrameUpdate(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                           EUpdateMode mode) {
    if (registry == nullptr) return;
    BucketGuard buckets(registry->m_BucketLock);
    BucketGuard pending(registry->m_PendingLock);
    const bool hasQueuedChange =
        !registry->m_PendingHashes.IsEmpty() && registry->m_PendingHashes.Contains(HashDelegate(delegate));

    FrameUpdateDelegateSet& set = registry->GetBucket(priority)->m_aSets[ModeIndex(uint8_t(mode))];
    if (&set == registry->m_pCurrentSet) {
        const int32_t position = set.IndexOf(delegate);
        if (position != FrameUpdateDelegateSet::kNone) {
            if (position > registry->m_nDelegateCursor) {
                set.RemoveAt(uint32_t(position)); // not reached yet: the last delegate takes its place
                ++registry->m_nCurrentSetChanges;
            } else {
                registry->QueueChange(delegate, priority, uint8_t(mode), false); // called, or being called
            }
        }
    } else {
        set.Remove(delegate);
    }

    // Queued registrations of the delegate are older than this call: they are dropped, so that a
    // registration followed by an unregistration leaves the delegate unregistered. The apply
    // phase replays the queue in order itself and must not have it changed under it.
    if (hasQueuedChange && !registry->m_bApplying) registry->DropQueuedAdditions(delegate);
}

bool IsFrameUpdateRegistered(FrameUpdateRegistry* registry, const FrameUpdateDelegate& delegate, int32_t priority,
                             EUpdateMode mode) {
    if (registry == nullptr) return false;
    {
        BucketGuard pending(registry->m_PendingLock);
        if (!registry->m_PendingHashes.IsEmpty() && registry->m_PendingHashes.Contains(HashDelegate(delegate))) {
            for (uint32_t i = registry->m_aPendingChanges.Size(); i > 0; --i) {
                const SFrameUpdateChange& change = registry->m_aPendingChanges[i - 1];
                if (change.m_Delegate == delegate) return change.m_bAdd;
            }
        }
    }
    BucketGuard buckets(registry->m_BucketLock);
    for (SFrameUpdateBucket* bucket : registry->m_aBuckets) {
        if (bucket->m_nPriority == priority) return bucket->m_aSets[ModeIndex(uint8_t(mode))].Contains(delegate);
    }
    return false;
}

void FrameUpdateRegistry::RunSet(FrameUpdateDelegateSet& set, const SGameUpdateEvent& event) {
    m_pCurrentSet = &set;
    // A delegate may unregister one that follows it (the last one moves into its place; the set
    // shrinks); that is the only change the set being run can see during its pass, and it counts
    // m_nCurrentSetChanges, after which the array is read afresh. Registrations are queued. The
    // cursor is stored for UnregisterFrameUpdate, which compares positions with it.
    const uint32_t changes = m_nCurrentSetChanges;
    const FrameUpdateDelegate* data = set.Data();
    uint32_t size = set.Size();
    for (uint32_t cursor = 0; cursor < size; ++cursor) {
        m_nDelegateCursor = int32_t(cursor);
        // A copy: the delegate may unregister itself, which overwrites its entry.
        const FrameUpdateDelegate delegate = data[cursor];
        delegate(event);
        if (m_nCurrentSetChanges != changes) {
            data = set.Data();
            size = set.Size();
        }
    }
    m_pCurrentSet = nullptr;
    m_nDelegateCursor = 0;
}

void FrameUpdateRegistry::RunOneShots(TArray<SFrameUpdateOneShot>& calls, const SGameUpdateEvent& event) {
    // Registrations made by the calls are queued, so the list neither grows nor moves meanwhile;
    // the size is read afresh all the same.
    for (uint32_t i = 0; i < calls.Size(); ++i) {
        if (calls[i].m_Owner.GetEntityRef().IsEmpty()) continue;
        const FrameUpdateDelegate delegate = calls[i].m_Delegate;
        delegate(event);
    }
    calls.Clear(); // releases the owners' handles, also of the calls whose owner died
}

void FrameUpdateRegistry::RunUpdates(const SGameUpdateEvent& event, int32_t playState) {
    m_nRunning.exchange(1, std::memory_order_acq_rel);
    {
        BucketGuard buckets(m_BucketLock);
        m_bInBucketPhase = true;
        for (m_nBucketCursor = 0; uint32_t(m_nBucketCursor) < m_aBuckets.Size(); ++m_nBucketCursor) {
            for (uint32_t mode = 0; mode < 3; ++mode) {
                if (!ModeRuns(mode, playState)) continue;
                // Re-read the bucket for every mode: a delegate may have created a bucket in
                // front of it, which moves the cursor (GetBucket).
                SFrameUpdateBucket* bucket = m_aBuckets[uint32_t(m_nBucketCursor)];
                RunSet(bucket->m_aSets[mode], event);
                if (!bucket->m_aOneShots[mode].IsEmpty()) RunOneShots(bucket->m_aOneShots[mode], event);
            }
        }
        m_nBucketCursor = 0;
        m_bInBucketPhase = false;
    }
    m_nRunning.exchange(0, std::memory_order_acq_rel);
    ApplyPendingChanges();
}

void FrameUpdateRegistry::ApplyPendingChanges() {
    BucketGuard buckets(m_BucketLock);
    BucketGuard pending(m_PendingLock);
    if (m_aPendingChanges.IsEmpty()) return;
    m_bApplying = true;
    for (uint32_t i = 0; i < m_aPendingChanges.Size(); ++i) {
        SFrameUpdateChange& change = m_aPendingChanges[i];
        if (change.m_bAdd && change.m_bWithOwner) {
            // Only when the owner still lives; the handle moves over to the one-shot call.
            if (!change.m_Owner.GetEntityRef().IsEmpty()) {
                AddOneShot(GetBucket(change.m_nPriority), change.m_nMode, std::move(change.m_Owner), change.m_Delegate);
            }
        } else if (change.m_bAdd) {
            RegisterFrameUpdate(this, change.m_Delegate, change.m_nPriority, EUpdateMode(change.m_nMode));
        } else {
            UnregisterFrameUpdate(this, change.m_Delegate, change.m_nPriority, EUpdateMode(change.m_nMode));
        }
    }
    m_bApplying = false;
    m_aPendingChanges.Clear(); // releases the handles still held
    m_PendingHashes.Clear();
}

int32_t FrameUpdateRegistry::GetBucketCount() {
    BucketGuard guard(m_BucketLock);
    return int32_t(m_aBuckets.Size());
}

int32_t FrameUpdateRegistry::GetBucketPriority(int32_t index) {
    BucketGuard guard(m_BucketLock);
    return index >= 0 && uint32_t(index) < m_aBuckets.Size() ? m_aBuckets[uint32_t(index)]->m_nPriority : 0;
}

uint32_t FrameUpdateRegistry::GetRegistrationCount(int32_t priority, EUpdateMode mode) {
    BucketGuard guard(m_BucketLock);
    for (SFrameUpdateBucket* bucket : m_aBuckets) {
        if (bucket->m_nPriority == priority) return bucket->m_aSets[ModeIndex(uint8_t(mode))].Size();
    }
    return 0;
}

uint32_t FrameUpdateRegistry::GetPendingChangeCount() {
    BucketGuard guard(m_PendingLock);
    return m_aPendingChanges.Size();
}
