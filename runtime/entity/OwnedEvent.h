#pragma once
// Events that an entity makes for its first listener and frees with its last (the spatial entity's
// transform listeners, a spline control point's change event): the entity keeps a pointer, null
// while nobody listens. An event emptied while it is being raised stays until a later removal
// finds it idle, or the entity goes.
#include "runtime/core/memory/MemoryManager.h"

template <typename TEvent>
void AddOwnedEventListener(TEvent*& event, const typename TEvent::Delegate& listener) {
    if (event == nullptr) event = NewObject<TEvent>();
    event->AddListener(listener);
}

template <typename TEvent>
void RemoveOwnedEventListener(TEvent*& event, const typename TEvent::Delegate& listener) {
    if (event == nullptr) return;
    event->RemoveListener(listener);
    if (event->GetListenerCount() == 0 && !event->IsRaising()) {
        DeleteObject(event);
        event = nullptr;
    }
}
