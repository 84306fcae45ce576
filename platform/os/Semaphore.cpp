#include "platform/os/Semaphore.h"

#include <cerrno>

#include "platform/os/MonotonicDeadline.h"

namespace platform {

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : m_count(0), m_maximum(maximumCount < 1 ? 1 : maximumCount) {
    m_count = initialCount < 0 ? 0 : (initialCount > m_maximum ? m_maximum : initialCount);
    pthread_mutex_init(&m_mutex, nullptr);
    detail::InitMonotonicCondition(&m_condition);
}

Semaphore::~Semaphore() {
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

bool Semaphore::Release(int32_t count, int32_t* previousCount) {
    pthread_mutex_lock(&m_mutex);
    const int32_t before = m_count;
    // Written as a subtraction so that a huge count cannot overflow the test.
    const bool ok = count > 0 && count <= m_maximum - m_count;
    if (ok) {
        m_count += count;
        // Each signal wakes at most one waiter, so signal once per unit released.
        for (int32_t i = 0; i < count; ++i) pthread_cond_signal(&m_condition);
    }
    pthread_mutex_unlock(&m_mutex);
    if (previousCount != nullptr) *previousCount = before;
    return ok;
}

void Semaphore::Wait() {
    pthread_mutex_lock(&m_mutex);
    while (m_count == 0) pthread_cond_wait(&m_condition, &m_mutex);
    --m_count;
    pthread_mutex_unlock(&m_mutex);
}

bool Semaphore::WaitFor(uint32_t milliseconds) {
    if (milliseconds == kWaitForever) {
        Wait();
        return true;
    }
    pthread_mutex_lock(&m_mutex);
    if (m_count == 0 && milliseconds > 0) {
        const timespec deadline = detail::MonotonicDeadlineAfter(milliseconds);
        while (m_count == 0) {
            if (pthread_cond_timedwait(&m_condition, &m_mutex, &deadline) == ETIMEDOUT) break;
        }
    }
    const bool taken = m_count > 0;
    if (taken) --m_count;
    pthread_mutex_unlock(&m_mutex);
    return taken;
}

} // namespace platform
