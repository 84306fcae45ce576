#pragma once
// ZChannel: a push channel (IChannel.h). Reference counted (atomically; a new channel starts at 0
// and the last Release deletes it); its subscribers are kept by ascending id, its event handlers
// by lower-cased event name in byte order. Used from the main thread.
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "system/pusher/IChannel.h"

class ZChannel final : public IChannel {
public:
    explicit ZChannel(const ZString& name);
    ~ZChannel() override;
    ZChannel(const ZChannel&) = delete;
    ZChannel& operator=(const ZChannel&) = delete;

    // ISharedPointerTarget.
    void AddRef() override;
    void Release() override;
    int32_t GetRefCount() const override;

    // IChannel.
    void BindEvent(const ZString& eventName, ZPusherEventHandler handler) override;
    void Publish(const ZString& eventName, const ZDynamicObject& message) override;
    bool Trigger(const ZString& eventName, const ZDynamicObject& message) override;
    void Subscribe(int32_t subscriberId, ZPusherSubscriber handler) override;
    void Unsubscribe(int32_t subscriberId) override;
    const ZString& GetName() const override { return m_sName; }

    // Inspection.
    int32_t GetSubscriberCount() const { return m_Subscribers.Count(); }
    int32_t GetEventHandlerCount() const { return m_EventHandlers.Count(); }
    bool IsSubscribed(int32_t subscriberId) const { return m_Subscribers.Contains(subscriberId); }

private:
    std::atomic<int32_t> m_nRefCount{0};
    ZString m_sName;
    TMap<int32_t, ZPusherSubscriber> m_Subscribers;
    TMap<ZString, ZPusherEventHandler> m_EventHandlers;
};
