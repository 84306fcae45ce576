#pragma once
// The push channels of the "System.Pusher" module: named channels through which messages pushed
// by the back end reach the code that waits for them.
//
// A channel has numbered subscribers, called with (event name, message) for every message
// published on the channel, in ascending id order; and named event handlers, each called with
// (message) when its event is triggered. Event names are lower-cased by BindEvent, Publish and
// Trigger; subscriber ids and channel names compare exactly. The message is the parsed JSON the
// online side received (ZDynamicObject).
//
// Handlers are delegates (ZDelegate: a member function bound to an object, or a free function).
// A handler may subscribe, unsubscribe or bind while it is being called: Publish calls the
// subscribers that are still subscribed when their turn comes, and keeps the channel alive
// while it calls them.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/string/ZString.h"

class ZDynamicObject;

using ZPusherSubscriber = ZDelegate<void(const ZString& eventName, const ZDynamicObject& message)>;
using ZPusherEventHandler = ZDelegate<void(const ZDynamicObject& message)>;

// A channel: after the four operations of ISharedPointerTarget (destructor, add reference,
// release, reference count) come these, in this order.
class IChannel : public ISharedPointerTarget {
public:
    // The handler of the (lower-cased) event name; an earlier one is replaced.
    virtual void BindEvent(const ZString& eventName, ZPusherEventHandler handler) = 0;
    // Calls every subscriber, in ascending id order, with (lower-cased event name, message).
    virtual void Publish(const ZString& eventName, const ZDynamicObject& message) = 0;
    // Calls the handler bound to the lower-cased event name with the message and answers true;
    // false, calling nothing, when none is bound.
    virtual bool Trigger(const ZString& eventName, const ZDynamicObject& message) = 0;
    // Adds a subscriber; when the id is subscribed already the new handler is dropped.
    virtual void Subscribe(int32_t subscriberId, ZPusherSubscriber handler) = 0;
    // Removes the subscriber when present.
    virtual void Unsubscribe(int32_t subscriberId) = 0;

    // The channel's name (not part of the operation table order above).
    virtual const ZString& GetName() const = 0;
};

// A counted reference to a channel: holding a channel means holding one reference.
class ZChannelRef {
public:
    ZChannelRef() = default;
    explicit ZChannelRef(IChannel* channel) : m_pChannel(channel) {
        if (m_pChannel != nullptr) m_pChannel->AddRef();
    }
    ZChannelRef(const ZChannelRef& other) : ZChannelRef(other.m_pChannel) {}
    ZChannelRef(ZChannelRef&& other) noexcept : m_pChannel(other.m_pChannel) { other.m_pChannel = nullptr; }
    ~ZChannelRef() { Reset(); }
    ZChannelRef& operator=(const ZChannelRef& other) {
        if (other.m_pChannel != m_pChannel) {
            IChannel* old = m_pChannel;
            m_pChannel = other.m_pChannel;
            if (m_pChannel != nullptr) m_pChannel->AddRef();
            if (old != nullptr) old->Release();
        }
        return *this;
    }
    ZChannelRef& operator=(ZChannelRef&& other) noexcept {
        if (this != &other) {
            Reset();
            m_pChannel = other.m_pChannel;
            other.m_pChannel = nullptr;
        }
        return *this;
    }

    void Reset() {
        IChannel* old = m_pChannel;
        m_pChannel = nullptr;
        if (old != nullptr) old->Release();
    }

    IChannel* Get() const { return m_pChannel; }
    IChannel* operator->() const { return m_pChannel; }
    explicit operator bool() const { return m_pChannel != nullptr; }

private:
    IChannel* m_pChannel = nullptr;
};
