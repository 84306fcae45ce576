#include "runtime/entity/ZEntityImpl.h"

#include <atomic>
#include <cstddef>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntitySlotTable.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZEntityImpl, m_pEntityType) == 8 && offsetof(ZEntityImpl, m_nEntitySlot) == 16 &&
              offsetof(ZEntityImpl, m_nEntityState) == 20,
              "a reference is the address of m_pEntityType: slot index at +8, state at +12");
#pragma GCC diagnostic pop

namespace {

constinit thread_local uint8_t t_bBaseHookCalled = 0;
uint8_t g_bPinSignallingEnabled = 1;

const SInterfaceTableEntry s_aEntityImplInterfaces[] = {
    {TypeOf<ZEntityImpl>(), 0},
    {TypeOf<IEntity>(), 0},
    {nullptr, 0},
};

} // namespace

void MarkBaseHookCalled() { t_bBaseHookCalled = 1; }
void ClearBaseHookCalled() { t_bBaseHookCalled = 0; }
bool IsBaseHookCalled() { return t_bBaseHookCalled != 0; }

void SetPinSignallingEnabled(bool enabled) { g_bPinSignallingEnabled = enabled ? 1 : 0; }
bool IsPinSignallingEnabled() { return g_bPinSignallingEnabled != 0; }

ZEntityImpl::ZEntityImpl(const SEntityConstructionArgs& args)
    : m_pEntityType(args.m_nEntityTypeWord), m_nEntitySlot(kNoEntitySlot), m_nEntityState(0) {}

ZEntityImpl::~ZEntityImpl() {
    // 1. Weak handles see the entity as gone from here on.
    const uint32_t index = GetEntitySlotIndex();
    if (index != kNoEntitySlot) {
        if (ZEntitySlotTable* table = GetEntitySlotTable()) {
            if (SEntitySlot* slot = table->GetSlot(index)) {
                std::atomic_ref<ZEntityRef>(slot->m_Entity).store(ZEntityRef(), std::memory_order_release);
                ReleaseEntitySlot(slot);
            }
        }
        std::atomic_ref<uint32_t>(m_nEntitySlot).store(kNoEntitySlot, std::memory_order_release);
    }

    // 2. Deletion listeners, with the entity's reference (the first object of an aspect entity
    // to be destroyed fires the event of the shared record).
    ZEntityRef ref = GetEntityRefDirect();
    ZEntityType* record = m_pEntityType != 0 ? ref.GetEntityType() : nullptr;
    if (record != nullptr && record->m_pDeletionEvent != nullptr) {
        EntityDeletionEvent* event = record->m_pDeletionEvent;
        if (event->GetListenerCount() > 0) event->Invoke(&ref);
        // A listener may have destroyed nothing but read anything; the event goes now.
        record->m_pDeletionEvent = nullptr;
        DeleteObject(event);
    }

    // 3. A record of its own goes with the entity; a shared slot (odd form) is left alone.
    if ((m_pEntityType & 1u) == 0 && record != nullptr && record->IsOwnedByEntity()) {
        ZEntityType::Delete(record);
        m_pEntityType = 0;
    }
}

ZVariantRef ZEntityImpl::GetTypedSelf() { return ZVariantRef(TypeOf<ZEntityImpl>(), this); }

void* ZEntityImpl::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aEntityImplInterfaces, type); }

ZEntityRef ZEntityImpl::GetEntityRef() { return GetEntityRefDirect(); }

ZEntityRef ZEntityImpl::GetEntityRefDirect() const {
    char* word = reinterpret_cast<char*>(const_cast<uintptr_t*>(&m_pEntityType));
    if ((m_pEntityType & 1u) == 0) return ZEntityRef::FromSlot(word);
    return ZEntityRef::FromSlot(word + (int64_t(m_pEntityType) >> 1));
}

void ZEntityImpl::Activate(uint32_t) {}
void ZEntityImpl::Deactivate(uint32_t) {}
void ZEntityImpl::Start() {}
void ZEntityImpl::Stop() {}
void ZEntityImpl::Init() { MarkBaseHookCalled(); }
void ZEntityImpl::PostInit() { MarkBaseHookCalled(); }
void ZEntityImpl::Deinit() { MarkBaseHookCalled(); }
bool ZEntityImpl::DeferDeinit() { return false; }
void ZEntityImpl::Reset() {}
void ZEntityImpl::OnResourcesReady() {}
void ZEntityImpl::OnPropertyChanged(uint32_t) {}
void ZEntityImpl::OnNamedGameEvent(uint32_t) {}
void ZEntityImpl::BuildDebugText() {}
int32_t ZEntityImpl::GetActivationPriority() { return -1; }

uint32_t ZEntityImpl::GetEntitySlotIndex() const {
    return std::atomic_ref<const uint32_t>(m_nEntitySlot).load(std::memory_order_acquire);
}

ZEntityType* ZEntityImpl::GetOwnEntityType(uint32_t tableMask) {
    ZEntityRef ref = GetEntityRefDirect();
    ZEntityType* record = ref.GetEntityType();
    if (record == nullptr || !record->IsOwnedByEntity()) {
        ZEntityType* own = ZEntityType::New();
        if (record != nullptr) {
            own->Clone(1, *record);
        } else {
            own->m_nFlags = ZEntityType::OWNED_BY_ENTITY;
        }
        *static_cast<ZEntityType**>(ref.GetSlot()) = own; // the blueprint's record stays untouched
        record = own;
    }
    record->EnsureOwnTables(tableMask);
    return record;
}

void ZEntityImpl::AddDeletionListener(const EntityDeletionDelegate& listener) {
    ZEntityType* record = GetEntityType();
    if (record == nullptr || record->m_pDeletionEvent == nullptr) {
        record = GetOwnEntityType(0);
        record->m_pDeletionEvent = NewObject<EntityDeletionEvent>();
    }
    record->m_pDeletionEvent->AddListener(listener);
}

void ZEntityImpl::RemoveDeletionListener(const EntityDeletionDelegate& listener) {
    ZEntityType* record = GetEntityType();
    if (record != nullptr && record->m_pDeletionEvent != nullptr) record->m_pDeletionEvent->RemoveListener(listener);
}

