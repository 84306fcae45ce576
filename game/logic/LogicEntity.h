#pragma once
// What every logic entity of the game logic module shares: the pin ids used throughout, the rules
// under which a value entity sends its outputs, the publishing of a bool value, the level-start
// event, one-shot frame calls and a guard against re-entrant evaluation.
//
// Logic entities map the lifecycle of the entity system as follows: the init pass (IEntity::Init)
// computes what the properties imply, the post-init pass (IEntity::PostInit) is where a logic
// entity starts (subscribes to its sources, computes and sends its first value), the deinit pass
// (IEntity::Deinit) is where it stops (unsubscribes, leaves managers); once deinitialised (state bit
// 0x8) an entity sends no signals. IEntity::OnResourcesReady is the hook run once the scene's
// resources are in.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"

// ---- pin ids (CRC-32 of the names) --------------------------------------------------------------

namespace logic_pins {

inline constexpr uint32_t kOnTrue = Crc32Of("OnTrue");
inline constexpr uint32_t kOnFalse = Crc32Of("OnFalse");
inline constexpr uint32_t kOnValue = Crc32Of("OnValue");
inline constexpr uint32_t kSetValue = Crc32Of("SetValue");
inline constexpr uint32_t kSetTrue = Crc32Of("SetTrue");
inline constexpr uint32_t kSetFalse = Crc32Of("SetFalse");
inline constexpr uint32_t kToggle = Crc32Of("Toggle");
inline constexpr uint32_t kGet = Crc32Of("Get");
inline constexpr uint32_t kGetTrue = Crc32Of("GetTrue");
inline constexpr uint32_t kGetFalse = Crc32Of("GetFalse");
inline constexpr uint32_t kGetValue = Crc32Of("GetValue");
inline constexpr uint32_t kPoll = Crc32Of("Poll");
inline constexpr uint32_t kPollValue = Crc32Of("PollValue");
inline constexpr uint32_t kSetRepositoryID = Crc32Of("SetRepositoryID");
inline constexpr uint32_t kDone = Crc32Of("Done");

static_assert(kOnTrue == 0x1544EC99u && kOnFalse == 0x31FF04EDu && kOnValue == 0x074534E9u);
static_assert(kSetValue == 0xED2287F4u && kSetTrue == 0xA7B0C81Du && kSetFalse == 0xDB98B7F0u);
static_assert(kToggle == 0x2246A8BDu && kGet == 0xC5766890u && kGetTrue == 0x342170C0u);
static_assert(kGetFalse == 0x23698821u && kGetValue == 0x15D3B825u && kPoll == 0x248E557Bu);
static_assert(kPollValue == 0xB4248E52u && kSetRepositoryID == 0xC36835FDu && kDone == 0xB01F4F95u);

} // namespace logic_pins

// The pin id of a pin name given at run time (0 for the empty name).
inline uint32_t PinIdOf(const ZString& name) { return Crc32(name.CStr(), name.Length()); }

// ---- the class frame ---------------------------------------------------------------------------

// The object seen as the requested type, through the interface list of the class's registered
// description (the class itself, IEntity and its interfaces); null when it is not one of them.
void* QueryLogicInterface(void* object, TypeID classType, TypeID wanted);

// The component operations every logic class gives (its entity part and its interfaces share them).
#define VANTOR_LOGIC_ENTITY(C)                                                                                 \
public:                                                                                                        \
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<C>(), this); }                            \
    int32_t AddRef() override { return -1; }                                                                   \
    int32_t Release() override { return -1; }                                                                 \
    void* QueryInterface(TypeID type) override { return QueryLogicInterface(this, TypeOf<C>(), type); }      \
    static TypeID StaticTypeID() { return TypeOf<C>(); }

// A typed reference to an entity's part, made without a lookup.
template <typename I>
TEntityRef<I> MakeEntityRef(const ZEntityRef& entity, I* part) {
    TEntityRef<I> ref;
    ref.m_ref = entity;
    ref.m_pInterfaceRef = part;
    return ref;
}

