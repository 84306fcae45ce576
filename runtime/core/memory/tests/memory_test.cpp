#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/memory/ZSystemAllocator.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"

namespace {

TEST(NamedSingletons, RegisterTwiceKeepsOneEntryWithTheSecondObject) {
    int a = 0, b = 0;
    const int32_t before = GetNamedSingletonTable()->m_nCount;
    ASSERT_TRUE(RegisterNamedSingleton("test.twice", &a));
    ASSERT_TRUE(RegisterNamedSingleton("test.twice", &b));
    EXPECT_EQ(FindNamedSingleton("test.twice"), &b);
    EXPECT_EQ(GetNamedSingletonTable()->m_nCount, before + 1);
}

TEST(NamedSingletons, LookupIsCaseSensitive) {
    int a = 0;
    ASSERT_TRUE(RegisterNamedSingleton("test.CaseName", &a));
    EXPECT_EQ(FindNamedSingleton("test.CaseName"), &a);
    EXPECT_EQ(FindNamedSingleton("test.casename"), nullptr);
    EXPECT_EQ(FindNamedSingleton("test.CaseNam"), nullptr);
}

TEST(NamedSingletons, FullTableRefusesNewNamesButStillReplaces) {
    EXPECT_EXIT(
        {
            static char names[300][24];
            static int object;
            int32_t i = GetNamedSingletonTable()->m_nCount;
            for (; i < SNamedSingletonTable::kCapacity; ++i) {
                snprintf(names[i], sizeof names[i], "fill.%d", i);
                if (!RegisterNamedSingleton(names[i], &object)) std::_Exit(1);
            }
            if (RegisterNamedSingleton("one.too.many", &object)) std::_Exit(2);
            if (FindNamedSingleton("one.too.many") != nullptr) std::_Exit(3);
            if (!RegisterNamedSingleton(names[SNamedSingletonTable::kCapacity - 1], nullptr)) std::_Exit(4);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryManager, RecordIsRegisteredAndHasADefaultAllocatorBeforeStartUp) {
    SMemoryManager* record = GetMemoryManager();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(FindNamedSingleton("okv_memorymanager"), record);
    EXPECT_NE(record->m_pDefaultAllocator, nullptr);
    EXPECT_EQ(GetMemoryManager(), record);
}

TEST(MemoryManager, AllocationsAreAlignedAndFreeAcceptsNull) {
    void* a = MemAlloc(1);
    void* b = MemAllocAligned(100, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
    MemFree(a);
    MemFreeAny(b);
    MemFree(nullptr);
    MemFreeAnyChecked(nullptr);
}

// A page allocator whose owner registry answers one fixed range.
class ZOneRangeRegistry final : public IPageAllocator {
public:
    size_t GetPageSize() override { return 4096; }
    void* Reserve(size_t, uint32_t) override { return nullptr; }
    bool Release(void*) override { return false; }
    bool Commit(void*, size_t, uint32_t) override { return false; }
    bool Decommit(void*, size_t) override { return false; }
    bool RegisterOwner(void* base, size_t size, IAllocator* owner) override {
        m_base = static_cast<char*>(base);
        m_size = size;
        m_owner = owner;
        return true;
    }
    void UnregisterOwner(void*) override { m_owner = nullptr; }
    IAllocator* FindOwner(const void* address) override {
        const char* a = static_cast<const char*>(address);
        return m_owner != nullptr && a >= m_base && a < m_base + m_size ? m_owner : nullptr;
    }
    char* m_base = nullptr;
    size_t m_size = 0;
    IAllocator* m_owner = nullptr;
};

class MemoryRouting : public testing::Test {
protected:
    void SetUp() override {
        record = GetMemoryManager();
        saved = *record;
        record->m_pDefaultAllocator = &defaultAllocator;
        record->m_pPageAllocator = &registry;
    }
    void TearDown() override { *record = saved; }

    SMemoryManager* record = nullptr;
    SMemoryManager saved{};
    ZCountingAllocator defaultAllocator{GetSystemAllocator()};
    ZCountingAllocator ownerAllocator{GetSystemAllocator()};
    ZOneRangeRegistry registry;
};

TEST_F(MemoryRouting, FreeAnyGoesToTheOwnerOfTheAddressElseTheDefault) {
    void* owned = malloc(64);
    registry.RegisterOwner(owned, 64, &ownerAllocator);
    MemFreeAny(owned);
    EXPECT_EQ(ownerAllocator.m_pLastFreed, owned);
    EXPECT_EQ(defaultAllocator.m_pLastFreed, nullptr);
    registry.UnregisterOwner(owned); // the heap may hand the same address out again

    void* foreign = malloc(64);
    MemFreeAnyChecked(foreign);
    EXPECT_EQ(defaultAllocator.m_pLastFreed, foreign);
}

TEST_F(MemoryRouting, MemFreeAlwaysUsesTheDefaultAllocator) {
    void* owned = malloc(64);
    registry.RegisterOwner(owned, 64, &ownerAllocator);
    MemFree(owned);
    EXPECT_EQ(defaultAllocator.m_pLastFreed, owned);
    EXPECT_EQ(ownerAllocator.m_pLastFreed, nullptr);
}

struct SFirstBase {
    virtual ~SFirstBase() = default;
    int64_t a = 1;
};
struct SSecondBase {
    virtual ~SSecondBase() = default;
    int64_t b = 2;
};
struct SDerived : SFirstBase, SSecondBase {
    explicit SDerived(int* counter) : m_pCounter(counter) {}
    ~SDerived() override { ++*m_pCounter; }
    int* m_pCounter;
};

TEST(DeleteObject, FreesTheCompleteObjectSeenThroughASecondBase) {
    int destroyed = 0;
    SDerived* object = NewObject<SDerived>(&destroyed);
    SSecondBase* second = object;
    ASSERT_NE(static_cast<void*>(second), static_cast<void*>(object));
    DeleteObject(second); // a wrong start address would make the system heap abort
    EXPECT_EQ(destroyed, 1);
    DeleteObject<SSecondBase>(nullptr);
}

TEST(SystemAllocator, OutOfMemoryStopsWithTheText) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stops a huge request before ours can";
#endif
    EXPECT_DEATH(GetSystemAllocator()->Allocate(size_t(1) << 62, &g_ZeroAllocationTag, 0),
                 "OUT OF MEMORY!\n trying to allocate 4611686018427387904 bytes");
}

TEST(SystemAllocator, ReallocateKeepsTheContents) {
    IAllocator* a = GetSystemAllocator();
    auto* p = static_cast<char*>(a->Allocate(8, &g_ZeroAllocationTag, 0));
    memcpy(p, "abcdefg", 8);
    p = static_cast<char*>(a->Reallocate(p, 4096, &g_ZeroAllocationTag, 0));
    EXPECT_STREQ(p, "abcdefg");
    EXPECT_GE(a->GetSize(p), 4096u);
    a->Free(p);
}

} // namespace
