#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/DebugOutput.h"
#include "platform/os/DebugOutputCapture.h"
#include "platform/os/ProcessorSet.h"
#include "platform/os/Random15.h"
#include "platform/os/Thread.h"

namespace {

// ---- 15-bit random numbers ----

TEST(Random15, ClassicSequenceFromTheDefaultSeed) {
    // Each thread starts from seed 1, whatever other threads did.
    std::vector<int32_t> values;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [](void* out) -> uint32_t {
            auto* v = static_cast<std::vector<int32_t>*>(out);
            for (int i = 0; i < 5; ++i) v->push_back(platform::Random15());
            return 0;
        },
        &values, 0, "Random"));
    platform::SeedRandom15(12345); // must not affect the other thread
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(values, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
}

TEST(Random15, SeedingRestartsTheSequenceAndValuesStayIn15Bits) {
    platform::SeedRandom15(1);
    EXPECT_EQ(platform::Random15(), 41);
    platform::SeedRandom15(0);
    EXPECT_EQ(platform::Random15(), 38);
    platform::SeedRandom15(0);
    EXPECT_EQ(platform::Random15(), 38);
    int32_t highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = platform::Random15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRandom15Max);
        if (v > highest) highest = v;
    }
    EXPECT_GT(highest, 32000);
}

TEST(Random15, GeneratorWithItsOwnStateMatchesTheFormula) {
    platform::Random15Generator generator(0xDEADBEEFu);
    uint32_t state = 0xDEADBEEFu;
    for (int i = 0; i < 1000; ++i) {
        state = state * 214013u + 2531011u;
        ASSERT_EQ(generator.Next(), static_cast<int32_t>((state >> 16) & 0x7FFF));
    }
    EXPECT_EQ(generator.GetState(), state);
}

// ---- Processors ----

TEST(ProcessorSet, CountMatchesTheAffinityMask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(getpid(), sizeof set, &set), 0);
    EXPECT_EQ(platform::GetAvailableProcessorCount(), static_cast<uint32_t>(CPU_COUNT(&set)));
    std::vector<uint32_t> processors;
    ASSERT_TRUE(platform::GetAvailableProcessors(&processors));
    for (size_t i = 0; i < processors.size(); ++i) {
        EXPECT_TRUE(CPU_ISSET(processors[i], &set));
        if (i > 0) {
            EXPECT_LT(processors[i - 1], processors[i]);
        }
    }
    EXPECT_FALSE(platform::GetAvailableProcessors(nullptr));
}

// ---- Debug output ----

TEST(DebugOutputCapture, CollectsTextAndRestoresThePreviousSink) {
    platform::DebugOutputCapture outer;
    platform::DebugOutput("one ");
    {
        platform::DebugOutputCapture inner;
        platform::DebugOutputF("%s=%d", "two", 2);
        EXPECT_EQ(inner.Text(), "two=2");
        inner.Clear();
        EXPECT_EQ(inner.Text(), "");
    }
    platform::DebugOutput("three");
    platform::DebugOutput(nullptr); // ignored
    EXPECT_EQ(outer.Text(), "one three");
}

TEST(DebugOutputCapture, CollectsFromSeveralThreads) {
    platform::DebugOutputCapture capture;
    std::vector<platform::Thread> threads(4);
    for (platform::Thread& t : threads) {
        ASSERT_TRUE(t.Start(
            [](void*) -> uint32_t {
                for (int i = 0; i < 100; ++i) platform::DebugOutput("x");
                return 0;
            },
            nullptr, 0, "Output"));
    }
    for (platform::Thread& t : threads) ASSERT_TRUE(t.Join());
    EXPECT_EQ(capture.Text(), std::string(400, 'x'));
}

TEST(DebugOutput, LongFormattedTextIsCutNotOverrun) {
    platform::DebugOutputCapture capture;
    const std::string longText(10000, 'y');
    platform::DebugOutputF("%s", longText.c_str());
    EXPECT_EQ(capture.Text(), std::string(4095, 'y'));
}

} // namespace
