#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/memory/TempAllocator.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"
#include "system/memory/module/ZSystemMemoryModule.h"
#include "runtime/core/string/ZString.h"

namespace {

class SystemMemoryModule : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heap.Initialize(m_pages.get(), size_t(4) << 30));
        SMemoryManager* record = GetMemoryManager();
        m_saved = *record;
        record->m_pPageAllocator = m_pages.get();
        record->m_pSecondPageAllocator = m_pages.get();
        record->m_pDefaultAllocator = &m_heap;
    }
    void TearDown() override { *GetMemoryManager() = m_saved; }

    std::unique_ptr<ZPageAllocator_WindowsBase<16>> m_pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented m_heap;
    SMemoryManager m_saved{};
};

TEST_F(SystemMemoryModule, StartsThePoolsAndTheTempManagerAndStopsThemAgain) {
    {
        ZSystemMemoryModule module;
        EXPECT_EQ(module.GetName(), ZString::FromLiteral("System.Memory"));
        EXPECT_EQ(ZSystemMemoryModule::GetTempManager(), nullptr);
        ASSERT_TRUE(module.Initialize());
        EXPECT_TRUE(IsVariantValuePool8Ready());
        EXPECT_TRUE(IsVariantValuePool32Ready());
        EXPECT_EQ(GetVariantValuePool8().GetBlockSize(), 8u);
        EXPECT_EQ(GetVariantValuePool32().GetBlockSize(), 32u);
        // Both pools reserve their whole space from the page allocator at once.
        EXPECT_EQ(m_pages->FindOwner(GetVariantValuePool8().GetBase()), nullptr); // pools are not heaps

        ZAllocatorTempManager* manager = ZSystemMemoryModule::GetTempManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_NE(manager->GetPool(4), nullptr);
        module.Shutdown();
        EXPECT_EQ(ZSystemMemoryModule::GetTempManager(), nullptr);
        EXPECT_FALSE(IsVariantValuePool8Ready());
        EXPECT_FALSE(IsVariantValuePool32Ready());
    }
    // A module started again gets a fresh manager.
    ZSystemMemoryModule again;
    ASSERT_TRUE(again.Initialize());
    EXPECT_NE(ZSystemMemoryModule::GetTempManager(), nullptr);
    again.Shutdown();
}

TEST_F(SystemMemoryModule, AVariantThatOutlivesTheShutdownStaysValidAndGivesItsBlockBackToItsPool) {
    GetTypeRegistry();
    const ZString text = ZString::FromCString("made before the shutdown");
    auto number = std::make_unique<ZVariant>();
    auto words = std::make_unique<ZVariant>();
    {
        ZSystemMemoryModule module;
        ASSERT_TRUE(module.Initialize());
        number->Set(int32_t(5));
        words->Set(text);
        module.Shutdown();
    }
    void* const numberBlock = number->GetData();
    void* const wordsBlock = words->GetData();
    ASSERT_TRUE(GetVariantValuePool8().Owns(numberBlock));
    ASSERT_TRUE(GetVariantValuePool32().Owns(wordsBlock));

    // Values made now come from the default allocator; the old ones are still readable, and
    // destroying them hands their pool blocks to no allocator.
    ZCountingAllocator counter(&m_heap, kRecordFrees);
    GetMemoryManager()->m_pDefaultAllocator = &counter;
    {
        ZVariant later(int32_t(6));
        EXPECT_FALSE(GetVariantValuePool8().Owns(later.GetData()));
    }
    EXPECT_EQ(*number->GetValue<int32_t>(), 5);
    EXPECT_EQ(*words->GetValue<ZString>(), text);
    number.reset();
    words.reset();
    for (void* freed : counter.Freed()) {
        EXPECT_NE(freed, numberBlock);
        EXPECT_NE(freed, wordsBlock);
    }
    GetMemoryManager()->m_pDefaultAllocator = &m_heap;

    // The blocks went back to their pools, which a module started again hands out once more.
    ZSystemMemoryModule again;
    ASSERT_TRUE(again.Initialize());
    ZVariant reused(int32_t(7));
    EXPECT_EQ(reused.GetData(), numberBlock);
    again.Shutdown();
}

} // namespace
