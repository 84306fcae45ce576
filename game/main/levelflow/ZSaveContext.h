#pragma once
// The contexts of one save and of one load.
//
// SSaveContext: the reference table that every savable of a save writes into. Its room is fixed
// when the save starts (400,000 references by default); entries are handed out by index, one at
// a time (SaveContextAddEntityRef) or as a run of consecutive slots (SaveContextReserveEntityRefs)
// that the caller then fills itself. Handing out is safe from any thread (job-queue workers of the
// save); each run is written only by the one caller that reserved it. A request that does not
// fit any more gets kNoEntityIndex, which loads as no entity: a record never points past the table.
//
// SLoadContext: the entities of the save being loaded, by index; an index whose entity no longer
// exists, or that lies outside the table, gives the null reference.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZEntityRef.h"

inline constexpr uint32_t kNoEntityIndex = 0xFFFFFFFFu;

class SSaveContext {
public:
    static constexpr uint32_t kDefaultCapacity = 400000;

    explicit SSaveContext(uint32_t capacity = kDefaultCapacity);
    ~SSaveContext();
    SSaveContext(const SSaveContext&) = delete;
    SSaveContext& operator=(const SSaveContext&) = delete;

    uint32_t GetCapacity() const { return m_nCapacity; }
    // The number of slots handed out.
    uint32_t GetCount() const { return m_nCount.load(std::memory_order_acquire); }
    // The reference in a slot (null for a slot not written, or outside the slots handed out).
    ZEntityRef GetEntityRef(uint32_t index) const;
    // Writes a reserved slot (the caller that reserved the run writes it; no lock).
    void SetEntityRef(uint32_t index, const ZEntityRef& entity);

private:
    friend uint32_t SaveContextAddEntityRef(SSaveContext& context, const ZEntityRef& entity);
    friend uint32_t SaveContextReserveEntityRefs(SSaveContext& context, uint32_t count);

    // Takes count slots: the first index, or kNoEntityIndex when they do not fit.
    uint32_t Take(uint32_t count);

    ZEntityRef* m_pTable = nullptr;
    uint32_t m_nCapacity = 0;
    std::atomic<uint32_t> m_nCount{0};
    platform::RecursiveMutex m_TableLock;
};

// Stores the reference in the next slot and returns its index (kNoEntityIndex when full).
uint32_t SaveContextAddEntityRef(SSaveContext& context, const ZEntityRef& entity);
// Reserves count consecutive slots and returns the first index (kNoEntityIndex when they do not
// fit; count 0 returns the current count and takes nothing).
uint32_t SaveContextReserveEntityRefs(SSaveContext& context, uint32_t count);

class SLoadContext {
public:
    // The entity of a saved index, or null.
    ZEntityRef GetEntityRef(uint32_t index) const {
        return index < m_aEntities.Size() ? m_aEntities[index] : ZEntityRef();
    }

    // At index i the entity that saved index i names now (null when it is gone).
    TArray<ZEntityRef> m_aEntities;
};
