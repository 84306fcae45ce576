#pragma once
// ZEventConsumerCollection: the entity of a character's template that hands the events of the
// character's network to the event consumers placed with it (footsteps, sounds, ...).
#include <cstdint>

#include "game/main/heroanimation/IMorphemeEventConsumer.h"
#include "platform/anim/AnimNetwork.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class IEventConsumerCollection : public IComponentInterface {
public:
    ~IEventConsumerCollection() override = default;
    virtual void GetConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>& out) = 0;
    virtual void DispatchEvents(const platform::AnimEventBuffer& events, ZEntityRef& owner) = 0;
    static TypeID StaticTypeID() { return TypeOf<IEventConsumerCollection>(); }
};

class ZEventConsumerCollection final : public ZEntityImpl, public IEventConsumerCollection {
public:
    explicit ZEventConsumerCollection(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEventConsumerCollection>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    void GetConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>& out) override;
    void DispatchEvents(const platform::AnimEventBuffer& events, ZEntityRef& owner) override;

    // The same dispatch over one list kept elsewhere; the owner reference is cleared afterwards.
    static void DispatchToConsumers(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers,
                                    const platform::AnimEventBuffer& events, ZEntityRef& owner);
    // Calls hook 2, 3 or 4 of every consumer of a list (empty references skipped).
    static void CallHook(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers, int32_t hook);
    // Removes from list every reference that occurs in removed (order kept), then frees removed.
    static void RemoveConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>& list, TArray<TEntityRef<IMorphemeEventConsumer>>& removed);

    TArray<TEntityRef<IMorphemeEventConsumer>> m_BaseEventConsumers;
    TArray<TEntityRef<IMorphemeEventConsumer>> m_ExtendedEventConsumers;

private:
    static void Dispatch(const TArray<TEntityRef<IMorphemeEventConsumer>>& consumers, const platform::AnimEventBuffer& events,
                         ZEntityRef& owner);
};
