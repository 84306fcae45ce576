#pragma once
// Holders for process-wide objects that must work from the first instruction of any thread and
// from any static initialiser, whatever order the units are initialised in, and that are never
// destroyed (the game program ends without running static destructors; nothing may depend on
// them).
//
//   TStaticObject<T>  storage for one T, constructed on first use (thread-safe), never destroyed.
//   ZStaticLock       a recursive critical section in such storage.
//
// Both are constant-initialised and trivially destructible, so a declaration such as
//   constinit ZStaticLock g_TemplateFactoryLock;
// is usable before the entry function and registers nothing to run at exit. This is the form the
// process-wide critical sections and fixed-block pools of the subsystems take.
#include <mutex>
#include <new>
#include <type_traits>

#include "platform/os/RecursiveMutex.h"

template <typename T>
class TStaticObject {
public:
    constexpr TStaticObject() = default;
    TStaticObject(const TStaticObject&) = delete;
    TStaticObject& operator=(const TStaticObject&) = delete;

    // The object, default-constructed by the first call from any thread.
    T& Get() {
        std::call_once(m_Once, [this] { new (m_aStorage) T(); });
        return *std::launder(reinterpret_cast<T*>(m_aStorage));
    }
    T* operator->() { return &Get(); }
    T& operator*() { return Get(); }

private:
    std::once_flag m_Once;
    alignas(T) unsigned char m_aStorage[sizeof(T)] = {};
};

class ZStaticLock {
public:
    constexpr ZStaticLock() = default;
    ZStaticLock(const ZStaticLock&) = delete;
    ZStaticLock& operator=(const ZStaticLock&) = delete;

    void Lock() { m_Mutex.Get().Lock(); }
    bool TryLock() { return m_Mutex.Get().TryLock(); }
    void Unlock() { m_Mutex.Get().Unlock(); }
    // The lock itself, for condition variables and platform::ScopedLock.
    platform::RecursiveMutex& GetMutex() { return m_Mutex.Get(); }

private:
    TStaticObject<platform::RecursiveMutex> m_Mutex;
};

static_assert(std::is_trivially_destructible_v<TStaticObject<platform::RecursiveMutex>>);
static_assert(std::is_trivially_destructible_v<ZStaticLock>);
