#include "runtime/entity/ResourceWaitLimit.h"

#include <atomic>

#include "platform/os/Clock.h"

namespace {

std::atomic<uint32_t> g_nResourceWaitLimit{kDefaultResourceWaitMilliseconds};

} // namespace

uint32_t SetResourceWaitLimit(uint32_t milliseconds) {
    return g_nResourceWaitLimit.exchange(milliseconds, std::memory_order_acq_rel);
}

uint32_t GetResourceWaitLimit() { return g_nResourceWaitLimit.load(std::memory_order_acquire); }

ZResourceWaitDeadline::ZResourceWaitDeadline()
    : m_nStart(platform::GetPerformanceCounter()),
      m_nLimit(int64_t(GetResourceWaitLimit()) * (platform::GetPerformanceFrequency() / 1000)) {}

bool ZResourceWaitDeadline::HasExpired() const { return platform::GetPerformanceCounter() - m_nStart >= m_nLimit; }

uint32_t ZResourceWaitDeadline::GetElapsedMilliseconds() const {
    const int64_t elapsed = platform::GetPerformanceCounter() - m_nStart;
    return uint32_t(elapsed / (platform::GetPerformanceFrequency() / 1000));
}
