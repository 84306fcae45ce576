#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "runtime/core/memory/MemoryManager.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZGuardPageAllocator.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

TEST(MatchWildcard, Patterns) {
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"UNKNOWN", "UNKNOWN", true}, {"UNKNOWN", "unknown", true}, {"UNKNOWN", "UNK*", true},
        {"UNKNOWN", "*", true},       {"UNKNOWN", "*OWN", true},    {"UNKNOWN", "U?KNOWN", true},
        {"UNKNOWN", "*K*W*", true},   {"UNKNOWN", "UNKNOW", false}, {"UNKNOWN", "UNKNOWNX", false},
        {"UNKNOWN", "FOO", false},    {"UNKNOWN", "?", false},      {"", "*", true},
        {"", "", true},               {"", "?", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

// A guard allocator over 4096-byte pages with the default heap as its fallback.
class GuardFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heap.Initialize(&m_pages, size_t(256) << 20));
    }
    void Start(bool underrun) {
        ASSERT_TRUE(m_guard.Initialize(&m_pages, underrun, &m_heap));
        m_guard.SetTagFilter(nullptr);
    }
    ZPageAllocator_WindowsBase<12> m_pages;
    ZAllocator_DLMalloc_Virtual_Fragmented m_heap;
    ZGuardPageAllocator m_guard;
};

