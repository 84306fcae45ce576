#pragma once
// ZEntityImpl: the implementation of IEntity that every entity class derives from.
//
// Members after the vtable pointer, in this order (a ZEntityRef is the address of the first):
//   m_pEntityType  the entity-type slot word: a pointer to the entity's ZEntityType (bit 0
//                  clear; records are 8-aligned), or (distance << 1) | 1, distance being the
//                  signed byte distance from this word to the slot word that stands for the
//                  entity (an aspect built as part of a composite entity);
//   m_nEntitySlot  index of the entity's entry in the entity slot table, -1 when none;
//   m_nEntityState lifecycle state bits (EState), zero at construction, written only by the
//                  factories and the activation manager.
//
// Construction: every entity constructor takes SEntityConstructionArgs, whose one value is the
// slot word (the blueprint's shared record, or the odd form). Destruction, in this order: the
// weak slot is emptied and the entity's own reference of it released (weak handles read null
// from here on); the deletion listeners run with the entity's reference, and the event is freed;
// a record the entity owns is destroyed and freed. Listeners thus still see the tables but can no
// longer reach the entity through a weak handle.
//
// The lifecycle hooks Init, PostInit and Deinit have a shared base body that sets the calling
// thread's base-hook flag (MarkBaseHookCalled); the factories clear it just before they call one.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/entity/IEntity.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/entity/ZEntityType.h"

// The construction-arguments pack that the blueprint factory hands to an entity's constructor:
// the entity-type slot word.
struct SEntityConstructionArgs {
    uintptr_t m_nEntityTypeWord = 0;

    static SEntityConstructionArgs ForType(const ZEntityType* type) {
        return SEntityConstructionArgs{reinterpret_cast<uintptr_t>(type)};
    }
    // The odd form for an object whose slot word is the one at the given distance.
    static SEntityConstructionArgs ForSharedSlot(int64_t distance) {
        return SEntityConstructionArgs{(uintptr_t(distance) << 1) | 1u};
    }
};
static_assert(sizeof(SEntityConstructionArgs) == 8);

// The calling thread's base-hook flag: set by the base bodies of the lifecycle hooks, cleared by
// the factories right before they call one.
void MarkBaseHookCalled();
void ClearBaseHookCalled();
bool IsBaseHookCalled();

// The process-wide pin signalling switch, on at start. While it is off, the entity-level output
// signalling operations (ZEntityImpl::SignalOutputPin and the forwarding pin) call no handler;
// input pins and property setting ignore it. Main thread only.
void SetPinSignallingEnabled(bool enabled);
bool IsPinSignallingEnabled();

class ZEntityImpl : public IEntity {
public:
    // Lifecycle state bits (m_nEntityState).
    enum EState : uint32_t {
        STATE_INITIALIZED = 0x1,
        STATE_POST_INITIALIZED = 0x2,
        STATE_ACTIVATED = 0x4,
        STATE_DEINITIALIZED = 0x8,
        STATE_STARTED = 0x10,
    };
    static constexpr uint32_t kNoEntitySlot = 0xFFFFFFFFu;

    explicit ZEntityImpl(const SEntityConstructionArgs& args);
    ~ZEntityImpl() override;
    ZEntityImpl(const ZEntityImpl&) = delete;
    ZEntityImpl& operator=(const ZEntityImpl&) = delete;

    // ---- IComponentInterface ---------------------------------------------------------------

    ZVariantRef GetTypedSelf() override;          // (ZEntityImpl, this)
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;   // ZEntityImpl and IEntity, at the object

    // ---- IEntity, with the default bodies ----------------------------------------------------

    // The resolved slot: the address of m_pEntityType when its bit 0 is clear, else that address
    // plus the distance it holds.
    ZEntityRef GetEntityRef() final;
    void Activate(uint32_t priority) override;
    void Deactivate(uint32_t priority) override;
    void Start() override;
    void Stop() override;
    void Init() override;        // MarkBaseHookCalled
    void PostInit() override;    // MarkBaseHookCalled
    void Deinit() override;      // MarkBaseHookCalled
    bool DeferDeinit() override; // false
    void Reset() override;
    void OnResourcesReady() override;
    void OnPropertyChanged(uint32_t propertyID) override;
    void OnNamedGameEvent(uint32_t event) override;
    void BuildDebugText() override;
    int32_t GetActivationPriority() override; // -1

    // ---- the entity's record -----------------------------------------------------------------

    // The resolved reference without a virtual call.
    ZEntityRef GetEntityRefDirect() const;
    // The record the entity currently points to (its blueprint's, or its own).
    ZEntityType* GetEntityType() const { return GetEntityRefDirect().GetEntityType(); }
    // Makes the entity's (resolved) record its own (a clone of the shared one, mode 1) when it is
    // not yet, makes the tables of the mask its own (ZEntityType::EnsureOwnTables) and returns
    // it. Mask 0 only makes the record its own.
    ZEntityType* GetOwnEntityType(uint32_t tableMask);

    // Adds a listener that runs when the entity is destroyed (with the entity's reference). The
    // record is made the entity's own first, so the listener never lands in a shared record.
    void AddDeletionListener(const EntityDeletionDelegate& listener);
    // Removes the first equal listener; nothing when there is none.
    void RemoveDeletionListener(const EntityDeletionDelegate& listener);

    uint32_t GetEntityState() const { return m_nEntityState; }
    bool HasEntityState(uint32_t bits) const { return (m_nEntityState & bits) != 0; }
    // For the factories and the activation manager.
    void SetEntityStateBits(uint32_t bits) { m_nEntityState |= bits; }
    void ClearEntityStateBits(uint32_t bits) { m_nEntityState &= ~bits; }

    // The slot index, read atomically (weak handles read it from any thread).
    uint32_t GetEntitySlotIndex() const;

    // ---- pins (EntityPins.cpp) -----------------------------------------------------------

    // Output pins, through the signalling switch: no handler is called while it is off.
    void SignalOutputPin(uint32_t id);
    void SignalOutputPin(uint32_t id, const ZVariantRef* argument);
    void SignalOutputPinByName(const ZString& name);
    void SignalOutputPinByName(const ZString& name, const ZVariantRef* argument);
    // The entity's own input pin, with the empty argument (not subject to the switch).
    bool SignalInputPin(uint32_t id);
    bool HasOutputPinConnections(uint32_t id) const;

    // The two pin bodies of the entity system, used as member functions of pin handlers whose
    // target is the entity object: the property pin sets the property whose id is the extra word
    // from the argument (with notification once the entity is initialised); the forwarding pin
    // signals, through the switch, the output pin whose id is the extra word.
    void OnPropertyPin(const ZVariantRef* argument, uint32_t propertyID);
    void OnForwardingPin(const ZVariantRef* argument, uint32_t outputID);

    static TypeID StaticTypeID() { return TypeOf<ZEntityImpl>(); }

    // ---- members, in this order ----------------------------------------------------------

    uintptr_t m_pEntityType;
    uint32_t m_nEntitySlot;
    uint32_t m_nEntityState;
};
static_assert(sizeof(ZEntityImpl) == 24);

inline ZEntityImpl* ZEntityRef::GetEntityImpl() const {
    return reinterpret_cast<ZEntityImpl*>(static_cast<char*>(m_pSlot) - sizeof(void*));
}
