// The pusher, its channels and the "System.Pusher" module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/pusher/ZChannel.h"
#include "system/pusher/ZPusher.h"
#include "system/pusher/ZSystemPusherModule.h"

namespace {

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }

// Records the calls of its handlers; some handlers also act on a channel.
struct SListener {
    std::vector<std::string> m_aCalls;
    IChannel* m_pChannel = nullptr;
    ZChannelRef* m_pHolder = nullptr;

    void Record(const char* who, const ZString& eventName) { m_aCalls.push_back(std::string(who) + ":" + Str(eventName)); }
    void First(const ZString& eventName, const ZDynamicObject&) { Record("first", eventName); }
    void Second(const ZString& eventName, const ZDynamicObject&) { Record("second", eventName); }
    void Third(const ZString& eventName, const ZDynamicObject&) { Record("third", eventName); }
    // Unsubscribes itself (id 1) and the subscriber with id 3.
    void Leaver(const ZString& eventName, const ZDynamicObject&) {
        Record("leaver", eventName);
        m_pChannel->Unsubscribe(1);
        m_pChannel->Unsubscribe(3);
    }
    // Drops the holder's reference to the channel.
    void Dropper(const ZString& eventName, const ZDynamicObject&) {
        Record("dropper", eventName);
        m_pHolder->Reset();
    }
    void OnMessage(const ZDynamicObject& message) {
        m_aCalls.push_back("event:" + Str(message.GetString("?")));
    }
    void OnOther(const ZDynamicObject&) { m_aCalls.push_back("other"); }
};

ZPusherSubscriber Bind(SListener& listener, void (SListener::*method)(const ZString&, const ZDynamicObject&)) {
    return ZPusherSubscriber(&listener, method);
}

} // namespace

TEST(Pusher, SubscribeCreatesTheChannelAndKeepsTheFirstHandlerOfAnId) {
    ZPusher pusher;
    SListener listener;
    ZChannelRef channel;
    pusher.Subscribe(channel, "lobby"_zs, 7, Bind(listener, &SListener::First));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetRefCount(), 2); // the pusher's map and this holder
    EXPECT_TRUE(channel->GetName() == "lobby");

    ZChannelRef same;
    pusher.Subscribe(same, "lobby"_zs, 7, Bind(listener, &SListener::Second));
    EXPECT_EQ(same.Get(), channel.Get());
    EXPECT_EQ(pusher.GetChannelCount(), 1);

    channel->Publish("Ping"_zs, ZDynamicObject());
    EXPECT_EQ(listener.m_aCalls, (std::vector<std::string>{"first:ping"}));
}

TEST(Pusher, PublishCallsSubscribersInIdOrderWithTheLowerCasedName) {
    ZPusher pusher;
    SListener listener;
    ZChannelRef channel;
    pusher.Subscribe(channel, "news"_zs, 30, Bind(listener, &SListener::Third));
    pusher.Subscribe(channel, "news"_zs, -2, Bind(listener, &SListener::First));
    pusher.Subscribe(channel, "news"_zs, 5, Bind(listener, &SListener::Second));
    channel->Publish("MATCH-Found"_zs, ZDynamicObject::FromString("x"_zs));
    EXPECT_EQ(listener.m_aCalls,
              (std::vector<std::string>{"first:match-found", "second:match-found", "third:match-found"}));
}

TEST(Pusher, TriggerCallsTheBoundHandlerOnly) {
    ZChannel* channel = NewObject<ZChannel>("events"_zs);
    channel->AddRef();
    SListener listener;
    EXPECT_FALSE(channel->Trigger("Nothing"_zs, ZDynamicObject()));
    EXPECT_TRUE(listener.m_aCalls.empty());

    channel->BindEvent("Reward-Granted"_zs, ZPusherEventHandler(&listener, &SListener::OnOther));
    channel->BindEvent("reward-granted"_zs, ZPusherEventHandler(&listener, &SListener::OnMessage)); // replaces
    EXPECT_EQ(channel->GetEventHandlerCount(), 1);
    EXPECT_TRUE(channel->Trigger("REWARD-GRANTED"_zs, ZDynamicObject::FromString("gold"_zs)));
    EXPECT_EQ(listener.m_aCalls, (std::vector<std::string>{"event:gold"}));
    channel->Release();
}

