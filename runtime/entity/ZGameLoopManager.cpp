#include "runtime/entity/ZGameLoopManager.h"

#include <algorithm>

#include "application/services/ApplicationOptions.h"
#include "game/main/gamemodule/IGameMode.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace {

const ZString& PlayModeName(EPlayMode state) {
    static const ZString kStopped = "Stopped"_zs;
    static const ZString kPaused = "Paused"_zs;
    static const ZString kPlaying = "Playing"_zs;
    return state == ePlayMode_Playing ? kPlaying : state == ePlayMode_Paused ? kPaused : kStopped;
}

} // namespace

ZGameLoopManager::ZGameLoopManager()
    : m_pFrameUpdateRegistry(NewObject<FrameUpdateRegistry>()),
      m_pFixedStepUpdateRegistry(NewObject<FrameUpdateRegistry>()) {
    SetApplicationOption("PlayMode"_zs, PlayModeName(ePlayMode_Stopped));
}

ZGameLoopManager::~ZGameLoopManager() {
    DestroyFrameUpdateRegistry(m_pFrameUpdateRegistry);
    DestroyFrameUpdateRegistry(m_pFixedStepUpdateRegistry);
    m_pFrameUpdateRegistry = nullptr;
    m_pFixedStepUpdateRegistry = nullptr;
}

void ZGameLoopManager::SetPlayState(EPlayMode state) {
    m_ePlayState = state;
    SetApplicationOption("PlayMode"_zs, PlayModeName(state));
}

void ZGameLoopManager::ResetGameClock() {
    if (ZGameTimeManager* clock = ZGameTimeManager::GetInstance()) clock->Reset();
}

void ZGameLoopManager::CallHook(const ZDelegate<void()>& hook) {
    if (!hook.IsEmpty()) hook();
}

void ZGameLoopManager::SetPlayMode(EPlayMode requested) {
    m_eRequestedPlayMode = requested;
    switch (requested) {
    case ePlayMode_Stopped:
        if (m_ePlayState == ePlayMode_Playing) Pause();
        if (m_ePlayState != ePlayMode_Stopped) {
            RaiseEvent("Stop"_zs);
            RaiseEvent("StopSingletons"_zs);
            SetPlayState(ePlayMode_Stopped);
            CallHook(m_OnStop);
            RaiseEvent("PostStop"_zs);
            ResetGameClock();
        }
        m_aPauseRequests.Clear();
        m_bPauseRequestsChanged = false;
        break;
    case ePlayMode_Paused:
        if (m_ePlayState == ePlayMode_Playing) {
            Pause();
        } else if (m_ePlayState == ePlayMode_Stopped) {
            Start();
        }
        break;
    case ePlayMode_Playing:
        if (m_ePlayState == ePlayMode_Stopped) Start();
        if (m_aPauseRequests.IsEmpty()) {
            if (m_ePlayState != ePlayMode_Playing) Resume();
        } else if (m_ePlayState != ePlayMode_Paused) {
            Pause();
        }
        break;
    default: break;
    }
}

void ZGameLoopManager::Start() {
    SetPlayState(ePlayMode_Paused);
    RaiseEvent("PreStart"_zs);
    CallHook(m_OnStart);
    ResetGameClock();
    m_nFixedStepTime = 0;
    RaiseEvent("StartSingletons"_zs);
    RaiseEvent("Start"_zs);
}

void ZGameLoopManager::Pause() {
    if (ZGameTimeManager* clock = ZGameTimeManager::GetInstance()) clock->m_bPaused = true;
    CallHook(m_OnPause);
    RaiseEvent("Paused"_zs);
    SetPlayState(ePlayMode_Paused);
}

void ZGameLoopManager::Resume() {
    if (ZGameTimeManager* clock = ZGameTimeManager::GetInstance()) clock->m_bPaused = false;
    CallHook(m_OnResume);
    RaiseEvent("Resumed"_zs);
    SetPlayState(ePlayMode_Playing);
}

void ZGameLoopManager::AddPauseRequest(const ZString& reason) {
    if (ZGameModeManager* modes = ZGameModeManager::GetInstance()) {
        if (IGameMode* mode = modes->GetGameMode(); mode != nullptr && !mode->MayPause()) return;
    }
    if (m_aPauseRequests.Contains(reason)) return;
    m_aPauseRequests.PushBack(reason);
    m_bPauseRequestsChanged = true;
}

void ZGameLoopManager::RemovePauseRequest(const ZString& reason) {
    ZString* found = m_aPauseRequests.Find(reason);
    if (found == m_aPauseRequests.End()) return;
    ZString* last = m_aPauseRequests.End() - 1;
    if (found != last) *found = *last;
    m_aPauseRequests.PopBack();
    m_bPauseRequestsChanged = true;
}

void ZGameLoopManager::UpdatePauseState() {
    if (!m_bPauseRequestsChanged) return;
    if (m_ePlayState == ePlayMode_Paused && m_aPauseRequests.IsEmpty()) {
        Resume();
    } else if (m_ePlayState == ePlayMode_Playing && !m_aPauseRequests.IsEmpty()) {
        Pause();
    }
    m_bPauseRequestsChanged = false;
}

