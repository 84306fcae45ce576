#pragma once
// The bool condition manager: for each condition (by its IBoolCondition interface pointer) the
// entities that listen to it, in registration order, each at most once. A condition calls
// NotifyListeners when its value changes. A condition has an entry only while it has listeners.
//
// The whole registry is emptied when the game loop stops ("Stop"); listeners register again when
// their entities start in the next scene.
//
// Main thread only; no locks.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/TIndexedSet.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZGameLoopManager.h"

class ZBoolConditionManager final : public TProcessComponent<ZBoolConditionManager> {
public:
    using ListenerArray = TArray<TEntityRef<IBoolConditionListener>>;

    ZBoolConditionManager() = default;
    // Takes its listeners off the game loop's events and empties the map.
    ~ZBoolConditionManager() override;

    // Listens to the game loop: "Start" (nothing) and "Stop" (Clear), both at order 104.
    void RegisterWithGameLoop(ZGameLoopManager& loop);

    // Adds the listener to the condition unless it is there (compared by entity reference).
    void AddListener(const TEntityRef<IBoolCondition>& condition, const TEntityRef<IBoolConditionListener>& listener);
    // Removes the listener (the condition's last listener takes its place); the condition's entry
    // goes with its last listener. Nothing when it is not registered.
    void RemoveListener(const TEntityRef<IBoolCondition>& condition,
                        const TEntityRef<IBoolConditionListener>& listener);
    // Calls OnConditionChanged(condition, value) of every listener of the condition, in order. The
    // listeners must not register or unregister for this condition during the call.
    void NotifyListeners(const TEntityRef<IBoolCondition>& condition, bool value);
    // Removes every entry and frees the map's storage.
    void Clear();

    uint32_t GetConditionCount() const { return m_Listeners.Count(); }
    const ListenerArray* GetListeners(const TEntityRef<IBoolCondition>& condition) const;

private:
    void OnGameLoopStart(const ZString& name, const ZVariantRef& argument);
    void OnGameLoopStop(const ZString& name, const ZVariantRef& argument);

    THashMap<IBoolCondition*, ListenerArray, SPointerHash> m_Listeners;
    bool m_bListensToGameLoop = false;
};
