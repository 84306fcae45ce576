#pragma once
// Test helpers for the array and map tests: an allocator that records every block handed out
// through the memory manager's default allocator, and an element type that counts its live
// instances so that lost or doubled destructor calls show up.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "runtime/core/memory/MemoryManager.h"

namespace arrays_test {

class RecordingAllocator final : public IAllocator {
public:
    explicit RecordingAllocator(IAllocator* inner) : m_pInner(inner) {}

    ZVariantRef GetTypedSelf() override { return {nullptr, this}; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    size_t GetDefaultAlignment() override { return m_pInner->GetDefaultAlignment(); }
    bool IsThreadSafe() override { return false; }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override {
        return Record(m_pInner->Allocate(size, tag, flags), size, 8);
    }
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override {
        return Record(m_pInner->AllocateAligned(size, alignment, tag, flags), size, alignment);
    }
    void Free(void* block) override {
        if (block != nullptr) {
            ++m_nFrees;
            // A free of a block this allocator never handed out (or freed twice) is a fault.
            EXPECT_EQ(m_Live.erase(block), 1u) << "free of an unknown block " << block;
        }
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

    bool IsLive(const void* block) const { return m_Live.count(const_cast<void*>(block)) != 0; }
    size_t LiveCount() const { return m_Live.size(); }
    size_t SizeOf(const void* block) const { return m_Live.at(const_cast<void*>(block)); }

    int64_t m_nAllocations = 0;
    int64_t m_nFrees = 0;
    size_t m_nLastSize = 0;
    size_t m_nLastAlignment = 0;

private:
    void* Record(void* block, size_t size, size_t alignment) {
        ++m_nAllocations;
        m_nLastSize = size;
        m_nLastAlignment = alignment;
        m_Live[block] = size;
        return block;
    }

    IAllocator* m_pInner;
    std::map<void*, size_t> m_Live;
};

// Installs a recording allocator as the default allocator for the lifetime of the object.
// Blocks must not cross its lifetime (allocated inside, freed outside or the reverse).
class ScopedRecordingAllocator {
public:
    ScopedRecordingAllocator() : m_pPrevious(GetMemoryManager()->m_pDefaultAllocator), m_Recorder(m_pPrevious) {
        GetMemoryManager()->m_pDefaultAllocator = &m_Recorder;
    }
    ~ScopedRecordingAllocator() { GetMemoryManager()->m_pDefaultAllocator = m_pPrevious; }
    RecordingAllocator* operator->() { return &m_Recorder; }
    RecordingAllocator& Get() { return m_Recorder; }

private:
    IAllocator* m_pPrevious;
    RecordingAllocator m_Recorder;
};

// A value with a real copy, move and destructor that counts its live instances. A moved-from
// instance keeps living (with value -1) until it is destroyed.
struct STracked {
    static inline int64_t s_nLive = 0;

    int32_t m_nValue;
    STracked* m_pSelf; // catches byte moves: must always point at the instance itself

    STracked() : m_nValue(0), m_pSelf(this) { ++s_nLive; }
    STracked(int32_t value) : m_nValue(value), m_pSelf(this) { ++s_nLive; }
    STracked(const STracked& other) : m_nValue(other.Checked()), m_pSelf(this) { ++s_nLive; }
    STracked(STracked&& other) noexcept : m_nValue(other.Checked()), m_pSelf(this) {
        other.m_nValue = -1;
        ++s_nLive;
    }
    STracked& operator=(const STracked& other) {
        Checked();
        m_nValue = other.Checked();
        return *this;
    }
    STracked& operator=(STracked&& other) noexcept {
        Checked();
        m_nValue = other.Checked();
        other.m_nValue = -1;
        return *this;
    }
    ~STracked() {
        Checked();
        m_pSelf = nullptr;
        --s_nLive;
    }
    int32_t Checked() const {
        EXPECT_EQ(m_pSelf, this) << "instance was moved as bytes or is not alive";
        return m_nValue;
    }
    bool operator==(const STracked& other) const { return Checked() == other.Checked(); }
};

} // namespace arrays_test
