#pragma once
// A recursive lock: the thread that holds it may take it again; it is free once every Lock has
// been matched by an Unlock. The engine's critical sections are built on it.
#include <pthread.h>

namespace platform {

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

    void Lock() { pthread_mutex_lock(&m_mutex); }
    bool TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }
    void Unlock() { pthread_mutex_unlock(&m_mutex); }

    // For condition variables waiting on this lock.
    pthread_mutex_t* NativeHandle() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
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
