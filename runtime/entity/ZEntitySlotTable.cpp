#include "runtime/entity/ZEntitySlotTable.h"

#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntityImpl.h"

namespace {

std::atomic<ZEntitySlotTable*> g_pEntitySlotTable{nullptr};

// The slot index of an entity, written under the table's lock and read by any thread.
uint32_t LoadSlotIndex(const ZEntityImpl* entity) {
    return std::atomic_ref<const uint32_t>(entity->m_nEntitySlot).load(std::memory_order_acquire);
}
void StoreSlotIndex(ZEntityImpl* entity, uint32_t index) {
    std::atomic_ref<uint32_t>(entity->m_nEntitySlot).store(index, std::memory_order_release);
}

void StoreSlotEntity(SEntitySlot* slot, const ZEntityRef& ref) {
    std::atomic_ref<ZEntityRef>(slot->m_Entity).store(ref, std::memory_order_release);
}

} // namespace

struct ZEntitySlotTable::SPage {
    uint64_t m_nCount;
    SEntitySlot m_aSlots[kSlotsPerPage];
};

ZEntityRef SEntitySlot::GetEntity() const {
    return std::atomic_ref<ZEntityRef>(const_cast<ZEntityRef&>(m_Entity)).load(std::memory_order_acquire);
}

// ---- the table ----------------------------------------------------------------------------------

ZEntitySlotTable::ZEntitySlotTable(uint32_t maxPages)
    : m_nPageCount(0), m_nMaxPages(maxPages == 0 || maxPages > kMaxPages ? kMaxPages : maxPages) {
    for (std::atomic<SPage*>& page : m_apPages) page.store(nullptr, std::memory_order_relaxed);
}

ZEntitySlotTable::~ZEntitySlotTable() {
    const uint32_t count = m_nPageCount.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        SPage* page = m_apPages[i].exchange(nullptr, std::memory_order_relaxed);
        if (page != nullptr) {
            page->~SPage();
            MemFree(page);
        }
    }
    m_nPageCount.store(0, std::memory_order_relaxed);
}

bool ZEntitySlotTable::AddPage() {
    const uint32_t page = m_nPageCount.load(std::memory_order_relaxed);
    if (page >= m_nMaxPages) {
        platform::DebugOutputF("Entity slot table is full: all %u pages of %u slots are in use; no weak handle can "
                               "be made for another entity\n",
                               m_nMaxPages, kSlotsPerPage);
        return false;
    }
    void* block = MemAllocAligned(sizeof(SPage), alignof(SPage));
    if (block == nullptr) {
        platform::DebugOutput("Entity slot table: out of memory for a new page\n");
        return false;
    }
    SPage* fresh = ::new (block) SPage;
    fresh->m_nCount = kSlotsPerPage;
    for (SEntitySlot& slot : fresh->m_aSlots) {
        slot.m_Entity = nullptr;
        slot.m_nRefCount.store(0, std::memory_order_relaxed);
        slot.m_nIndex = 0xFFFFFFFFu;
    }
    m_aFreeList.Reserve(m_aFreeList.Size() + kSlotsPerPage);
    for (uint32_t i = 0; i < kSlotsPerPage; ++i) {
        fresh->m_aSlots[i].m_nIndex = (page << kPageShift) | i;
        m_aFreeList.PushBack(fresh->m_aSlots[i].m_nIndex);
    }
    // Published after the slots are written: the unlocked lookup of AcquireEntitySlot reads them.
    m_apPages[page].store(fresh, std::memory_order_release);
    m_nPageCount.store(page + 1, std::memory_order_release);
    return true;
}

SEntitySlot* ZEntitySlotTable::GetSlot(uint32_t index) const {
    const uint32_t page = index >> kPageShift;
    const uint32_t entry = index & ((1u << kPageShift) - 1);
    if (page >= kMaxPages || entry >= kSlotsPerPage) return nullptr;
    SPage* block = m_apPages[page].load(std::memory_order_acquire);
    return block != nullptr ? &block->m_aSlots[entry] : nullptr;
}

uint32_t ZEntitySlotTable::GetPageCount() const { return m_nPageCount.load(std::memory_order_acquire); }

uint32_t ZEntitySlotTable::GetFreeSlotCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_aFreeList.Size();
}

