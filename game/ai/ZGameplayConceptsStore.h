#pragma once
// Gameplay concept ids and the store that hands them out. The AI framework names every object it
// reasons about (NPCs, the hero, items, crowd actors, AI areas, modifier boxes) by a concept id:
// the slot index in bits 16-31 and a generation in bits 0-15, so that the id of a destroyed
// object is told from the id of the object that reuses its slot. Generations start at 1 and skip
// 0 when they wrap; an id with a zero low half means no concept.
//
// Released slots are free again at once and queued; once per AI update the store tells every
// per-concept table (IGameplayConceptsStoreMaintainable) which slots were released, so that no
// table keeps data for a dead concept. All of this runs on the thread of the AI update; nothing
// is locked.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"

inline constexpr uint32_t kNoGameplayConcept = 0;

inline uint16_t GameplayConceptSlot(uint32_t id) { return uint16_t(id >> 16); }
inline uint16_t GameplayConceptGeneration(uint32_t id) { return uint16_t(id & 0xFFFFu); }

// The id part of the store.
class AIHandlePool {
public:
    struct SSlot {
        uint16_t m_nIndex;
        uint16_t m_nGeneration;
    };

    // capacity + 1 slots (the capacity is kept below 65535 so that the count fits 16 bits), each at
    // generation 1; slot 0 is handed out first, then 1, 2, ...
    AIHandlePool(uint16_t capacity, int16_t value);

    // A free slot's id; kNoGameplayConcept (with a message on the debug output) when every slot is
    // in use.
    uint32_t Allocate();
    // Frees the slot of a current id and queues it for notification; a null or stale id is ignored.
    void Release(uint32_t id);
    // Every id in use becomes stale; every slot is free and queued for notification.
    void Reset();

    bool IsCurrent(uint32_t id) const;
    uint16_t GetSlotCount() const { return m_nSlotCount; }
    uint32_t GetFreeCount() const { return m_aFree.Size(); }
    const TArray<uint16_t>& GetReleased() const { return m_aReleased; }

protected:
    uint16_t m_nSlotCount;
    uint16_t m_nCapacity;
    int16_t m_nValue; // kept from construction, not read here
    TArray<SSlot> m_aSlots;
    TArray<uint16_t> m_aFree;
    TArray<uint16_t> m_aReleased;
};

// A per-concept table that must forget released concepts.
class IGameplayConceptsStoreMaintainable {
public:
    virtual ~IGameplayConceptsStoreMaintainable() = default;
    virtual void OnConceptReleased(const uint16_t& slot) = 0;
};

namespace AIFramework::Private {

class ZGameplayConceptsStore : public AIHandlePool {
public:
    // The AI environment makes its store with capacity 1999 and value -1 (2000 slots).
    ZGameplayConceptsStore(uint16_t capacity, int16_t value) : AIHandlePool(capacity, value) {}

    void RegisterMaintainable(IGameplayConceptsStoreMaintainable* maintainable);
    // Takes it off the list (the last one takes its place); absent ones are ignored.
    void UnregisterMaintainable(IGameplayConceptsStoreMaintainable* maintainable);
    // Tells every table, in list order, of every slot released since the last call, in release
    // order; then forgets them. Once per AI update.
    void NotifyReleased();

    uint32_t GetMaintainableCount() const { return m_aMaintainables.Size(); }

private:
    TArray<ZDelegate<void()>> m_aCallables;
    TArray<IGameplayConceptsStoreMaintainable*> m_aMaintainables; // not owned
};

} // namespace AIFramework::Private
