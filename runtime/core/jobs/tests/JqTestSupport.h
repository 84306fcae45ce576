#pragma once
// Helpers of the job-queue tests: configurations and a fixture that stops the workers again.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/jobs/JobQueue.h"

namespace jqtest {

// `workers` workers that serve every queue in index order.
inline SJqConfig AllQueuesConfig(int32_t workers, uint32_t flags = 0) {
    SJqConfig config;
    memset(&config, 0, sizeof(config));
    config.m_nFlags = flags;
    config.m_nNumWorkers = workers;
    // Roomy fiber stacks: sanitizer builds use far more stack than optimised ones.
    config.m_nSmallFiberStackSize = 0x10000;
    config.m_nFiberStackSize = 0x40000;
    for (int32_t i = 0; i < kJqMaxWorkers; ++i) {
        config.m_aWorkers[i].m_nCount = kJqQueueCount;
        for (int32_t q = 0; q < kJqQueueCount; ++q) config.m_aWorkers[i].m_aQueues[q] = uint8_t(q);
    }
    return config;
}

// Stops any workers a test started, after the test ran.
class JobQueueTest : public ::testing::Test {
protected:
    void TearDown() override { JqShutdown(); }
};

} // namespace jqtest
