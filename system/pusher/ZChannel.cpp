#include "system/pusher/ZChannel.h"

#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/ReferenceCounting.h"

ZChannel::ZChannel(const ZString& name) : m_sName(name) {}

ZChannel::~ZChannel() = default;

void ZChannel::AddRef() { CountedAddRef(m_nRefCount); }

void ZChannel::Release() { CountedRelease(this, m_nRefCount); }

int32_t ZChannel::GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

void ZChannel::BindEvent(const ZString& eventName, ZPusherEventHandler handler) {
    m_EventHandlers[eventName.ToLower()] = handler;
}

void ZChannel::Publish(const ZString& eventName, const ZDynamicObject& message) {
    const ZString name = eventName.ToLower();
    // The ids as they stand now; each is looked up again before its call, so that a subscriber
    // may unsubscribe itself or others, or subscribe new ones, from inside its call. A subscriber
    // may also drop the last outside reference to the channel: the channel keeps itself alive
    // until it is done.
    TArray<int32_t> ids;
    ids.Reserve(uint32_t(m_Subscribers.Count()), true);
    for (const auto& entry : m_Subscribers) ids.PushBack(entry.m_key);
    AddRef();
    for (int32_t id : ids) {
        const ZPusherSubscriber* subscriber = m_Subscribers.FindValue(id);
        if (subscriber == nullptr) continue;
        const ZPusherSubscriber call = *subscriber;
        call(name, message);
    }
    Release();
}

bool ZChannel::Trigger(const ZString& eventName, const ZDynamicObject& message) {
    const ZPusherEventHandler* handler = m_EventHandlers.FindValue(eventName.ToLower());
    if (handler == nullptr) return false;
    const ZPusherEventHandler call = *handler;
    AddRef();
    call(message);
    Release();
    return true;
}

void ZChannel::Subscribe(int32_t subscriberId, ZPusherSubscriber handler) {
    if (m_Subscribers.Contains(subscriberId)) return; // the first handler stays
    m_Subscribers.Insert(subscriberId, handler);
}

void ZChannel::Unsubscribe(int32_t subscriberId) { m_Subscribers.Erase(subscriberId); }
