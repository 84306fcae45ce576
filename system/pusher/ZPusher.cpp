#include "system/pusher/ZPusher.h"

#include "runtime/core/memory/MemoryManager.h"

namespace {

const SInterfaceTableEntry kPusherInterfaces[] = {
    {ZPusher::StaticTypeID(), 0},
    {IPusher::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZPusher::~ZPusher() {
    TMap<ZString, ZChannel*> channels(std::move(m_Channels));
    for (auto& entry : channels) entry.m_value->Release();
}

ZVariantRef ZPusher::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZPusher::AddRef() { return -1; }

int32_t ZPusher::Release() { return -1; }

void* ZPusher::QueryInterface(TypeID type) {
    if (type == IComponentInterface::StaticTypeID()) return static_cast<IComponentInterface*>(this);
    return QueryInterfaceTable(this, kPusherInterfaces, type);
}

void ZPusher::Subscribe(ZChannelRef& out, const ZString& channelName, int32_t subscriberId,
                        ZPusherSubscriber handler) {
    ZChannel* const* found = m_Channels.FindValue(channelName);
    ZChannel* channel = found != nullptr ? *found : nullptr;
    if (channel == nullptr) {
        channel = NewObject<ZChannel>(channelName);
        if (channel == nullptr) {
            out.Reset();
            return;
        }
        channel->AddRef(); // the map's reference
        m_Channels.Insert(channelName, channel);
    }
    channel->Subscribe(subscriberId, handler);
    out = ZChannelRef(channel);
}

void ZPusher::Unsubscribe(const ZString& channelName, int32_t subscriberId) {
    ZChannel* const* found = m_Channels.FindValue(channelName);
    if (found != nullptr) (*found)->Unsubscribe(subscriberId);
}

void ZPusher::GetChannel(ZChannelRef& out, const ZString& channelName) {
    ZChannel* const* found = m_Channels.FindValue(channelName);
    out = found != nullptr ? ZChannelRef(*found) : ZChannelRef();
}
