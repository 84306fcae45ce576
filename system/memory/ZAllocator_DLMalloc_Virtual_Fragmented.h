#pragma once
// The default heap: up to 16 reserved address ranges (64 GiB in all when the system grants it)
// committed page by page as the heap grows. A reservation the system refuses is retried at half
// the size, so the heap still starts when less address space is free.
#include "system/memory/ZAllocatorDL.h"

class ZAllocator_DLMalloc_Virtual_Fragmented final : public ZAllocatorDL {
public:
    static constexpr int32_t kMaxRanges = 16;
    static constexpr uint64_t kDefaultAddressSpace = uint64_t(64) << 30;

    struct SRange {
        uint8_t* m_pBase;
        uint64_t m_nReservedSize;
        uint64_t m_nCommittedSize;
    };

    ZAllocator_DLMalloc_Virtual_Fragmented() = default;
    // Releases every range and removes it from the owner table.
    ~ZAllocator_DLMalloc_Virtual_Fragmented() override;

    // Reserves up to addressSpace bytes in at most 16 ranges, registers each with the page
    // allocator's owner table and builds the heap in the first page of the first range. False
    // when no range could be reserved and registered, or the first commit fails.
    bool Initialize(IPageAllocator* pageAllocator, uint64_t addressSpace = kDefaultAddressSpace);

    // Writes "OUT OF MEMORY!" with the size to the debug output and ends the program.
    [[noreturn]] void OnOutOfMemory(size_t size) override;
    bool MoreCore(intptr_t increment, void** previousEnd) override;
    bool OwnsAddress(const void* address) const override;

    int32_t GetRangeCount() const { return m_nRangeCount; }
    int32_t GetCurrentRange() const { return m_nCurrentRange; }
    const SRange& GetRange(int32_t i) const { return m_aRanges[i]; }

private:
    void ReleaseRanges();

    SRange m_aRanges[kMaxRanges] = {};
    int32_t m_nRangeCount = 0;
    int32_t m_nCurrentRange = 0;
};
