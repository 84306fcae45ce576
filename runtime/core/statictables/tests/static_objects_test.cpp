// The holders of process-wide objects: usable from static initialisers of any unit, built once
// whatever thread asks first, and never destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/core/statictables/StaticObjects.h"

namespace {

constinit ZStaticLock g_Lock;

// A lock another unit's initialiser takes before this unit's objects are set up: constant
// initialisation makes the order of units irrelevant.
struct SUsesTheLockBeforeMain {
    bool m_bTook = false;
    SUsesTheLockBeforeMain() {
        g_Lock.Lock();
        g_Lock.Lock(); // recursive
        m_bTook = g_Lock.TryLock();
        if (m_bTook) g_Lock.Unlock();
        g_Lock.Unlock();
        g_Lock.Unlock();
    }
};
const SUsesTheLockBeforeMain g_BeforeMain;

struct SCounted {
    static inline std::atomic<int> s_nConstructed{0};
    int m_nValue = 0;
    SCounted() { s_nConstructed.fetch_add(1); }
};
constinit TStaticObject<SCounted> g_Counted;

TEST(StaticObjects, ALockIsUsableFromAStaticInitialiser) { EXPECT_TRUE(g_BeforeMain.m_bTook); }

TEST(StaticObjects, ALockExcludesOtherThreads) {
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                platform::ScopedLock<ZStaticLock> guard(g_Lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(StaticObjects, AnObjectIsBuiltOnceByWhicheverThreadComesFirst) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<SCounted*> seen(8, nullptr);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            seen[size_t(t)] = &g_Counted.Get();
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(SCounted::s_nConstructed.load(), 1);
    for (SCounted* object : seen) EXPECT_EQ(object, &g_Counted.Get());
    g_Counted->m_nValue = 7;
    EXPECT_EQ((*g_Counted).m_nValue, 7);
}

} // namespace
