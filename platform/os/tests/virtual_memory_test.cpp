#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/os/VirtualMemory.h"

namespace {

TEST(VirtualMemory, CommittedPagesReadZeroAgainAfterDecommit) {
    const size_t page = platform::GetSystemPageSize();
    auto* base = static_cast<uint8_t*>(platform::ReserveAddressSpace(8 * page));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(platform::CommitPages(base + page, 2 * page));
    for (size_t i = 0; i < 2 * page; ++i) ASSERT_EQ(base[page + i], 0);
    memset(base + page, 0xAB, 2 * page);
    ASSERT_TRUE(platform::DecommitPages(base + page, 2 * page));
    ASSERT_TRUE(platform::CommitPages(base + page, 2 * page));
    for (size_t i = 0; i < 2 * page; ++i) ASSERT_EQ(base[page + i], 0);
    EXPECT_TRUE(platform::ReleaseAddressSpace(base));
}

TEST(VirtualMemory, ReleaseTakesTheBaseOnly) {
    const size_t page = platform::GetSystemPageSize();
    auto* base = static_cast<uint8_t*>(platform::ReserveAddressSpace(4 * page));
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(platform::ReleaseAddressSpace(base + page)); // not the start of a reservation
    EXPECT_TRUE(platform::ReleaseAddressSpace(base));
    EXPECT_FALSE(platform::ReleaseAddressSpace(base)); // already released
}

TEST(VirtualMemory, AlignedReservation) {
    const size_t alignment = size_t(1) << 16;
    for (int i = 0; i < 8; ++i) {
        void* base = platform::ReserveAddressSpace(3 * alignment + 5, alignment);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % alignment, 0u);
        ASSERT_TRUE(platform::CommitPages(base, 3 * alignment));
        EXPECT_TRUE(platform::ReleaseAddressSpace(base));
    }
}

TEST(VirtualMemory, UncommittedPageFaults) {
    const size_t page = platform::GetSystemPageSize();
    auto* base = static_cast<volatile uint8_t*>(platform::ReserveAddressSpace(2 * page));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(platform::CommitPages(const_cast<uint8_t*>(base), page));
    base[page - 1] = 1;
    EXPECT_DEATH(base[page] = 1, "");
}

} // namespace