// ---- signalling ---------------------------------------------------------------------------------

// Set by the scene context while it deletes every entity of a scene: logic entities send nothing
// then.
bool IsSceneBeingCleared();
void SetSceneBeingCleared(bool clearing);

// Whether the entity is stopped (deinitialised, state bit 0x8).
inline bool IsLogicEntityStopped(const ZEntityImpl& entity) {
    return (entity.GetEntityState() & ZEntityImpl::STATE_DEINITIALIZED) != 0;
}

// The rules under which a value entity sends its outputs: not while the scene is being cleared,
// only in the level manager's gameplay states (8 to 10) unless signalsInEditMode, and not once the
// entity is stopped. The global pin-signalling switch is applied by the signalling itself.
bool MaySignalValueOutputs(const ZEntityImpl& entity, bool signalsInEditMode);

// Signals OnTrue or OnFalse (empty argument), then OnValue with a bool argument pointing at the
// value; through the global pin-signalling switch only.
void SignalBoolOutputs(ZEntityImpl& entity, const bool* value);

// Signals an output pin with a typed argument pointing at value, through the global switch.
template <typename T>
void SignalValuePin(ZEntityImpl& entity, uint32_t pin, const T* value) {
    const ZVariantRef argument(TypeOf<T>(), value);
    entity.SignalOutputPin(pin, &argument);
}

// The changed step of a bool value: the outputs (when withOutputs and the rules allow), then the
// bool condition manager's listeners, then the value entity manager's changed bool set.
void PublishBool(ZEntityImpl& entity, IBoolCondition* condition, const bool* value, bool withOutputs,
                 bool signalsInEditMode);
// The listeners of the bool condition manager only.
void NotifyBoolListeners(ZEntityImpl& entity, IBoolCondition* condition, bool value);

// Subscribes the listener to the source condition (nothing for an absent source).
void AddBoolListener(const TEntityRef<IBoolCondition>& source, ZEntityImpl& listener,
                     IBoolConditionListener* listenerPart);
void RemoveBoolListener(const TEntityRef<IBoolCondition>& source, ZEntityImpl& listener,
                        IBoolConditionListener* listenerPart);

// Appends the source when it is present; whether it appended (GetDependencies of a follower).
bool AppendDependency(const TEntityRef<IBoolCondition>& source, TArray<TEntityRef<IBoolCondition>>& dependencies);
// Appends every bound operand; whether it appended any.
bool AppendDependencies(const TArray<TEntityRef<IBoolCondition>>& operands,
                        TArray<TEntityRef<IBoolCondition>>& dependencies);

// A follower's listening to one source condition: subscribed at most once, and removed from the
// very source it was made on, whatever the follower's reference holds by then.
class ZBoolSourceLink {
public:
    // Subscribes to the source unless subscribed already (nothing for an absent source).
    void Subscribe(const TEntityRef<IBoolCondition>& source, ZEntityImpl& owner, IBoolConditionListener* listener);
    // Removes the listener from the source it subscribed to.
    void Unsubscribe(ZEntityImpl& owner, IBoolConditionListener* listener);
    bool IsSubscribed() const { return m_bSubscribed; }

private:
    TEntityRef<IBoolCondition> m_Source;
    bool m_bSubscribed = false;
};

// ---- level start and frame calls ----------------------------------------------------------------

// The entity's place in the set of the level-start event (named game event 2).
void RegisterForLevelStart(ZEntityImpl& entity);
void UnregisterFromLevelStart(ZEntityImpl& entity);

// An entity's membership of the level-start set: Update(entity, wanted) joins or leaves it as
// wanted; the entity calls Update(entity, false) when it stops and when it goes.
class ZLevelStartMembership {
public:
    void Update(ZEntityImpl& entity, bool wanted) {
        if (wanted && !m_bRegistered) {
            RegisterForLevelStart(entity);
            m_bRegistered = true;
        } else if (!wanted && m_bRegistered) {
            UnregisterFromLevelStart(entity);
            m_bRegistered = false;
        }
    }
    bool IsRegistered() const { return m_bRegistered; }

private:
    bool m_bRegistered = false;
};

