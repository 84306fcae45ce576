#include "game/main/levelflow/ZPersistentEntityManager.h"

#include "game/main/levelflow/ISavableEntity.h"
#include <cstring>

#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityManager.h"

uint64_t ZPersistentEntityManager::KeyOf(const ZEntityRef& entity) {
    static_assert(sizeof(ZEntityRef) == sizeof(uint64_t), "an entity reference is one address");
    uint64_t key;
    std::memcpy(&key, &entity, sizeof key);
    return key;
}

bool ZPersistentEntityManager::Insert(const ZEntityRef& entity) {
    if (m_First.Contains(KeyOf(entity))) return false;
    m_First.Insert(KeyOf(entity), entity);
    return true;
}

bool ZPersistentEntityManager::InsertSecond(const ZEntityRef& entity) {
    if (m_Second.Contains(KeyOf(entity))) return false;
    m_Second.Insert(KeyOf(entity), entity);
    return true;
}

bool ZPersistentEntityManager::Erase(const ZEntityRef& entity) {
    const bool first = m_First.Erase(KeyOf(entity));
    const bool second = m_Second.Erase(KeyOf(entity));
    return first || second;
}

bool ZPersistentEntityManager::Contains(const ZEntityRef& entity) const {
    return m_First.Contains(KeyOf(entity)) || m_Second.Contains(KeyOf(entity));
}

void ZPersistentEntityManager::SaveLevel(TArray<SPersistentEntityRecord>& out) {
    for (const THashMap<uint64_t, ZEntityRef>* set : {&m_First, &m_Second}) {
        for (const auto& entry : *set) {
            TEntityRef<ISavableEntity> savable(entry.m_value);
            if (!savable) continue;
            SPersistentEntityRecord* record = out.EmplaceBack();
            record->m_Entity = entry.m_value;
            savable->GetSaveData(record->m_Data);
        }
    }
}

void ZPersistentEntityManager::LoadLevel(const TArray<SPersistentEntityRecord>& records) {
    for (const SPersistentEntityRecord& record : records) {
        if (!Contains(record.m_Entity)) continue;
        TEntityRef<ISavableEntity> savable(record.m_Entity);
        if (savable) savable->SetSaveData(record.m_Data);
    }
}

void ZPersistentEntityManager::Reset() {
    // Deleting an entity erases it from the sets: the entities are gathered first.
    TArray<ZEntityRef> doomed;
    for (const THashMap<uint64_t, ZEntityRef>* set : {&m_First, &m_Second}) {
        for (const auto& entry : *set) {
            if (!doomed.Contains(entry.m_value)) doomed.PushBack(entry.m_value);
        }
    }
    m_First.Clear();
    m_Second.Clear();
    ZEntityManager* entities = ZEntityManager::GetInstance();
    if (entities == nullptr) return;
    for (ZEntityRef& entity : doomed) entities->DeleteEntity(entity);
}

ZPersistentEntityManager* ZPersistentEntityManager::GetInstance() {
    static ZPersistentEntityManager s_manager;
    return &s_manager;
}
