#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

IAllocator* Tag(uintptr_t n) { return reinterpret_cast<IAllocator*>(n); }
void* At(uintptr_t n) { return reinterpret_cast<void*>(n); }

TEST(PageAllocator, PageSizes) {
    ZPageAllocator_WindowsBase<16> big;
    ZPageAllocator_WindowsBase<12> small;
    EXPECT_EQ(big.GetPageSize(), 65536u);
    EXPECT_EQ(small.GetPageSize(), 4096u);
}

TEST(PageAllocator, ReserveIsAlignedToThePageSizeAndCommitsReadZero) {
    ZPageAllocator_WindowsBase<16> pages;
    auto* base = static_cast<uint8_t*>(pages.Reserve(3 * 65536, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 65536, 0u);
    ASSERT_TRUE(pages.Commit(base, 65536, 0));
    base[0] = 7;
    ASSERT_TRUE(pages.Decommit(base, 65536));
    ASSERT_TRUE(pages.Commit(base, 65536, 0));
    EXPECT_EQ(base[0], 0);
    EXPECT_TRUE(pages.Release(base));
}

TEST(PageAllocator, FindOwner) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    EXPECT_EQ(pages->FindOwner(At(0x1000)), nullptr); // empty table
    pages->RegisterOwner(At(0x30000), 0x10000, Tag(3));
    pages->RegisterOwner(At(0x10000), 0x10000, Tag(1));
    pages->RegisterOwner(At(0x20000), 0x8000, Tag(2));

    struct {
        uintptr_t address;
        IAllocator* owner;
    } cases[] = {
        {0x0FFFF, nullptr}, {0x10000, Tag(1)}, {0x1FFFF, Tag(1)}, {0x20000, Tag(2)},
        {0x27FFF, Tag(2)},  {0x28000, nullptr}, {0x30000, Tag(3)}, {0x40000, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(pages->FindOwner(At(c.address)), c.owner) << std::hex << c.address;

    pages->UnregisterOwner(At(0x20000));
    EXPECT_EQ(pages->FindOwner(At(0x20000)), nullptr);
    EXPECT_EQ(pages->FindOwner(At(0x10000)), Tag(1));
    EXPECT_EQ(pages->GetOwnerCount(), 2);
}

TEST(PageAllocator, EqualBasesGoAfterTheExistingOnes) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    pages->RegisterOwner(At(0x10000), 0x100, Tag(1));
    pages->RegisterOwner(At(0x10000), 0x100, Tag(2));
    // The search lands after the last entry with that base.
    EXPECT_EQ(pages->FindOwner(At(0x10000)), Tag(2));
    // Unregistering removes the greatest entry not above the base: the later one.
    pages->UnregisterOwner(At(0x10000));
    EXPECT_EQ(pages->FindOwner(At(0x10000)), Tag(1));
}

TEST(PageAllocator, TableRefusesThe257thRange) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    for (uintptr_t i = 0; i < 256; ++i) ASSERT_TRUE(pages->RegisterOwner(At(0x10000 * (i + 1)), 0x100, Tag(i + 1)));
    EXPECT_FALSE(pages->RegisterOwner(At(0x10000 * 300), 0x100, Tag(999)));
    EXPECT_EQ(pages->GetOwnerCount(), 256);
    EXPECT_EQ(pages->FindOwner(At(0x10000 * 300)), nullptr);
    EXPECT_EQ(pages->FindOwner(At(0x10000 * 256)), Tag(256));
}

TEST(PageAllocator, UnregisterBelowEveryRangeChangesNothing) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    pages->RegisterOwner(At(0x10000), 0x100, Tag(1));
    pages->UnregisterOwner(At(0x100));
    EXPECT_EQ(pages->GetOwnerCount(), 1);
}

} // namespace
