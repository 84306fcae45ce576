#include "runtime/entity/ZSharedValueDataManager.h"

void* ZSharedValueDataManager::Find(TypeID key) const {
    for (const SSharedValueData& pair : m_aValues) {
        if (pair.m_Key == key) return pair.m_pData;
    }
    return nullptr;
}

void ZSharedValueDataManager::Add(TypeID key, void* data) { m_aValues.PushBack(SSharedValueData{key, data}); }

bool ZSharedValueDataManager::Remove(TypeID key) {
    for (SSharedValueData* pair = m_aValues.Begin(); pair != m_aValues.End(); ++pair) {
        if (pair->m_Key == key) {
            m_aValues.EraseAt(pair);
            return true;
        }
    }
    return false;
}
