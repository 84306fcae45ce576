#pragma once
// The named game event manager: entities registered for one of a few fixed game events, notified
// (IEntity::OnNamedGameEvent) when the scene flow raises it as a loaded scene starts: 2 first, then
// either 1 (with the game-loop event "PlayingAfterLoad") or 0 (with "IntroCutStart"). Entities that
// re-announce their state when a scene starts playing register for 2 when they start and
// unregister when they stop.
//
// Main thread only. A notified entity must not register or unregister for the event being raised.
#include <cstdint>

#include "runtime/entity/TIndexedSet.h"
#include "runtime/entity/TProcessComponent.h"

class IEntity;

// The type also has the value 3, which nothing raises and no entity can register for.
enum ENamedGameEvents : int32_t {
    eNamedGameEvent_IntroCutStart = 0,
    eNamedGameEvent_PlayingAfterLoad = 1,
    eNamedGameEvent_SceneStarting = 2,
    eNamedGameEvent_Count = 3,
};

class ZNamedGameEventManager final : public TProcessComponent<ZNamedGameEventManager> {
public:
    ZNamedGameEventManager() = default;
    ~ZNamedGameEventManager() override = default;

    // Registers the entity for the event (once); false for a value outside 0-2 or a null entity.
    bool AddListener(ENamedGameEvents event, IEntity* entity);
    // Unregisters it (the last entity of the event takes its place); nothing when absent.
    void RemoveListener(ENamedGameEvents event, IEntity* entity);
    // Calls OnNamedGameEvent(event) of every entity registered for it, in order. A value outside
    // 0-2 only sets and clears the raising flag.
    void RaiseEvent(ENamedGameEvents event);

    bool IsRaising() const { return m_bRaising; }
    uint32_t GetListenerCount(ENamedGameEvents event) const;

private:
    static bool IsValid(ENamedGameEvents event) { return event >= 0 && event < eNamedGameEvent_Count; }

    bool m_bRaising = false;
    TIndexedSet<IEntity*> m_aListeners[eNamedGameEvent_Count];
};
