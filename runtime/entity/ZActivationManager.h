#pragma once
// The activation manager: switches entities and services on and off in a fixed order when a scene
// starts and ends.
//
// Everything that takes part is filed under an activation priority (0-38 in this program; lower
// first): entities whose activation priority is not -1 (the factories' init pass registers them)
// and activation delegates of services, called with (true, priority) when their priority is
// activated and (false, priority) when it is deactivated or they are unregistered after having
// been activated. An activation pass walks the priorities upwards and activates what has not been
// activated yet; a deactivation pass walks them downwards and deactivates in reverse order.
//
// Each bucket keeps a cursor per list: everything at or below it has been activated, nothing above
// it has. Removal moves the list's last element into the freed position, and the manager keeps the
// invariant: an unregistered entity that was activated is deactivated exactly once, and one that
// moves from above the cursor to a position below it is activated (unless a deactivation pass
// runs). Whether an entity is activated is its state bit 0x4, which the manager sets after
// IEntity::Activate and clears after IEntity::Deactivate.
//
// Main thread only; no locks.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/entity/DelegateSet.h"
#include "runtime/entity/TIndexedSet.h"
#include "runtime/entity/TProcessComponent.h"

class IEntity;

// An activation priority: 0-38 in this program, lower first.
using EActivationPriority = int32_t;

using ActivationDelegate = ZDelegate<void(bool, int32_t)>;

struct SActivationBucket {
    int32_t m_nPriority = 0;
    int32_t m_nEntityCursor = -1; // the last entity the activation pass reached; -1: none
    TIndexedSet<IEntity*> m_Entities;
    int32_t m_nDelegateCursor = -1; // the last delegate called with true; -1: none
    DelegateSet<void(bool, int32_t)> m_Delegates;
};

class ZActivationManager final : public TProcessComponent<ZActivationManager> {
public:
    enum EState : int32_t {
        STATE_INACTIVE = 0,
        STATE_ACTIVATING = 1,
        STATE_ACTIVE = 2,
        STATE_DEACTIVATING = 3,
    };

    // Installs the blueprints' activation hooks (their init pass registers, their deinit pass
    // unregisters entities whose activation priority is not -1).
    ZActivationManager();
    // Removes the hooks (when it is the process's manager) and frees the buckets without calling
    // anything.
    ~ZActivationManager() override;

    // The bucket of the priority, created (both cursors -1) when missing.
    SActivationBucket* GetPriorityBucket(int32_t priority);

    // Files the entity under the priority (nothing when it is there); activated by the next pass.
    void RegisterEntity(IEntity* entity, int32_t priority);
    // Takes the entity out, deactivating it first when it was activated by a pass.
    void UnregisterEntity(IEntity* entity, int32_t priority);
    // Files the delegate under the priority (nothing when it is there); called by the next pass.
    void RegisterDelegate(const ActivationDelegate& delegate, int32_t priority);
    // Takes the delegate out, calling it with false first when a pass called it with true.
    void Unregister(const ActivationDelegate& delegate, int32_t priority);

    // The activation pass: activates, by ascending priority, whatever has not been yet; sweeps
    // again while a sweep reached something new (registrations made during the pass in buckets
    // already visited). Also run again while active, after new registrations.
    void Activate();
    // The deactivation pass: deactivates by descending priority, each list from its cursor down.
    // Everything stays registered; the next Activate activates it all again.
    void Deactivate();

    EState GetState() const { return m_eState; }
    int32_t GetBucketCount() const { return int32_t(m_aBuckets.Size()); }

private:
    EState m_eState = STATE_INACTIVE;
    TArray<SActivationBucket*> m_aBuckets; // by ascending priority, one per priority
};
