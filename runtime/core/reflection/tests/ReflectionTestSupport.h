#pragma once
// Test helpers of the reflection tests: value pools set up as the system memory module does,
// over a page allocator of the test's own, and an allocator that counts what reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZVariant.h"
#include "platform/os/VirtualMemory.h"

namespace reflection_test {

class CountingAllocator final : public IAllocator {
public:
    explicit CountingAllocator(IAllocator* inner) : m_pInner(inner) {}

    ZVariantRef GetTypedSelf() override { return {nullptr, this}; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    size_t GetDefaultAlignment() override { return m_pInner->GetDefaultAlignment(); }
    bool IsThreadSafe() override { return m_pInner->IsThreadSafe(); }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override {
        ++m_nAllocations;
        return m_pInner->Allocate(size, tag, flags);
    }
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override {
        ++m_nAllocations;
        m_nLastAlignment = alignment;
        return m_pInner->AllocateAligned(size, alignment, tag, flags);
    }
    void Free(void* block) override {
        if (block != nullptr) ++m_nFrees;
        m_pInner->Free(block);
    }
    size_t GetSize(void* block) override { return m_pInner->GetSize(block); }
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override {
        return m_pInner->Reallocate(block, size, tag, flags);
    }
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override {
        return m_pInner->ReallocateAligned(block, size, alignment, tag, flags);
    }
    void Maintain() override {}
    size_t GetCommittedSize() override { return m_pInner->GetCommittedSize(); }
    size_t GetUsedSize() override { return m_pInner->GetUsedSize(); }

    std::atomic<int64_t> m_nAllocations{0};
    std::atomic<int64_t> m_nFrees{0};
    size_t m_nLastAlignment = 0;

private:
    IAllocator* m_pInner;
};

// Installs a counting allocator as the default allocator while it lives.
class ScopedCountingAllocator {
public:
    ScopedCountingAllocator() : m_previous(GetMemoryManager()->m_pDefaultAllocator), m_counter(m_previous) {
        GetMemoryManager()->m_pDefaultAllocator = &m_counter;
    }
    ~ScopedCountingAllocator() { GetMemoryManager()->m_pDefaultAllocator = m_previous; }
    CountingAllocator* operator->() { return &m_counter; }

private:
    IAllocator* m_previous;
    CountingAllocator m_counter;
};

// A page allocator over the platform's virtual memory (start-up installs the engine's own).
class TestPageAllocator final : public IPageAllocator {
public:
    size_t GetPageSize() override { return 65536; }
    void* Reserve(size_t size, uint32_t) override { return platform::ReserveAddressSpace(size, 65536); }
    bool Release(void* base) override { return platform::ReleaseAddressSpace(base); }
    bool Commit(void* address, size_t size, uint32_t) override { return platform::CommitPages(address, size); }
    bool Decommit(void* address, size_t size) override { return platform::DecommitPages(address, size); }
    bool RegisterOwner(void*, size_t, IAllocator*) override { return false; }
    void UnregisterOwner(void*) override {}
    IAllocator* FindOwner(const void*) override { return nullptr; }
};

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

    TestPageAllocator m_pages;
    IPageAllocator* m_pPrevious = nullptr;
};

} // namespace reflection_test
