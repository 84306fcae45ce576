#pragma once
// Test helpers of the reflection tests: value pools set up as the system memory module does, over
// a page allocator of the test's own.
#include <gtest/gtest.h>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZPlainPageAllocator.h"
#include "runtime/core/reflection/ZVariant.h"

namespace reflection_test {

// The value pools set up for the test, and reset afterwards, as the system memory module's
// initialise and shutdown do.
class VariantPoolTest : public testing::Test {
protected:
    void SetUp() override {
        m_pPrevious = GetMemoryManager()->m_pSecondPageAllocator;
        GetMemoryManager()->m_pSecondPageAllocator = &m_pages;
        ASSERT_TRUE(InitVariantValuePools());
    }
    void TearDown() override {
        ResetVariantValuePools();
        GetMemoryManager()->m_pSecondPageAllocator = m_pPrevious;
    }

    ZPlainPageAllocator m_pages;
    IPageAllocator* m_pPrevious = nullptr;
};

} // namespace reflection_test
