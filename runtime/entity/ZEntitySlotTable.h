#pragma once
// The entity slot table and weak entity handles.
//
// A weak handle (ZAutoNullEntityRef) does not point at its entity but at the entity's slot in one
// process-wide table; the entity's destructor empties the slot, so every handle then reads as
// null. A slot is reserved while its entity lives or any handle still points at it (its count:
// one reference for the entity, one per handle) and its index is reused afterwards.
//
// The table: a free list of slot indices (used as a stack), up to kMaxPages page pointers and a
// page count. A page is a 64-bit count word (16384) followed by 16384 slots. Slot index =
// (page << 16) | entry. The table is made with its first page; pages are added when the free list
// runs dry and are never freed before the table is torn down. A table whose pages are all in use
// refuses further slots (AcquireEntitySlot answers null and says so on the debug output).
//
// Threads: AcquireEntitySlot, ZAutoNullEntityRef::Assign and ReleaseEntitySlot may run on any
// thread. Counts change only by atomic add and subtract; the free list, the pages, the page count
// and the writing of an entity's slot index change only under the table's lock. Looking up the
// slot of an entity that already has one takes no lock. Reading an entity through a handle on
// another thread is only as safe as the entity's lifetime on the main thread allows.
//
// The entity module makes the table when it starts and tears it down at its shutdown
// (CreateEntitySlotTable, DestroyEntitySlotTable); all entities must be gone by then.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZEntityRef.h"

// One slot: the entity (null once it is destroyed), the reference count and the slot's own index
// (written when the page is made, never changed).
struct SEntitySlot {
    ZEntityRef m_Entity;
    std::atomic<int32_t> m_nRefCount;
    uint32_t m_nIndex;

    // The entity, read atomically; null once it is destroyed.
    ZEntityRef GetEntity() const;
};
static_assert(sizeof(SEntitySlot) == 16);

class ZEntitySlotTable;

// Makes the process-wide table with its first page (maxPages: how many pages it may ever have,
// at most ZEntitySlotTable::kMaxPages). False when a table exists already or memory ran out.
bool CreateEntitySlotTable(uint32_t maxPages = 1024);
// Frees every page, the free list and the table; the process-wide pointer becomes null.
void DestroyEntitySlotTable();
// The process-wide table, or null.
ZEntitySlotTable* GetEntitySlotTable();

// The entity's slot, assigned on first use (the entity's own reference is then taken); no
// reference is added for the caller. Null for an empty reference, when there is no table, or
// when the table is full.
SEntitySlot* AcquireEntitySlot(const ZEntityRef& ref);
// Drops one reference and answers the new count; the slot whose count reaches 0 goes back to the
// free list (under the lock). The slot's entity is not touched.
int32_t ReleaseEntitySlot(SEntitySlot* slot);

class ZEntitySlotTable {
public:
    static constexpr uint32_t kSlotsPerPage = 16384;
    static constexpr uint32_t kMaxPages = 1024;
    static constexpr uint32_t kPageShift = 16;

    // The slot of an index, or null when the index names no page of the table.
    SEntitySlot* GetSlot(uint32_t index) const;
    uint32_t GetPageCount() const;
    // Free slots (inspection; under the lock).
    uint32_t GetFreeSlotCount();

private:
    friend bool CreateEntitySlotTable(uint32_t);
    friend void DestroyEntitySlotTable();
    friend SEntitySlot* AcquireEntitySlot(const ZEntityRef&);
    friend int32_t ReleaseEntitySlot(SEntitySlot*);

    struct SPage;

    explicit ZEntitySlotTable(uint32_t maxPages);
    ~ZEntitySlotTable();
    // Adds a page under the lock; false when the table has all its pages or memory ran out.
    bool AddPage();

    platform::RecursiveMutex m_Lock;
    TArray<uint32_t> m_aFreeList;
    std::atomic<SPage*> m_apPages[kMaxPages];
    std::atomic<uint32_t> m_nPageCount;
    uint32_t m_nMaxPages;
};

// A weak entity handle: a pointer to the entity's slot holding one reference of it, or null. It
// reads as the null reference once its entity is destroyed.
class ZAutoNullEntityRef {
public:
    ZAutoNullEntityRef() = default;
    ZAutoNullEntityRef(std::nullptr_t) {} // NOLINT: the empty handle converts implicitly
    // Acquires the entity's slot and holds a reference of it.
    explicit ZAutoNullEntityRef(const ZEntityRef& ref) { Assign(ref); }
    // Another reference of the same slot.
    ZAutoNullEntityRef(const ZAutoNullEntityRef& other);
    ZAutoNullEntityRef(ZAutoNullEntityRef&& other) noexcept : m_pSlot(other.m_pSlot) { other.m_pSlot = nullptr; }
    ~ZAutoNullEntityRef() { Reset(); }

    // Nothing when both hold the same slot; else releases the old one and holds the new one.
    ZAutoNullEntityRef& operator=(const ZAutoNullEntityRef& other);
    ZAutoNullEntityRef& operator=(ZAutoNullEntityRef&& other) noexcept;
    ZAutoNullEntityRef& operator=(const ZEntityRef& ref) {
        Assign(ref);
        return *this;
    }

    // Points the handle at the entity's slot and holds a reference of it, releasing the slot it
    // held before; nothing changes when it is the same slot. An empty reference empties the handle.
    void Assign(const ZEntityRef& ref);
    // Releases the slot; the handle becomes empty.
    void Reset();

    // The entity, or the null reference when the handle is empty or the entity is gone.
    ZEntityRef GetEntityRef() const { return m_pSlot != nullptr ? m_pSlot->GetEntity() : ZEntityRef(); }
    SEntitySlot* GetSlot() const { return m_pSlot; }
    bool IsEmpty() const { return GetEntityRef().IsEmpty(); }

    // By the entities the slots hold (an empty handle and a destroyed entity both count as null).
    bool operator==(const ZAutoNullEntityRef& other) const { return GetEntityRef() == other.GetEntityRef(); }
    bool operator!=(const ZAutoNullEntityRef& other) const { return !(*this == other); }
    bool operator<(const ZAutoNullEntityRef& other) const { return GetEntityRef() < other.GetEntityRef(); }

    static TypeID StaticTypeID() { return TypeOf<ZAutoNullEntityRef>(); }

private:
    SEntitySlot* m_pSlot = nullptr;
};
static_assert(sizeof(ZAutoNullEntityRef) == 8);
