#include "platform/os/Event.h"

#include <cerrno>

#include "platform/os/MonotonicDeadline.h"

namespace platform {

Event::Event(EventReset reset, bool initiallySet) : m_reset(reset), m_set(initiallySet) {
    pthread_mutex_init(&m_mutex, nullptr);
    detail::InitMonotonicCondition(&m_condition);
}

Event::~Event() {
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void Event::Set() {
    pthread_mutex_lock(&m_mutex);
    m_set = true;
    if (m_reset == EventReset::Manual) {
        ++m_generation;
        pthread_cond_broadcast(&m_condition);
    } else {
        pthread_cond_signal(&m_condition);
    }
    pthread_mutex_unlock(&m_mutex);
}

void Event::Reset() {
    pthread_mutex_lock(&m_mutex);
    m_set = false;
    pthread_mutex_unlock(&m_mutex);
}

bool Event::IsSet() const {
    pthread_mutex_lock(&m_mutex);
    const bool set = m_set;
    pthread_mutex_unlock(&m_mutex);
    return set;
}

uint32_t Event::GetWaiterCount() const {
    pthread_mutex_lock(&m_mutex);
    const uint32_t waiters = m_waiters;
    pthread_mutex_unlock(&m_mutex);
    return waiters;
}

void Event::Wait() { WaitFor(kWaitForever); }

bool Event::WaitFor(uint32_t milliseconds) {
    pthread_mutex_lock(&m_mutex);
    const uint64_t generation = m_generation;
    auto released = [&] {
        return m_set || (m_reset == EventReset::Manual && m_generation != generation);
    };
    if (!released() && milliseconds > 0) {
        ++m_waiters;
        if (milliseconds == kWaitForever) {
            while (!released()) pthread_cond_wait(&m_condition, &m_mutex);
        } else {
            const timespec deadline = detail::MonotonicDeadlineAfter(milliseconds);
            while (!released()) {
                if (pthread_cond_timedwait(&m_condition, &m_mutex, &deadline) == ETIMEDOUT) break;
            }
        }
        --m_waiters;
    }
    const bool ok = released();
    if (ok && m_reset == EventReset::Auto) m_set = false;
    pthread_mutex_unlock(&m_mutex);
    return ok;
}

} // namespace platform
