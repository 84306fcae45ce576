#pragma once
// The pusher: the registry of named push channels (IChannel.h). One static instance is owned by
// the "System.Pusher" module; the online core looks channels up by name and publishes into them,
// game code subscribes.
//
// After the five operations of IComponentInterface (add reference answers -1 and release does
// nothing: the object is static) come these, in this order.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "system/pusher/IChannel.h"

class IPusher : public IComponentInterface {
public:
    // Creates the channel when none is registered under the name, then subscribes the handler
    // under the id on it (an id subscribed already keeps its handler); out holds the channel
    // (empty when the channel could not be created).
    virtual void Subscribe(ZChannelRef& out, const ZString& channelName, int32_t subscriberId,
                           ZPusherSubscriber handler) = 0;
    // Removes the subscriber from the named channel when both exist.
    virtual void Unsubscribe(const ZString& channelName, int32_t subscriberId) = 0;
    // The channel registered under the name, or an empty reference (nothing is created).
    virtual void GetChannel(ZChannelRef& out, const ZString& channelName) = 0;

    static TypeID StaticTypeID() { return TypeOf<IPusher>(); }
};
