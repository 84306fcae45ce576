#pragma once
// ZActorManager: the least of the actor manager that the animation runtime needs (Part 0.23).
// Its frame update (priority 206, mode 0: while playing) runs the morpheme mediator once a frame
// with the frame's game-time step in seconds, holding the mediator's lock; at scene start (the
// game loop's "Start" event) it waits for every update in flight and runs one update with step 0.
#include <cstdint>

#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/ZGameLoopManager.h"

class ZMorphemeMediator;

class ZActorManager {
public:
    static constexpr int32_t kUpdatePriority = 206;

    ZActorManager() = default;
    ~ZActorManager();
    ZActorManager(const ZActorManager&) = delete;
    ZActorManager& operator=(const ZActorManager&) = delete;

    // Registers the frame update and the scene-start listener with the loop (once).
    void RegisterUpdates(ZGameLoopManager& loop);
    void UnregisterUpdates();

    void FrameUpdate(const SGameUpdateEvent& event);
    void OnSceneStart();

    // The mediator the manager drives: the one set here, else the process's.
    void SetMediator(ZMorphemeMediator* mediator) { m_pMediator = mediator; }
    ZMorphemeMediator* GetMediator() const;

private:
    void OnLoopEvent(const ZString& name, const ZVariantRef& argument);

    ZGameLoopManager* m_pLoop = nullptr;
    ZMorphemeMediator* m_pMediator = nullptr;
};