// The priority of the logic entities' frame calls.
inline constexpr int32_t kLogicFrameUpdatePriority = 104;

// A one-time call in the next pass of the per-frame registry at priority 104 in the mode, skipped
// when the owner is gone by then.
void RegisterLogicOneShot(ZEntityImpl& owner, const FrameUpdateDelegate& call, EUpdateMode mode);

// The game time and the real time in ticks (0 without a clock).
int64_t GetLogicGameTime();

// ---- re-entrancy --------------------------------------------------------------------------------

// Marks an evaluation in progress for the time of a scope; Entered() is false when the evaluation
// was already in progress (a cycle of logic entities that reached this one again).
class ZReentryGuard {
public:
    explicit ZReentryGuard(bool& flag) : m_rFlag(flag), m_bEntered(!flag) { m_rFlag = true; }
    ~ZReentryGuard() {
        if (m_bEntered) m_rFlag = false;
    }
    ZReentryGuard(const ZReentryGuard&) = delete;
    ZReentryGuard& operator=(const ZReentryGuard&) = delete;
    bool Entered() const { return m_bEntered; }

private:
    bool& m_rFlag;
    bool m_bEntered;
};

// ---- reading other entities --------------------------------------------------------------------

// Reads the entity's property of that id into out when the property exists and its value type is
// exactly T: through the property's getter when it is read only through accessors, else by copying
// the stored value. False (out unchanged) otherwise, also for an empty reference.
bool ReadEntityPropertyRaw(const ZEntityRef& entity, uint32_t propertyID, TypeID type, void* out, size_t size);
template <typename T>
bool ReadEntityProperty(const ZEntityRef& entity, uint32_t propertyID, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadEntityPropertyRaw(entity, propertyID, TypeOf<T>(), &out, sizeof(T));
}
// Whether the entity has a property of that id.
bool HasEntityProperty(const ZEntityRef& entity, uint32_t propertyID);

// The entity a pin argument names: a ZEntityRef, or any entity-reference type (TEntityRef<T>,
// whose first word is the entity reference). False for anything else.
bool EntityRefFromArgument(const ZVariantRef* argument, ZEntityRef& out);

// ---- subscriptions to a source's value-changed event ---------------------------------------------

// One listener on the value-changed event of one source (a TEntityRef<I> whose I has
// GetValueChangedEvent). The source is held by a weak handle: removing the listener from a source
// that is gone touches nothing. Removed when the subscription is dropped or destroyed.
template <typename I>
class TValueChangeSubscription {
public:
    using Event = std::remove_reference_t<decltype(std::declval<I&>().GetValueChangedEvent())>;
    using Delegate = typename Event::Delegate;

    TValueChangeSubscription() = default;
    ~TValueChangeSubscription() { Unsubscribe(); }
    TValueChangeSubscription(const TValueChangeSubscription&) = delete;
    TValueChangeSubscription& operator=(const TValueChangeSubscription&) = delete;

    // Moves the listener to the source (drops the current subscription first); nothing is
    // subscribed for an absent source.
    void Subscribe(const TEntityRef<I>& source, const Delegate& listener) {
        Unsubscribe();
        if (!source) return;
        source->GetValueChangedEvent().AddListener(listener);
        m_Source.Assign(source.GetEntityRef());
        m_pSource = source.GetRawPointer();
        m_Listener = listener;
    }
    void Unsubscribe() {
        if (m_pSource == nullptr) return;
        if (!m_Source.GetEntityRef().IsEmpty()) m_pSource->GetValueChangedEvent().RemoveListener(m_Listener);
        m_Source.Reset();
        m_pSource = nullptr;
    }
    bool IsSubscribed() const { return m_pSource != nullptr; }

private:
    ZAutoNullEntityRef m_Source;
    I* m_pSource = nullptr;
    Delegate m_Listener;
};
