#pragma once
// ZPersistentEntityManager: the two sets of savable entities of a level. Entities insert
// themselves into the first when they start and erase themselves from both when they are
// destroyed; saving the level asks each entity of both sets for its save data, loading hands
// each entity its record back. When a scene ends, Reset deletes the entities still in the sets.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/ZEntityRef.h"

// One entity's save record: the entity and what it gave.
struct SPersistentEntityRecord {
    ZEntityRef m_Entity;
    ZVariant m_Data;
};

class ZPersistentEntityManager {
public:
    // True when the entity was not in the first set yet.
    bool Insert(const ZEntityRef& entity);
    // Removes the entity from both sets; true when it was in one.
    bool Erase(const ZEntityRef& entity);
    bool Contains(const ZEntityRef& entity) const;
    // The second set (kept by the level flow's other users).
    bool InsertSecond(const ZEntityRef& entity);

    // Appends a record for every entity of both sets that has the savable face.
    void SaveLevel(TArray<SPersistentEntityRecord>& out);
    // Hands every record whose entity is still registered its data.
    void LoadLevel(const TArray<SPersistentEntityRecord>& records);

    uint32_t GetCount() const { return m_First.Count() + m_Second.Count(); }

    // The scene's end: every entity of both sets is deleted through the entity manager (which
    // refuses the ones it did not make) and both sets are emptied. The pending flag and records are
    // the caller's to clear.
    void Reset();

    // Records handed over for a load that has not reached its entities yet.
    bool m_bPending = false;
    TArray<SPersistentEntityRecord> m_aPendingRecords;

    // The process's manager (created on first use).
    static ZPersistentEntityManager* GetInstance();

private:
    static uint64_t KeyOf(const ZEntityRef& entity);

    THashMap<uint64_t, ZEntityRef> m_First;
    THashMap<uint64_t, ZEntityRef> m_Second;
};