void ZGameLoopManager::AddEventListener(const ZString& name, const GameLoopEventDelegate& delegate, int32_t order) {
    ZGameLoopEvent* found = m_Events.FindValue(name);
    if (found == nullptr) {
        static const ZGameLoopEvent kNoListeners;
        found = &m_Events.InsertNew(name, kNoListeners)->m_value;
    }
    ZGameLoopEvent& event = *found;
    const SGameLoopEventListener listener{order, delegate};
    if (!event.IsRaising()) {
        event.m_aListeners.PushBack(listener);
        event.m_nRaiseState = ZGameLoopEvent::kUnsorted;
        return;
    }
    auto* raise = reinterpret_cast<SGameLoopEventRaise*>(event.m_nRaiseState);
    raise->m_aQueued.PushBack(listener);
    ++raise->m_nQueued;
    raise->m_nSavedState = ZGameLoopEvent::kUnsorted;
}

void ZGameLoopManager::RemoveEventListener(const ZString& name, const GameLoopEventDelegate& delegate) {
    ZGameLoopEvent* event = m_Events.FindValue(name);
    if (event == nullptr) return;
    TArray<SGameLoopEventListener>& listeners = event->m_aListeners;
    if (!event->IsRaising()) {
        for (SGameLoopEventListener& listener : listeners) {
            if (listener.m_Delegate == delegate) {
                listeners.EraseAt(&listener);
                return;
            }
        }
        return;
    }
    // During a raise the entry stays (the raise walks the array by position); its delegate is
    // emptied so that the rest of the raise skips it, and the raise drops it afterwards.
    auto* raise = reinterpret_cast<SGameLoopEventRaise*>(event->m_nRaiseState);
    for (SGameLoopEventListener& listener : listeners) {
        if (!listener.m_Delegate.IsEmpty() && listener.m_Delegate == delegate) {
            listener.m_Delegate = GameLoopEventDelegate();
            ++raise->m_nRemoved;
            break;
        }
    }
    for (SGameLoopEventListener& queued : raise->m_aQueued) {
        if (queued.m_Delegate == delegate) {
            raise->m_aQueued.EraseAt(&queued);
            break;
        }
    }
}

void ZGameLoopManager::RaiseEvent(const ZString& name) { RaiseEvent(name, ZVariantRef(TypeOf<void>(), nullptr)); }

void ZGameLoopManager::RaiseEvent(const ZString& name, const ZVariantRef& argument) {
    ZGameLoopEvent* event = m_Events.FindValue(name);
    if (event != nullptr) Raise(*event, name, argument);
}

void ZGameLoopManager::Raise(ZGameLoopEvent& event, const ZString& name, const ZVariantRef& argument) {
    TArray<SGameLoopEventListener>& listeners = event.m_aListeners;
    if (event.IsRaising()) {
        // A listener raises its own event again: every listener, in place, without deferral.
        for (uint32_t i = 0; i < listeners.Size(); ++i) {
            const GameLoopEventDelegate delegate = listeners[i].m_Delegate;
            if (!delegate.IsEmpty()) delegate(name, argument);
        }
        return;
    }

    SGameLoopEventRaise raise;
    const uintptr_t previous = event.m_nRaiseState;
    event.m_nRaiseState = reinterpret_cast<uintptr_t>(&raise);
    if (previous == ZGameLoopEvent::kUnsorted) {
        std::stable_sort(listeners.Begin(), listeners.End(),
                         [](const SGameLoopEventListener& a, const SGameLoopEventListener& b) {
                             return a.m_nOrder < b.m_nOrder;
                         });
    }
    // Additions during the raise are queued, so the array neither grows nor moves meanwhile.
    for (uint32_t i = 0; i < listeners.Size(); ++i) {
        const GameLoopEventDelegate delegate = listeners[i].m_Delegate;
        if (!delegate.IsEmpty()) delegate(name, argument);
    }
    event.m_nRaiseState = raise.m_nSavedState;

    if (raise.m_nRemoved > 0 || raise.m_nQueued > 0) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < listeners.Size(); ++i) {
            if (listeners[i].m_Delegate.IsEmpty()) continue;
            if (kept != i) listeners[kept] = listeners[i];
            ++kept;
        }
        while (listeners.Size() > kept) listeners.PopBack();
        for (const SGameLoopEventListener& queued : raise.m_aQueued) listeners.PushBack(queued);
    }
}

void ZGameLoopManager::RunFrameUpdates(const ZGameTimeManager& clock) {
    // A step of zero or less (a bad restore) would never reach the game time.
    while (m_nFixedStep > 0 && m_nFixedStepTime < clock.m_nGameTime) {
        if (m_ePlayState == ePlayMode_Playing) {
            m_pFixedStepUpdateRegistry->RunUpdates(clock.GetFixedStepUpdateEvent(m_nFixedStep), ePlayMode_Playing);
        }
        m_nFixedStepTime += m_nFixedStep;
    }
    if (clock.m_nRealTimeDelta > 0) m_pFrameUpdateRegistry->RunUpdates(clock.GetFrameUpdateEvent(), m_ePlayState);
}

uint32_t ZGameLoopManager::GetListenerCount(const ZString& name) const {
    const ZGameLoopEvent* event = m_Events.FindValue(name);
    return event != nullptr ? event->m_aListeners.Size() : 0;
}
