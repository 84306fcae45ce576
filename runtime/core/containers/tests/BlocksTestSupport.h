#pragma once
// Test helpers shared by the block-structure tests: an allocator that counts the calls that go
// through the memory manager's default allocator.
#include <atomic>
#include <cstdint>

#include "runtime/core/memory/MemoryManager.h"

namespace blocks_test {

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

// Installs a counting allocator as the default allocator for the lifetime of the object.
class ScopedCountingAllocator {
public:
    ScopedCountingAllocator() : m_previous(GetMemoryManager()->m_pDefaultAllocator), m_counter(m_previous) {
        GetMemoryManager()->m_pDefaultAllocator = &m_counter;
    }
    ~ScopedCountingAllocator() { GetMemoryManager()->m_pDefaultAllocator = m_previous; }
    CountingAllocator& operator*() { return m_counter; }
    CountingAllocator* operator->() { return &m_counter; }

private:
    IAllocator* m_previous;
    CountingAllocator m_counter;
};

} // namespace blocks_test

#include <mutex>
#include <string>

#include "platform/os/DebugOutput.h"

namespace blocks_test {

// Collects everything written to the debug output while it lives.
class DebugCapture {
public:
    DebugCapture() { platform::SetDebugOutputSink(&Sink, this, &m_previous, &m_pPreviousContext); }
    ~DebugCapture() { platform::SetDebugOutputSink(m_previous, m_pPreviousContext); }
    std::string Text() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_text;
    }

private:
    static void Sink(const char* text, void* context) {
        auto* self = static_cast<DebugCapture*>(context);
        std::lock_guard<std::mutex> guard(self->m_mutex);
        self->m_text += text;
    }
    std::mutex m_mutex;
    std::string m_text;
    platform::DebugOutputSink m_previous = nullptr;
    void* m_pPreviousContext = nullptr;
};

} // namespace blocks_test
