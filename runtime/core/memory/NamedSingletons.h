#pragma once
// Process-wide services are found by name in one small table of named singletons
// ("okv_memorymanager", "okv_stringcollection", "okv_typeinforegistry", "base.config.vars",
// "ZThread::m_ThreadNameMap"). The table and its recursive lock come into being on first use,
// which may happen in static initialisers before main.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"

struct SNamedSingletonEntry {
    const char* m_pName; // stored, not copied: names are literals that live as long as the process
    void* m_pObject;
};

struct SNamedSingletonTable {
    static constexpr int32_t kCapacity = 256;
    int32_t m_nCount;
    SNamedSingletonEntry m_aEntries[kCapacity];
};

SNamedSingletonTable* GetNamedSingletonTable();
platform::RecursiveMutex& GetNamedSingletonLock();

// The object registered under exactly this name (case-sensitive), or null.
void* FindNamedSingleton(const char* name);

// Registers or replaces the object of a name. Returns false, and changes nothing, when the name
// is new and the table already holds its 256 entries.
bool RegisterNamedSingleton(const char* name, void* object);

// The lookup behind a service's cached accessor: the object registered under name or, when there
// is none, the one create() makes, registered under name. Find, create and register happen under
// the table's lock, so two first users cannot both create one. The object is then stored in
// cache (release), where the accessor looks first.
template <typename T, typename Create>
T* FindOrCreateNamedSingleton(const char* name, std::atomic<T*>& cache, Create create) {
    T* object;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
        object = static_cast<T*>(FindNamedSingleton(name));
        if (object == nullptr) {
            object = create();
            RegisterNamedSingleton(name, object);
        }
    }
    cache.store(object, std::memory_order_release);
    return object;
}
