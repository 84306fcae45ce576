#include "platform/os/ConditionVariable.h"

#include <cerrno>

#include "platform/os/MonotonicDeadline.h"

namespace platform {

ConditionVariable::ConditionVariable() { detail::InitMonotonicCondition(&m_condition); }

ConditionVariable::~ConditionVariable() { pthread_cond_destroy(&m_condition); }

bool ConditionVariable::WaitUntil(RecursiveMutex& lock, const void* deadline) {
    // pthread_cond_wait on a recursive mutex gives up a single level only: drop the others
    // first, so that the lock is really free while this thread sleeps.
    const uint32_t depth = lock.m_depth;
    for (uint32_t i = 1; i < depth; ++i) pthread_mutex_unlock(&lock.m_mutex);
    lock.m_depth = 0;
    int result;
    if (deadline == nullptr) {
        result = pthread_cond_wait(&m_condition, &lock.m_mutex);
    } else {
        result = pthread_cond_timedwait(&m_condition, &lock.m_mutex,
                                        static_cast<const timespec*>(deadline));
    }
    for (uint32_t i = 1; i < depth; ++i) pthread_mutex_lock(&lock.m_mutex);
    lock.m_depth = depth;
    return result != ETIMEDOUT;
}

void ConditionVariable::Wait(RecursiveMutex& lock) { WaitUntil(lock, nullptr); }

bool ConditionVariable::WaitFor(RecursiveMutex& lock, uint32_t milliseconds) {
    if (milliseconds == kWaitForever) return WaitUntil(lock, nullptr);
    const timespec deadline = detail::MonotonicDeadlineAfter(milliseconds);
    return WaitUntil(lock, &deadline);
}

void ConditionVariable::WakeOne() { pthread_cond_signal(&m_condition); }

void ConditionVariable::WakeAll() { pthread_cond_broadcast(&m_condition); }

} // namespace platform
