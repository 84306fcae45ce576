#pragma once
// ZTimerManager: the process-wide scheduler of timed callbacks for entities. An entity that
// implements ITimerEventListener asks to be called a number of seconds from now; the manager calls
// it once that time has passed, and the listener's answer decides whether and when it is called
// again.
//
// Two independent queues: one on game time (it advances only while the game loop plays) and one
// on real time. Requests are never carried out at once: they are queued as commands and applied at
// the start of the queue's next update, in the order issued, so listeners may add, restart and
// remove timers from inside their own callbacks. A listener is known by its interface pointer; its
// entity is held by a weak handle, so a timer of an entity that is gone is dropped and never called.
//
// Main thread only.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntitySlotTable.h"

class ITimerEventListener;

enum ETimerEntityCommandType : int32_t {
    eTimerCommand_Add = 0,
    eTimerCommand_Remove = 1,
    eTimerCommand_Restart = 2,
};

struct STimerCommand {
    ZAutoNullEntityRef m_Handle;
    ZEntityRef m_Entity;
    ITimerEventListener* m_pListener = nullptr;
    ETimerEntityCommandType m_eType = eTimerCommand_Add;
    float m_fSeconds = 0.0f;
};

struct STimerEntry {
    ZAutoNullEntityRef m_Handle;
    ZEntityRef m_Entity;
    ITimerEventListener* m_pListener = nullptr;
    bool m_bPending = false;
    float m_fNextEventTime = 0.0f;
};

struct STimerQueue {
    TArray<STimerCommand> m_aCommands;
    TArray<STimerCommand> m_aRemovals; // the remove commands issued since the last update
    TArray<STimerEntry> m_aEntries;
    uint32_t m_nPendingCount = 0;
};

class ZTimerManager final : public TProcessComponent<ZTimerManager> {
public:
    ZTimerManager() = default;
    ~ZTimerManager() override = default;

    // Queues a timer due seconds from the queue time of its next update. A second add for the same
    // listener gives a second timer beside the first.
    void AddTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener, float seconds);
    // Queues the removal of every timer of the listener on that queue.
    void RemoveTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener);
    // Queues a restart of the listener's first timer (nothing when it has none by then).
    void RestartTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener, float seconds);

    // Seconds from now until the listener's next timer: its first entry's due time minus now, else
    // the delay of a queued add for a live entity, else -1.
    float GetRemainingTime(bool realTime, const TEntityRef<ITimerEventListener>& listener, float now) const;
    bool IsTimerScheduled(bool realTime, const TEntityRef<ITimerEventListener>& listener) const;

    // One queue's update at the queue time now (seconds): applies the queued commands, then calls
    // every listener whose timer is due (time strictly past its due time, or left pending).
    void UpdateQueue(bool realTime, float now);
    // The frame's update: the real-time queue with the clock's real time; the game-time queue with
    // the game time while the game loop plays.
    void Update();
    // Empties both queues.
    void Reset();

    const STimerQueue& GetQueue(bool realTime) const { return realTime ? m_RealTimeQueue : m_GameTimeQueue; }

    // Seconds of a tick count (2^20 ticks a second).
    static float TicksToSeconds(int64_t ticks) { return float(ticks) * (1.0f / 1048576.0f); }

private:
    STimerQueue& Queue(bool realTime) { return realTime ? m_RealTimeQueue : m_GameTimeQueue; }
    void Issue(bool realTime, const TEntityRef<ITimerEventListener>& listener, ETimerEntityCommandType type,
               float seconds);

    STimerQueue m_GameTimeQueue;
    STimerQueue m_RealTimeQueue;
};
