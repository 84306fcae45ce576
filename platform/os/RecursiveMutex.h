#pragma once
// A recursive lock: the thread that holds it may take it again; it is free once every Lock has
// been matched by an Unlock. The engine's critical sections are built on it.
//
// The lock counts how deeply its owner holds it, so that a condition variable can release it
// completely while it waits and restore the same depth afterwards (ConditionVariable.h).
#include <pthread.h>

#include <cstdint>

namespace platform {

class ConditionVariable;

class RecursiveMutex {
public:
    RecursiveMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~RecursiveMutex() { pthread_mutex_destroy(&m_mutex); }
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock() {
        pthread_mutex_lock(&m_mutex);
        ++m_depth;
    }
    bool TryLock() {
        if (pthread_mutex_trylock(&m_mutex) != 0) return false;
        ++m_depth;
        return true;
    }
    // Must be called by the owner; every Lock or successful TryLock takes one Unlock.
    void Unlock() {
        --m_depth;
        pthread_mutex_unlock(&m_mutex);
    }

    // How many times the owner holds the lock. Meaningful only to the thread that holds it.
    uint32_t GetDepthOfOwner() const { return m_depth; }

    // The underlying pthread mutex. Waiting on it with pthread_cond_wait directly would release
    // only one level of a nested hold; use ConditionVariable instead.
    pthread_mutex_t* NativeHandle() { return &m_mutex; }

private:
    friend class ConditionVariable;

    pthread_mutex_t m_mutex;
    uint32_t m_depth = 0; // changed only by the owner, while it holds m_mutex
};

// Holds a lock for the lifetime of a scope.
template <typename TLock>
class ScopedLock {
public:
    explicit ScopedLock(TLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    TLock& m_lock;
};

} // namespace platform
