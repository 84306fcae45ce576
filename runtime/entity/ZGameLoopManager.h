#pragma once
// The game loop manager: whether the game is stopped, paused or playing, the moves between these
// play states with the named game-loop events each move raises, the pause requests by reason, and
// the two frame update registries through which the program receives its per-frame and
// fixed-step updates.
//
// Transitions and what they raise, in order:
//   Start (from Stopped): state Paused; "PreStart"; on-start hook; clock reset and fixed-step time
//     0; "StartSingletons"; "Start".
//   Pause: clock paused; on-pause hook; "Paused"; state Paused.
//   Resume: clock running; on-resume hook; "Resumed"; state Playing.
//   Stop (SetPlayMode(Stopped) from Paused; a playing game pauses first): "Stop";
//     "StopSingletons"; state Stopped; on-stop hook; "PostStop"; clock reset.
// So listeners of "Paused", "Resumed", "Stop" and "StopSingletons" see the old state, those of
// "PostStop" see Stopped, and those of "PreStart", "StartSingletons" and "Start" see Paused. The
// state is mirrored into the application option "PlayMode" ("Stopped", "Paused", "Playing").
//
// Pause requests never act at once: UpdatePauseState, once per frame, resumes a paused game whose
// request list became empty and pauses a playing game that has requests.
//
// Events: listeners carry an int32 order value and are called in ascending order (equal orders in
// the order they were added). A listener added while its event is raised is queued and first
// called by the next raise; one removed during a raise is skipped by the rest of it.
//
// Main thread only; the registries have locks of their own.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/TProcessComponent.h"

class ZGameTimeManager;

enum EPlayMode : int32_t {
    ePlayMode_Stopped = 1,
    ePlayMode_Paused = 2,
    ePlayMode_Playing = 3,
};

// Called with the event's name and its argument (empty for the manager's own events).
using GameLoopEventDelegate = ZDelegate<void(const ZString&, const ZVariantRef&)>;

struct SGameLoopEventListener {
    int32_t m_nOrder = 0;
    GameLoopEventDelegate m_Delegate;
};

// One named event. The raise state is 0 while idle with the listeners sorted, kUnsorted while
// idle with listeners to sort before the next raise, and otherwise the address of the raise in
// progress (SGameLoopEventRaise, on the raiser's stack).
struct ZGameLoopEvent {
    static constexpr uintptr_t kSorted = 0;
    static constexpr uintptr_t kUnsorted = 0xFFFFFFFFu;

    TArray<SGameLoopEventListener> m_aListeners;
    uintptr_t m_nRaiseState = kSorted;

    bool IsRaising() const { return m_nRaiseState != kSorted && m_nRaiseState != kUnsorted; }
};

// The record of a raise in progress: the state to restore afterwards and the changes made during
// the raise.
struct SGameLoopEventRaise {
    uintptr_t m_nSavedState = ZGameLoopEvent::kSorted;
    int32_t m_nRemoved = 0;
    int32_t m_nQueued = 0;
    TArray<SGameLoopEventListener> m_aQueued;
};

class ZGameLoopManager final : public TProcessComponent<ZGameLoopManager> {
public:
    // 1/30 s in ticks of 2^-20 s, truncated.
    static constexpr int64_t kFixedStep = 34952;

    ZGameLoopManager();
    ~ZGameLoopManager() override;

    // Moves to the requested play state (see the file comment); any other value is only stored
    // as the requested mode. Stopping (also when already stopped) empties the pause requests.
    void SetPlayMode(EPlayMode requested);
    void Start();
    void Pause();
    void Resume();

    // Adds a reason to pause (unless the current game mode may not pause, or the reason is
    // already there). Takes effect at the next UpdatePauseState.
    void AddPauseRequest(const ZString& reason);
    // Removes a reason (the last reason takes its place). Takes effect at the next
    // UpdatePauseState.
    void RemovePauseRequest(const ZString& reason);
    // Applies a changed pause-request list: a paused game without requests resumes, a playing
    // game with requests pauses. A stopped game stays stopped.
    void UpdatePauseState();

    // Adds a listener to the named event (created when missing); duplicates are not checked.
    void AddEventListener(const ZString& name, const GameLoopEventDelegate& delegate, int32_t order);
    // Removes the first listener with an equal delegate (and, during a raise, the first equal one
    // queued by that raise).
    void RemoveEventListener(const ZString& name, const GameLoopEventDelegate& delegate);
    // Raises the named event with an empty argument; an unknown name does nothing.
    void RaiseEvent(const ZString& name);
    void RaiseEvent(const ZString& name, const ZVariantRef& argument);

    // The application's frame after the clock advanced: one fixed-step pass per fixed step that
    // the game time passed while playing (the fixed-step time advances also while not playing),
    // then the frame pass when real time elapsed.
    void RunFrameUpdates(const ZGameTimeManager& clock);

    EPlayMode GetPlayState() const { return m_ePlayState; }
    EPlayMode GetRequestedPlayMode() const { return m_eRequestedPlayMode; }
    FrameUpdateRegistry* GetFrameUpdateRegistry() const { return m_pFrameUpdateRegistry; }
    FrameUpdateRegistry* GetFixedStepUpdateRegistry() const { return m_pFixedStepUpdateRegistry; }
    const TArray<ZString>& GetPauseRequests() const { return m_aPauseRequests; }
    bool ArePauseRequestsChanged() const { return m_bPauseRequestsChanged; }
    uint32_t GetListenerCount(const ZString& name) const;

    // Read directly by the frame, written by the scene flow when it restores a saved clock.
    int64_t m_nFixedStep = kFixedStep;
    int64_t m_nFixedStepTime = 0;

    // Installed by the application at boot; called with no argument.
    ZDelegate<void()> m_OnPause;
    ZDelegate<void()> m_OnResume;
    ZDelegate<void()> m_OnStart;
    ZDelegate<void()> m_OnStop;

private:
    void SetPlayState(EPlayMode state);
    void ResetGameClock();
    static void CallHook(const ZDelegate<void()>& hook);
    static void Raise(ZGameLoopEvent& event, const ZString& name, const ZVariantRef& argument);

    TMap<ZString, ZGameLoopEvent> m_Events;
    FrameUpdateRegistry* m_pFrameUpdateRegistry = nullptr;
    FrameUpdateRegistry* m_pFixedStepUpdateRegistry = nullptr;
    EPlayMode m_ePlayState = ePlayMode_Stopped;
    EPlayMode m_eRequestedPlayMode = ePlayMode_Stopped;
    TArray<ZString> m_aPauseRequests;
    bool m_bPauseRequestsChanged = false;
};
