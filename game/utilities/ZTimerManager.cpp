#include "game/utilities/ZTimerManager.h"

#include "game/utilities/ITimerEventListener.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace {

constinit STypeNameBuffer s_ListenerName("ITimerEventListener");
ZClassTypeInfo s_ListenerType;

bool IsRemoving(const STimerQueue& queue, const ITimerEventListener* listener) {
    for (const STimerCommand& removal : queue.m_aRemovals) {
        if (removal.m_pListener == listener) return true;
    }
    return false;
}

} // namespace

void RegisterTimerEventListenerType() {
    static const bool s_bDescribed = [] {
        static const STypeBase s_aBases[] = {{TypeOf<IComponentInterface>(), 0}};
        DescribeEntityInterface<ITimerEventListener>(s_ListenerType, s_ListenerName, s_aBases, 1);
        return true;
    }();
    (void)s_bDescribed;
    RegisterTypesOnce({&s_ListenerType});
}

void ZTimerManager::Issue(bool realTime, const TEntityRef<ITimerEventListener>& listener, ETimerEntityCommandType type,
                          float seconds) {
    STimerQueue& queue = Queue(realTime);
    STimerCommand command;
    command.m_Handle.Assign(listener.GetEntityRef());
    command.m_Entity = listener.GetEntityRef();
    command.m_pListener = listener.GetRawPointer();
    command.m_eType = type;
    command.m_fSeconds = seconds;
    if (type == eTimerCommand_Remove) queue.m_aRemovals.PushBack(command);
    queue.m_aCommands.PushBack(std::move(command));
}

void ZTimerManager::AddTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener, float seconds) {
    Issue(realTime, listener, eTimerCommand_Add, seconds);
}

void ZTimerManager::RemoveTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener) {
    Issue(realTime, listener, eTimerCommand_Remove, 0.0f);
}

void ZTimerManager::RestartTimer(bool realTime, const TEntityRef<ITimerEventListener>& listener, float seconds) {
    Issue(realTime, listener, eTimerCommand_Restart, seconds);
}

float ZTimerManager::GetRemainingTime(bool realTime, const TEntityRef<ITimerEventListener>& listener, float now) const {
    const STimerQueue& queue = GetQueue(realTime);
    for (const STimerEntry& entry : queue.m_aEntries) {
        if (entry.m_pListener == listener.GetRawPointer()) return entry.m_fNextEventTime - now;
    }
    for (const STimerCommand& command : queue.m_aCommands) {
        if (command.m_eType == eTimerCommand_Add && !command.m_Handle.IsEmpty() &&
            command.m_Entity == listener.GetEntityRef()) {
            return command.m_fSeconds;
        }
    }
    return -1.0f;
}

bool ZTimerManager::IsTimerScheduled(bool realTime, const TEntityRef<ITimerEventListener>& listener) const {
    const STimerQueue& queue = GetQueue(realTime);
    for (const STimerEntry& entry : queue.m_aEntries) {
        if (entry.m_pListener == listener.GetRawPointer()) return true;
    }
    for (const STimerCommand& command : queue.m_aCommands) {
        if (command.m_eType == eTimerCommand_Add && !command.m_Handle.IsEmpty() &&
            command.m_Entity == listener.GetEntityRef()) {
            return true;
        }
    }
    return false;
}

void ZTimerManager::UpdateQueue(bool realTime, float now) {
    STimerQueue& queue = Queue(realTime);
    // Apply the commands in the order issued.
    for (STimerCommand& command : queue.m_aCommands) {
        switch (command.m_eType) {
        case eTimerCommand_Add:
            if (!command.m_Handle.IsEmpty() && command.m_pListener != nullptr) {
                STimerEntry* entry = queue.m_aEntries.EmplaceBack();
                entry->m_Handle = command.m_Handle;
                entry->m_Entity = command.m_Entity;
                entry->m_pListener = command.m_pListener;
                entry->m_fNextEventTime = now + command.m_fSeconds;
            }
            break;
        case eTimerCommand_Remove:
            for (uint32_t i = queue.m_aEntries.Size(); i > 0; --i) {
                STimerEntry& entry = queue.m_aEntries[i - 1];
                if (entry.m_pListener != command.m_pListener) continue;
                if (entry.m_bPending) --queue.m_nPendingCount;
                queue.m_aEntries.EraseAt(&entry);
            }
            break;
        case eTimerCommand_Restart:
            for (STimerEntry& entry : queue.m_aEntries) {
                if (entry.m_pListener != command.m_pListener) continue;
                if (entry.m_bPending) --queue.m_nPendingCount;
                entry.m_bPending = false;
                entry.m_fNextEventTime = now + command.m_fSeconds;
                break;
            }
            break;
        }
    }
    queue.m_aCommands.Clear();
    queue.m_aRemovals.Clear();

    // Collect the due entries (their positions: firing changes no entry list).
    TArray<uint32_t> due;
    for (uint32_t i = 0; i < queue.m_aEntries.Size(); ++i) {
        STimerEntry& entry = queue.m_aEntries[i];
        if (entry.m_bPending || now > entry.m_fNextEventTime) {
            entry.m_bPending = true;
            due.PushBack(i);
        }
    }
    queue.m_nPendingCount = due.Size();
    for (uint32_t i : due) {
        STimerEntry& entry = queue.m_aEntries[i];
        entry.m_bPending = false;
        --queue.m_nPendingCount;
        // A listener removed from inside this pass is not called again in it.
        if (IsRemoving(queue, entry.m_pListener)) continue;
        float next = -1.0f;
        if (!entry.m_Handle.IsEmpty()) next = entry.m_pListener->OnTimerEvent();
        // The listener may have issued commands; the entry array itself is unchanged.
        STimerEntry& fired = queue.m_aEntries[i];
        if (next >= 0.0f) {
            fired.m_fNextEventTime = now + next;
        } else {
            // The entity may be gone: the command takes the entry's handle, never the reference.
            STimerCommand removal;
            removal.m_Handle = fired.m_Handle;
            removal.m_Entity = fired.m_Entity;
            removal.m_pListener = fired.m_pListener;
            removal.m_eType = eTimerCommand_Remove;
            queue.m_aRemovals.PushBack(removal);
            queue.m_aCommands.PushBack(std::move(removal));
        }
    }
}

void ZTimerManager::Update() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    if (clock == nullptr) return;
    UpdateQueue(true, TicksToSeconds(clock->m_nRealTime));
    const ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (loop != nullptr && loop->GetPlayState() == ePlayMode_Playing) UpdateQueue(false, TicksToSeconds(clock->m_nGameTime));
}

void ZTimerManager::Reset() {
    for (STimerQueue* queue : {&m_GameTimeQueue, &m_RealTimeQueue}) {
        queue->m_aCommands.Clear();
        queue->m_aRemovals.Clear();
        queue->m_aEntries.Clear();
        queue->m_nPendingCount = 0;
    }
}