bool CreateEntitySlotTable(uint32_t maxPages) {
    if (g_pEntitySlotTable.load(std::memory_order_acquire) != nullptr) return false;
    void* block = MemAllocAligned(sizeof(ZEntitySlotTable), alignof(ZEntitySlotTable));
    if (block == nullptr) return false;
    ZEntitySlotTable* table = ::new (block) ZEntitySlotTable(maxPages);
    bool added;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(table->m_Lock);
        added = table->AddPage();
    }
    if (!added) {
        table->~ZEntitySlotTable();
        MemFree(table);
        return false;
    }
    ZEntitySlotTable* expected = nullptr;
    if (!g_pEntitySlotTable.compare_exchange_strong(expected, table, std::memory_order_acq_rel)) {
        table->~ZEntitySlotTable();
        MemFree(table);
        return false;
    }
    return true;
}

void DestroyEntitySlotTable() {
    ZEntitySlotTable* table = g_pEntitySlotTable.exchange(nullptr, std::memory_order_acq_rel);
    if (table == nullptr) return;
    table->~ZEntitySlotTable();
    MemFree(table);
}

ZEntitySlotTable* GetEntitySlotTable() { return g_pEntitySlotTable.load(std::memory_order_acquire); }

// ---- slots --------------------------------------------------------------------------------------

SEntitySlot* AcquireEntitySlot(const ZEntityRef& ref) {
    if (ref.IsEmpty()) return nullptr;
    ZEntitySlotTable* table = GetEntitySlotTable();
    if (table == nullptr) return nullptr;
    ZEntityImpl* entity = ref.GetEntityImpl();

    // An index, once written, stays valid while the entity lives (its own reference keeps the slot
    // assigned), and page pointers never change once written: no lock for the common case.
    uint32_t index = LoadSlotIndex(entity);
    if (index != ZEntityImpl::kNoEntitySlot) {
        if (SEntitySlot* slot = table->GetSlot(index)) return slot;
    }

    platform::ScopedLock<platform::RecursiveMutex> guard(table->m_Lock);
    index = LoadSlotIndex(entity);
    if (index != ZEntityImpl::kNoEntitySlot) {
        if (SEntitySlot* slot = table->GetSlot(index)) return slot;
    }
    if (table->m_aFreeList.IsEmpty() && !table->AddPage()) return nullptr;
    // The highest free index of the newest page comes first.
    const uint32_t fresh = table->m_aFreeList.Back();
    table->m_aFreeList.PopBack();
    SEntitySlot* slot = table->GetSlot(fresh);
    StoreSlotEntity(slot, ref);
    slot->m_nRefCount.fetch_add(1, std::memory_order_acq_rel); // the entity's own reference
    StoreSlotIndex(entity, fresh);
    return slot;
}

int32_t ReleaseEntitySlot(SEntitySlot* slot) {
    if (slot == nullptr) return 0;
    const int32_t before = slot->m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        ZEntitySlotTable* table = GetEntitySlotTable();
        if (table != nullptr) {
            platform::ScopedLock<platform::RecursiveMutex> guard(table->m_Lock);
            table->m_aFreeList.PushBack(slot->m_nIndex);
        }
    }
    return before - 1;
}

// ---- weak handles -------------------------------------------------------------------------------

ZAutoNullEntityRef::ZAutoNullEntityRef(const ZAutoNullEntityRef& other) : m_pSlot(other.m_pSlot) {
    if (m_pSlot != nullptr) m_pSlot->m_nRefCount.fetch_add(1, std::memory_order_acq_rel);
}

ZAutoNullEntityRef& ZAutoNullEntityRef::operator=(const ZAutoNullEntityRef& other) {
    if (m_pSlot == other.m_pSlot) return *this;
    if (other.m_pSlot != nullptr) other.m_pSlot->m_nRefCount.fetch_add(1, std::memory_order_acq_rel);
    SEntitySlot* old = m_pSlot;
    m_pSlot = other.m_pSlot;
    if (old != nullptr) ReleaseEntitySlot(old);
    return *this;
}

ZAutoNullEntityRef& ZAutoNullEntityRef::operator=(ZAutoNullEntityRef&& other) noexcept {
    if (this == &other) return *this;
    SEntitySlot* old = m_pSlot;
    m_pSlot = other.m_pSlot;
    other.m_pSlot = nullptr;
    if (old != nullptr) ReleaseEntitySlot(old);
    return *this;
}

void ZAutoNullEntityRef::Assign(const ZEntityRef& ref) {
    SEntitySlot* slot = AcquireEntitySlot(ref);
    if (slot == m_pSlot) return;
    if (m_pSlot != nullptr) ReleaseEntitySlot(m_pSlot);
    m_pSlot = slot;
    if (slot != nullptr) slot->m_nRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void ZAutoNullEntityRef::Reset() {
    if (m_pSlot == nullptr) return;
    SEntitySlot* old = m_pSlot;
    m_pSlot = nullptr;
    ReleaseEntitySlot(old);
}
