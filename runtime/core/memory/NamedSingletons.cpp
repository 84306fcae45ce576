#include "runtime/core/memory/NamedSingletons.h"

#include <cstring>

#include "platform/os/DebugOutput.h"

SNamedSingletonTable* GetNamedSingletonTable() {
    // Zero-initialised static storage: valid before any constructor has run.
    static SNamedSingletonTable table;
    return &table;
}

platform::RecursiveMutex& GetNamedSingletonLock() {
    static platform::RecursiveMutex lock;
    return lock;
}

void* FindNamedSingleton(const char* name) {
    platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
    SNamedSingletonTable* table = GetNamedSingletonTable();
    for (int32_t i = 0; i < table->m_nCount; ++i) {
        if (strcmp(table->m_aEntries[i].m_pName, name) == 0) return table->m_aEntries[i].m_pObject;
    }
    return nullptr;
}

bool RegisterNamedSingleton(const char* name, void* object) {
    platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
    SNamedSingletonTable* table = GetNamedSingletonTable();
    for (int32_t i = 0; i < table->m_nCount; ++i) {
        if (strcmp(table->m_aEntries[i].m_pName, name) == 0) {
            table->m_aEntries[i].m_pObject = object;
            return true;
        }
    }
    if (table->m_nCount >= SNamedSingletonTable::kCapacity) {
        platform::DebugOutputF("RegisterNamedSingleton: table full, \"%s\" not registered\n", name);
        return false;
    }
    table->m_aEntries[table->m_nCount++] = {name, object};
    return true;
}
