#pragma once
// Test support (header only; include it from tests only): an allocator that passes every request
// to an inner allocator and counts what goes through it, and a scope that installs one as the
// memory manager's default allocator.
//
//   ZScopedCountingAllocator counter;                      // counts
//   ZScopedCountingAllocator recorder(kRecordLiveBlocks);  // also knows every live block
//   ...
//   EXPECT_EQ(counter->m_nAllocations, 2);
//   EXPECT_EQ(recorder->LiveCount(), 0u);
//   counter->m_bRefuse = true;                             // out of memory from now on
//
// The counters are atomic, so tests that allocate from several threads may read them. The
// records a test asks for (live blocks, freed blocks) are kept under a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/ZAllocatorBase.h"

// What a counting allocator keeps beyond its counters (flags).
enum ECountingAllocatorRecords : uint32_t {
    kCountOnly = 0,
    // Every block handed out and not yet freed, with its size. A free of a block it did not hand
    // out (or of one freed already) fails the running test.
    kRecordLiveBlocks = 1,
    // Every non-null block freed through it, in order.
    kRecordFrees = 2,
};

class ZCountingAllocator final : public ZAllocatorBase {
public:
    explicit ZCountingAllocator(IAllocator* inner, uint32_t records = kCountOnly)
        : m_pInner(inner), m_nRecords(records) {}

    size_t GetDefaultAlignment() override { return m_pInner->GetDefaultAlignment(); }
    bool IsThreadSafe() override { return m_pInner->IsThreadSafe(); }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override {
        if (Refused()) return nullptr;
        return Allocated(m_pInner->Allocate(size, tag, flags), size);
    }
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override {
        if (Refused()) return nullptr;
        m_nLastAlignment = alignment;
        return Allocated(m_pInner->AllocateAligned(size, alignment, tag, flags), size);
    }
    void Free(void* block) override {
        if (block != nullptr) {
            ++m_nFrees;
            m_pLastFreed = block;
            if (m_nRecords != kCountOnly) {
                std::lock_guard<std::mutex> guard(m_Lock);
                if ((m_nRecords & kRecordFrees) != 0) m_aFreed.push_back(block);
                if ((m_nRecords & kRecordLiveBlocks) != 0) {
                    EXPECT_EQ(m_Live.erase(block), 1u) << "free of an unknown block " << block;
                }
            }
        }
        m_pInner->Free(block);
    }
    size_t GetSize(void* block) override {
        ++m_nSizeQueries;
        return m_pInner->GetSize(block);
    }
    // A refused reallocation answers null and leaves the block as it is.
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override {
        if (Refused()) return nullptr;
        return Moved(block, m_pInner->Reallocate(block, size, tag, flags), size);
    }
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override {
        if (Refused()) return nullptr;
        return Moved(block, m_pInner->ReallocateAligned(block, size, alignment, tag, flags), size);
    }
    void Maintain() override {}
    size_t GetCommittedSize() override { return m_pInner->GetCommittedSize(); }
    size_t GetUsedSize() override { return m_pInner->GetUsedSize(); }

    IAllocator* GetInner() const { return m_pInner; }

    // With kRecordLiveBlocks: whether the block is live, how many are, and a live block's size.
    bool IsLive(const void* block) {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Live.count(const_cast<void*>(block)) != 0;
    }
    size_t LiveCount() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Live.size();
    }
    size_t SizeOf(const void* block) {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Live.at(const_cast<void*>(block));
    }
    // With kRecordFrees: the blocks freed so far, in order.
    std::vector<void*> Freed() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aFreed;
    }

    std::atomic<int64_t> m_nAllocations{0};  // Allocate and AllocateAligned calls
    std::atomic<int64_t> m_nFrees{0};        // Free calls with a non-null block
    std::atomic<int64_t> m_nSizeQueries{0};  // GetSize calls
    std::atomic<size_t> m_nLastSize{0};      // of the last allocation
    std::atomic<size_t> m_nLastAlignment{0}; // of the last AllocateAligned
    std::atomic<void*> m_pLastFreed{nullptr};
    // While set, every allocation and reallocation is refused (answers null, passes nothing on
    // and is counted in m_nRefused only), as when memory runs out. Frees still pass.
    std::atomic<bool> m_bRefuse{false};
    std::atomic<int64_t> m_nRefused{0};

private:
    bool Refused() {
        if (!m_bRefuse.load(std::memory_order_relaxed)) return false;
        ++m_nRefused;
        return true;
    }
    void* Allocated(void* block, size_t size) {
        ++m_nAllocations;
        m_nLastSize = size;
        if ((m_nRecords & kRecordLiveBlocks) != 0 && block != nullptr) {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Live[block] = size;
        }
        return block;
    }
    void* Moved(void* from, void* to, size_t size) {
        if ((m_nRecords & kRecordLiveBlocks) != 0 && to != nullptr) {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (from != nullptr) m_Live.erase(from);
            m_Live[to] = size;
        }
        return to;
    }

    IAllocator* m_pInner;
    uint32_t m_nRecords;
    std::mutex m_Lock;
    std::map<void*, size_t> m_Live;
    std::vector<void*> m_aFreed;
};

// Installs a counting allocator over the current default allocator as the default allocator
// while it lives. Blocks must not cross its lifetime (allocated inside and freed outside, or the
// reverse) unless the test means them to.
class ZScopedCountingAllocator {
public:
    explicit ZScopedCountingAllocator(uint32_t records = kCountOnly)
        : m_pPrevious(GetMemoryManager()->m_pDefaultAllocator), m_Counter(m_pPrevious, records) {
        GetMemoryManager()->m_pDefaultAllocator = &m_Counter;
    }
    ~ZScopedCountingAllocator() { GetMemoryManager()->m_pDefaultAllocator = m_pPrevious; }
    ZScopedCountingAllocator(const ZScopedCountingAllocator&) = delete;
    ZScopedCountingAllocator& operator=(const ZScopedCountingAllocator&) = delete;

    ZCountingAllocator& operator*() { return m_Counter; }
    ZCountingAllocator* operator->() { return &m_Counter; }
    ZCountingAllocator& Get() { return m_Counter; }

private:
    IAllocator* m_pPrevious;
    ZCountingAllocator m_Counter;
};
