#include "runtime/entity/ZActivationManager.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityActivationHooks.h"
#include "runtime/entity/PriorityBuckets.h"
#include "runtime/entity/ZEntityImpl.h"

namespace {

// Every entity is a ZEntityImpl (the one implementation of IEntity); its state bits say whether
// it is activated.
inline ZEntityImpl* Impl(IEntity* entity) { return static_cast<ZEntityImpl*>(entity); }

inline bool IsActivated(IEntity* entity) { return Impl(entity)->HasEntityState(ZEntityImpl::STATE_ACTIVATED); }

inline void ActivateEntity(IEntity* entity, int32_t priority) {
    entity->Activate(uint32_t(priority));
    Impl(entity)->SetEntityStateBits(ZEntityImpl::STATE_ACTIVATED);
}

inline void DeactivateEntity(IEntity* entity, int32_t priority) {
    entity->Deactivate(uint32_t(priority));
    Impl(entity)->ClearEntityStateBits(ZEntityImpl::STATE_ACTIVATED);
}

inline int32_t Last(uint32_t size) { return int32_t(size) - 1; }

// The blueprints' init and deinit passes reach the process's manager through these.
void RegisterEntityHook(IEntity* entity, int32_t priority) {
    if (ZActivationManager* manager = ZActivationManager::GetInstance()) manager->RegisterEntity(entity, priority);
}

void UnregisterEntityHook(IEntity* entity, int32_t priority) {
    if (ZActivationManager* manager = ZActivationManager::GetInstance()) manager->UnregisterEntity(entity, priority);
}

} // namespace

ZActivationManager::ZActivationManager() { SetEntityActivationHooks(&RegisterEntityHook, &UnregisterEntityHook); }

ZActivationManager::~ZActivationManager() {
    if (GetInstance() == this) SetEntityActivationHooks(nullptr, nullptr);
    DeletePriorityBuckets(m_aBuckets);
}

SActivationBucket* ZActivationManager::GetPriorityBucket(int32_t priority) {
    return FindOrInsertPriorityBucket(m_aBuckets, priority, nullptr);
}

void ZActivationManager::RegisterEntity(IEntity* entity, int32_t priority) {
    if (entity == nullptr) return;
    GetPriorityBucket(priority)->m_Entities.Insert(entity);
}

void ZActivationManager::UnregisterEntity(IEntity* entity, int32_t priority) {
    SActivationBucket* bucket = GetPriorityBucket(priority);
    const int32_t position = bucket->m_Entities.IndexOf(entity);
    if (position == TIndexedSet<IEntity*>::kNone) return;
    const bool reached = position <= bucket->m_nEntityCursor;
    if (reached && IsActivated(entity)) DeactivateEntity(entity, priority);

    // Deactivate may have changed the set: find the entity again.
    const int32_t now = bucket->m_Entities.IndexOf(entity);
    if (now == TIndexedSet<IEntity*>::kNone) return;
    bucket->m_Entities.RemoveAt(uint32_t(now));
    if (now <= bucket->m_nEntityCursor) {
        // The entity moved into the gap may come from above the cursor: it is activated now, so that
        // everything at or below the cursor stays activated.
        if (m_eState != STATE_DEACTIVATING && uint32_t(now) < bucket->m_Entities.Size()) {
            IEntity* moved = bucket->m_Entities[uint32_t(now)];
            if (!IsActivated(moved)) ActivateEntity(moved, priority);
        }
        const int32_t last = Last(bucket->m_Entities.Size());
        if (bucket->m_nEntityCursor > last) bucket->m_nEntityCursor = last;
    }
}

void ZActivationManager::RegisterDelegate(const ActivationDelegate& delegate, int32_t priority) {
    if (delegate.IsEmpty()) return;
    GetPriorityBucket(priority)->m_Delegates.Insert(delegate);
}

void ZActivationManager::Unregister(const ActivationDelegate& delegate, int32_t priority) {
    SActivationBucket* bucket = GetPriorityBucket(priority);
    int32_t position = bucket->m_Delegates.IndexOf(delegate);
    if (position == DelegateSet<void(bool, int32_t)>::kNone) return;
    if (position <= bucket->m_nDelegateCursor) {
        delegate(false, priority);
        position = bucket->m_Delegates.IndexOf(delegate); // the call may have changed the set
        if (position == DelegateSet<void(bool, int32_t)>::kNone) return;
    }
    const int32_t lastBefore = Last(bucket->m_Delegates.Size());
    bucket->m_Delegates.RemoveAt(uint32_t(position));
    if (position <= bucket->m_nDelegateCursor) {
        const bool movedFromAbove = position != lastBefore && lastBefore > bucket->m_nDelegateCursor;
        const int32_t last = Last(bucket->m_Delegates.Size());
        if (bucket->m_nDelegateCursor > last) bucket->m_nDelegateCursor = last;
        if (movedFromAbove && m_eState != STATE_DEACTIVATING) {
            const ActivationDelegate moved = bucket->m_Delegates[uint32_t(position)];
            moved(true, priority);
        }
    }
}

void ZActivationManager::Activate() {
    m_eState = STATE_ACTIVATING;
    bool advanced = true;
    while (advanced) {
        advanced = false;
        // Buckets created during this sweep are visited by the next one.
        const TArray<SActivationBucket*> buckets = m_aBuckets;
        for (SActivationBucket* bucket : buckets) {
            const int32_t priority = bucket->m_nPriority;
            while (bucket->m_nEntityCursor < Last(bucket->m_Entities.Size())) {
                advanced = true;
                IEntity* entity = bucket->m_Entities[uint32_t(++bucket->m_nEntityCursor)];
                if (!IsActivated(entity)) ActivateEntity(entity, priority);
            }
            while (bucket->m_nDelegateCursor < Last(bucket->m_Delegates.Size())) {
                advanced = true;
                const ActivationDelegate delegate = bucket->m_Delegates[uint32_t(++bucket->m_nDelegateCursor)];
                delegate(true, priority);
            }
        }
    }
    m_eState = STATE_ACTIVE;
}

void ZActivationManager::Deactivate() {
    m_eState = STATE_DEACTIVATING;
    const TArray<SActivationBucket*> buckets = m_aBuckets;
    for (uint32_t i = buckets.Size(); i > 0; --i) {
        SActivationBucket* bucket = buckets[i - 1];
        const int32_t priority = bucket->m_nPriority;
        while (bucket->m_nEntityCursor >= 0) {
            if (bucket->m_nEntityCursor > Last(bucket->m_Entities.Size())) {
                bucket->m_nEntityCursor = Last(bucket->m_Entities.Size());
                continue;
            }
            IEntity* entity = bucket->m_Entities[uint32_t(bucket->m_nEntityCursor--)];
            if (IsActivated(entity)) DeactivateEntity(entity, priority);
        }
        while (bucket->m_nDelegateCursor >= 0) {
            if (bucket->m_nDelegateCursor > Last(bucket->m_Delegates.Size())) {
                bucket->m_nDelegateCursor = Last(bucket->m_Delegates.Size());
                continue;
            }
            const ActivationDelegate delegate = bucket->m_Delegates[uint32_t(bucket->m_nDelegateCursor--)];
            delegate(false, priority);
        }
    }
    m_eState = STATE_INACTIVE;
}
