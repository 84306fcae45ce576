#pragma once
// ZValueFloatManager: the process-wide map from float value entities to the entities that listen to
// them (IValueFloatListener). A float value announces a change with NotifyValueChanged; every
// listener registered for it is called, in registration order, with a reference to the value.
//
// The map is keyed by the 64-bit entity reference of the value; a key exists only while it has at
// least one listener. A listener may add and remove listeners (itself included) while it is being
// called: a listener removed before its turn is not called, one added is first called by the next
// notification. A value that is destroyed drops its listeners (RemoveValue), so a later entity at
// the same address does not inherit them.
//
// Main thread only; no lock.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/testlogic/IValueFloat.h"

class ZValueFloatManager final : public TProcessComponent<ZValueFloatManager> {
public:
    using ListenerArray = TArray<TEntityRef<IValueFloatListener>>;

    ZValueFloatManager() = default;
    ~ZValueFloatManager() override = default;

    // Registers the listener for the value (once: a listener with the same entity reference is
    // not added again).
    void AddListener(const ZEntityRef& value, const TEntityRef<IValueFloatListener>& listener);
    // Removes the listener with that entity reference; the value's key goes with its last
    // listener. Unknown values and listeners are ignored.
    void RemoveListener(const ZEntityRef& value, const ZEntityRef& listener);
    // Drops every listener of the value.
    void RemoveValue(const ZEntityRef& value);
    // Calls OnValueChanged(value) of every listener of the value, in order.
    void NotifyValueChanged(const TEntityRef<IValueFloat>& value);

    uint32_t GetValueCount() const { return m_Listeners.Count(); }
    const ListenerArray* GetListeners(const ZEntityRef& value) const;

    static uint64_t KeyOf(const ZEntityRef& value) { return reinterpret_cast<uint64_t>(value.GetSlot()); }

private:
    // A notification in progress (on the notifier's stack): its key, the position of the listener
    // being called and the listeners still to call, corrected by removals.
    struct SNotification {
        uint64_t m_nKey;
        int32_t m_nCursor;
        int32_t m_nRemaining;
        SNotification* m_pOuter;
    };

    THashMap<uint64_t, ListenerArray> m_Listeners;
    SNotification* m_pNotifying = nullptr;
};
