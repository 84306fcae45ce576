#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/JqInternal.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"

namespace {

using jqtest::AllQueuesConfig;
using jqtest::JobQueueTest;

struct SFiberRun {
    std::atomic<int32_t> m_nOnFiber{0};
    std::atomic<int32_t> m_nOffFiber{0};
    std::atomic<int64_t> m_nSum{0};
};

void Record(SFiberRun* run) {
    if (jq_detail::IsOnFiber()) run->m_nOnFiber.fetch_add(1);
    else run->m_nOffFiber.fetch_add(1);
}

TEST_F(JobQueueTest, WithFibersEnabledInvocationsRunOnPooledFibers) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2, kJqConfigFibers)), 2);
    SFiberRun run;
    SFiberRun* r = &run;
    // Jobs that wait for children of their own switch to further fibers while they help.
    uint64_t h = JqAdd(
        [r](uint32_t begin, uint32_t end) {
            Record(r);
            uint64_t child = JqAdd(
                [r](uint32_t b, uint32_t e) {
                    Record(r);
                    // A little real stack use on the fiber.
                    volatile char buffer[2048];
                    for (uint32_t i = 0; i < sizeof(buffer); ++i) buffer[i] = char(i);
                    r->m_nSum.fetch_add(int64_t(e - b) + buffer[7] - 7);
                },
                4, 4, 40, kJqJobSmallStack);
            JqWaitJob(child);
            r->m_nSum.fetch_add(int64_t(end - begin) * 1000);
        },
        4, 8, 8);
    JqWaitJob(h);
    EXPECT_EQ(run.m_nSum.load(), 8 * 1000 + 8 * 40);
    EXPECT_EQ(run.m_nOnFiber.load(), 8 + 8 * 4);
    EXPECT_EQ(run.m_nOffFiber.load(), 0);
    EXPECT_GT(jq_detail::GetFiberCount(false), 0);
    EXPECT_GT(jq_detail::GetFiberCount(true), 0);

    JqShutdown();
    EXPECT_EQ(jq_detail::GetFiberCount(false), 0);
    EXPECT_EQ(jq_detail::GetFiberCount(true), 0);
}

TEST_F(JobQueueTest, WithoutFibersInvocationsRunOnTheThreadsStack) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    SFiberRun run;
    SFiberRun* r = &run;
    JqWaitJob(JqAdd([r] { Record(r); }, 4, 6, 6, kJqJobSmallStack));
    EXPECT_EQ(run.m_nOnFiber.load(), 0);
    EXPECT_EQ(run.m_nOffFiber.load(), 6);
    EXPECT_EQ(jq_detail::GetFiberCount(false) + jq_detail::GetFiberCount(true), 0);
}

} // namespace
