#include "runtime/morpheme/ZEventConsumerCollection.h"

#include <cstring>

void* ZEventConsumerCollection::QueryInterface(TypeID type) {
    if (type == TypeOf<ZEventConsumerCollection>()) return this;
    if (type == IEventConsumerCollection::StaticTypeID()) return static_cast<IEventConsumerCollection*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZEventConsumerCollection::GetConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>& out) {
    out = m_BaseEventConsumers;
    for (const TEntityRef<IMorphemeEventConsumer>& consumer : m_ExtendedEventConsumers) out.PushBack(consumer);
}

void ZEventConsumerCollection::Dispatch(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers,
                                        const platform::AnimEventBuffer& events, ZEntityRef& owner) {
    if (events.m_nCount == 0 || events.m_pEvents == nullptr) return;
    TArray<const platform::AnimEvent*> gathered;
    gathered.Reserve(events.m_nCount, true);
    for (const TEntityRef<IMorphemeEventConsumer>& consumer : consumers) {
        if (!consumer) continue;
        const char* name = consumer->GetEventName();
        gathered.Reset();
        for (uint32_t i = 0; i < events.m_nCount; ++i) {
            const char* eventName = events.m_pEvents[i].m_pName;
            if (name != nullptr && eventName != nullptr && std::strcmp(name, eventName) == 0) gathered.PushBack(&events.m_pEvents[i]);
        }
        consumer->Consume(gathered.Begin(), gathered.End(), owner);
    }
}

void ZEventConsumerCollection::DispatchEvents(const platform::AnimEventBuffer& events, ZEntityRef& owner) {
    Dispatch(m_BaseEventConsumers, events, owner);
    Dispatch(m_ExtendedEventConsumers, events, owner);
    owner = ZEntityRef();
}

void ZEventConsumerCollection::DispatchToConsumers(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers,
                                                   const platform::AnimEventBuffer& events, ZEntityRef& owner) {
    Dispatch(consumers, events, owner);
    owner = ZEntityRef();
}

void ZEventConsumerCollection::CallHook(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers, int32_t hook) {
    for (const TEntityRef<IMorphemeEventConsumer>& consumer : consumers) {
        if (!consumer) continue;
        if (hook == 2) consumer->Hook2();
        if (hook == 3) consumer->Hook3();
        if (hook == 4) consumer->Hook4();
    }
}

void ZEventConsumerCollection::RemoveConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>& list,
                                               TArray<TEntityRef<IMorphemeEventConsumer>>& removed) {
    TArray<TEntityRef<IMorphemeEventConsumer>> kept;
    for (const TEntityRef<IMorphemeEventConsumer>& consumer : list) {
        if (!removed.Contains(consumer)) kept.PushBack(consumer);
    }
    list = kept;
    removed.Clear();
}