TEST(Pusher, GetChannelAndUnsubscribeChangeNothingForUnknownNames) {
    ZPusher pusher;
    SListener listener;
    ZChannelRef channel;
    pusher.GetChannel(channel, "unknown"_zs);
    EXPECT_FALSE(channel);
    EXPECT_EQ(pusher.GetChannelCount(), 0);

    pusher.Unsubscribe("unknown"_zs, 1);
    EXPECT_EQ(pusher.GetChannelCount(), 0);

    ZChannelRef created;
    pusher.Subscribe(created, "unknown"_zs, 1, Bind(listener, &SListener::First));
    pusher.GetChannel(channel, "unknown"_zs);
    EXPECT_EQ(channel.Get(), created.Get());
    pusher.GetChannel(channel, "Unknown"_zs); // channel names are case-sensitive
    EXPECT_FALSE(channel);

    pusher.Unsubscribe("unknown"_zs, 2); // not subscribed
    EXPECT_TRUE(static_cast<ZChannel*>(created.Get())->IsSubscribed(1));
    pusher.Unsubscribe("unknown"_zs, 1);
    EXPECT_FALSE(static_cast<ZChannel*>(created.Get())->IsSubscribed(1));
    EXPECT_EQ(pusher.GetChannelCount(), 1); // the channel itself stays
}

TEST(Pusher, SubscribersMayLeaveOrDropTheChannelWhileBeingCalled) {
    ZPusher pusher;
    SListener listener;
    ZChannelRef channel;
    pusher.Subscribe(channel, "c"_zs, 1, Bind(listener, &SListener::Leaver));
    pusher.Subscribe(channel, "c"_zs, 2, Bind(listener, &SListener::Second));
    pusher.Subscribe(channel, "c"_zs, 3, Bind(listener, &SListener::Third));
    listener.m_pChannel = channel.Get();
    channel->Publish("e"_zs, ZDynamicObject());
    EXPECT_EQ(listener.m_aCalls, (std::vector<std::string>{"leaver:e", "second:e"}));

    // A channel whose last reference goes while it publishes stays alive until it is done.
    ZChannel* lonely = NewObject<ZChannel>("lonely"_zs);
    ZChannelRef holder(lonely);
    listener.m_pHolder = &holder;
    listener.m_aCalls.clear();
    lonely->Subscribe(1, Bind(listener, &SListener::Dropper));
    lonely->Subscribe(2, Bind(listener, &SListener::Second));
    lonely->Publish("bye"_zs, ZDynamicObject());
    EXPECT_EQ(listener.m_aCalls, (std::vector<std::string>{"dropper:bye", "second:bye"}));
    EXPECT_FALSE(holder);
}

TEST(Pusher, ChannelsOutliveThePusherWhileHeld) {
    SListener listener;
    ZChannelRef channel;
    {
        ZPusher pusher;
        pusher.Subscribe(channel, "kept"_zs, 1, Bind(listener, &SListener::First));
        EXPECT_EQ(channel->GetRefCount(), 2);
    }
    EXPECT_EQ(channel->GetRefCount(), 1);
    channel->Publish("still"_zs, ZDynamicObject());
    EXPECT_EQ(listener.m_aCalls, (std::vector<std::string>{"first:still"}));
}

TEST(SystemPusherModule, OwnsThePusherAndOffersItByName) {
    ZModuleManager manager;
    ZSystemPusherModule module;
    EXPECT_EQ(GetPusher(), nullptr);
    ASSERT_TRUE(manager.RegisterModule(&module));
    ASSERT_TRUE(module.Initialize());
    IPusher* pusher = GetPusher();
    ASSERT_NE(pusher, nullptr);
    EXPECT_EQ(manager.FindComponent<IPusher>("System.Pusher.Pusher"_zs), pusher);
    EXPECT_EQ(pusher->AddRef(), -1);

    SListener listener;
    ZChannelRef channel;
    pusher->Subscribe(channel, "online"_zs, 1, Bind(listener, &SListener::First));
    EXPECT_EQ(channel->GetRefCount(), 2);
    module.Shutdown(); // the pusher gives its channel references back
    EXPECT_EQ(GetPusher(), nullptr);
    EXPECT_EQ(channel->GetRefCount(), 1);
}