TEST_F(GuardFixture, OverrunLayoutPutsTheBlockAgainstTheEndOfItsPage) {
    Start(false);
    auto* one = static_cast<uint8_t*>(m_guard.Allocate(1, &g_ZeroAllocationTag, 0));
    EXPECT_TRUE(m_guard.OwnsAddress(one));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 4096, 4096u - 16);
    EXPECT_EQ(m_guard.GetSize(one), 16u);
    auto* zero = static_cast<uint8_t*>(m_guard.Allocate(0, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(m_guard.GetSize(zero), 16u); // treated as 1 byte
    auto* big = static_cast<uint8_t*>(m_guard.Allocate(5000, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(m_guard.GetSize(big), 5008u); // two pages, the block as near their end as 16-byte alignment allows
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big + 5008) % 4096, 0u);
    memset(big, 1, 5000);
    auto* aligned = static_cast<uint8_t*>(m_guard.AllocateAligned(100, 256, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_EQ(m_guard.GetLiveBlockCount(), 4u);
    m_guard.Free(one);
    m_guard.Free(zero);
    m_guard.Free(big);
    m_guard.Free(aligned);
    m_guard.Free(nullptr);
    EXPECT_EQ(m_guard.GetLiveBlockCount(), 0u);
}

TEST_F(GuardFixture, UnderrunLayoutPutsTheBlockAtItsPageStart) {
    Start(true);
    auto* one = static_cast<uint8_t*>(m_guard.Allocate(1, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 4096, 0u);
    EXPECT_EQ(m_guard.GetSize(one), 4096u);
    m_guard.Free(one);
}

TEST_F(GuardFixture, TagFilterDecidesWhatIsGuarded) {
    Start(false);
    const struct {
        const char* pattern;
        bool guarded;
    } cases[] = {{nullptr, true}, {"UNKNOWN", true}, {"unknown", true}, {"UNK*", true}, {"FOO", false}, {"UNKNOWNS", false}};
    for (const auto& c : cases) {
        m_guard.SetTagFilter(c.pattern);
        void* p = m_guard.Allocate(64, &g_ZeroAllocationTag, 0);
        EXPECT_EQ(m_guard.OwnsAddress(p), c.guarded) << (c.pattern ? c.pattern : "(none)");
        EXPECT_EQ(m_heap.OwnsAddress(p), !c.guarded);
        m_guard.Free(p); // either way the right allocator takes it back
    }
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
    EXPECT_EQ(m_guard.GetLiveBlockCount(), 0u);
}

TEST_F(GuardFixture, LiveBlockLimitSendsFurtherRequestsToTheFallback) {
    Start(false);
    m_guard.SetMaxLiveBlocks(2);
    void* a = m_guard.Allocate(8, &g_ZeroAllocationTag, 0);
    void* b = m_guard.Allocate(8, &g_ZeroAllocationTag, 0);
    void* c = m_guard.Allocate(8, &g_ZeroAllocationTag, 0);
    EXPECT_TRUE(m_guard.OwnsAddress(a));
    EXPECT_TRUE(m_guard.OwnsAddress(b));
    EXPECT_TRUE(m_heap.OwnsAddress(c));
    EXPECT_EQ(m_guard.GetSize(c), m_heap.GetSize(c));
    for (void* p : {a, b, c}) m_guard.Free(p);
}

TEST_F(GuardFixture, ReallocationCopiesAndFallbackBlocksStayWithTheFallback) {
    Start(false);
    auto* p = static_cast<char*>(m_guard.Allocate(10, &g_ZeroAllocationTag, 0));
    strcpy(p, "guarded");
    auto* q = static_cast<char*>(m_guard.Reallocate(p, 9000, &g_ZeroAllocationTag, 0));
    EXPECT_TRUE(m_guard.OwnsAddress(q));
    EXPECT_STREQ(q, "guarded");
    EXPECT_EQ(m_guard.GetLiveBlockCount(), 1u);
    auto* h = static_cast<char*>(m_heap.Allocate(10, &g_ZeroAllocationTag, 0));
    strcpy(h, "heap");
    auto* h2 = static_cast<char*>(m_guard.Reallocate(h, 3000, &g_ZeroAllocationTag, 0));
    EXPECT_TRUE(m_heap.OwnsAddress(h2));
    EXPECT_STREQ(h2, "heap");
    m_guard.Free(q);
    m_guard.Free(h2);
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

TEST_F(GuardFixture, FreeOfSomethingThatIsNoLiveBlockLosesNothing) {
    Start(false);
    auto* p = static_cast<uint8_t*>(m_guard.Allocate(100, &g_ZeroAllocationTag, 0));
    auto* q = static_cast<uint8_t*>(m_guard.Allocate(100, &g_ZeroAllocationTag, 0));
    m_guard.Free(p + 16); // not the start of the block
    m_guard.Free(p);
    m_guard.Free(p); // a second time
    EXPECT_EQ(m_guard.GetLiveBlockCount(), 1u);
    q[0] = 1;
    m_guard.Free(q);
}

using GuardDeathTest = GuardFixture;

TEST_F(GuardDeathTest, TheFirstByteAfterABlockFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start(false);
    auto* p = static_cast<volatile uint8_t*>(m_guard.Allocate(48, &g_ZeroAllocationTag, 0));
    p[47] = 1; // the last byte is fine
    EXPECT_DEATH(p[48] = 1, "");
    auto* one = static_cast<volatile uint8_t*>(m_guard.Allocate(1, &g_ZeroAllocationTag, 0));
    one[m_guard.GetSize(const_cast<uint8_t*>(one)) - 1] = 1;
    EXPECT_DEATH(one[m_guard.GetSize(const_cast<uint8_t*>(one))] = 1, "");
}

TEST_F(GuardDeathTest, TheByteBeforeABlockFaultsInUnderrunMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start(true);
    m_guard.Allocate(100, &g_ZeroAllocationTag, 0);
    auto* p = static_cast<volatile uint8_t*>(m_guard.Allocate(100, &g_ZeroAllocationTag, 0));
    p[0] = 1;
    EXPECT_DEATH(p[-1] = 1, "");
}

TEST_F(GuardDeathTest, AFreedBlockFaultsWhenRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start(false);
    auto* p = static_cast<volatile uint8_t*>(m_guard.Allocate(100, &g_ZeroAllocationTag, 0));
    p[0] = 5;
    m_guard.Free(const_cast<uint8_t*>(p));
    EXPECT_DEATH((void)p[0], "");
}

} // namespace
