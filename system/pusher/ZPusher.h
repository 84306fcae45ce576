#pragma once
// ZPusher: the registry of push channels (IPusher.h): a map from channel name (byte order,
// case-sensitive) to channel, holding one reference on each. Destroying it empties the map and
// gives the references back. Used from the main thread.
#include "runtime/core/containers/TMap.h"
#include "system/pusher/IPusher.h"
#include "system/pusher/ZChannel.h"

class ZPusher final : public IPusher {
public:
    ZPusher() = default;
    ~ZPusher() override;
    ZPusher(const ZPusher&) = delete;
    ZPusher& operator=(const ZPusher&) = delete;

    // IComponentInterface: a static object; not counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // IPusher.
    void Subscribe(ZChannelRef& out, const ZString& channelName, int32_t subscriberId,
                   ZPusherSubscriber handler) override;
    void Unsubscribe(const ZString& channelName, int32_t subscriberId) override;
    void GetChannel(ZChannelRef& out, const ZString& channelName) override;

    int32_t GetChannelCount() const { return m_Channels.Count(); }

    static TypeID StaticTypeID() { return TypeOf<ZPusher>(); }

private:
    TMap<ZString, ZChannel*> m_Channels;
};
