#pragma once
// A debugging allocator that places every block against an uncommitted page, so that the first
// access past the end of a block (overrun mode) or before its start (underrun mode) faults at
// once. Chosen at start-up instead of the default heap by "-debug_overruns" or
// "-debug_underruns".
//
// Blocks take whole pages from a 256 GiB reservation; the page after each block stays
// uncommitted, and freed pages are never handed out again, so a freed block faults when it is
// touched. Requests whose tag the filter rejects, requests past the live-block limit, alignments
// above a page, and requests once the region is used up or a commit fails go to the fallback
// allocator (the default heap).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/ZAllocatorBase.h"

// Matches text against a pattern in which '*' stands for any run of characters and '?' for one
// character; other characters compare without regard to case.
bool MatchWildcard(const char* text, const char* pattern);

// Lives on the start-up routine's frame: the base's Release (nothing to delete) fits it.
class ZGuardPageAllocator final : public ZAllocatorBase {
public:
    static constexpr uint64_t kRegionBytes = uint64_t(1) << 38; // 256 GiB

    ZGuardPageAllocator() = default;
    // Releases the region and the page table when the allocator was initialised.
    ~ZGuardPageAllocator() override;

    // Reserves the region and the page table. False when either reservation fails (nothing is
    // kept) or the allocator is initialised already.
    bool Initialize(IPageAllocator* pageAllocator, bool underrunMode, IAllocator* fallback);
    // Null guards every tag; else only the tag "UNKNOWN" (0, the one every caller passes), and
    // only when the pattern matches its name.
    void SetTagFilter(const char* pattern);
    void SetMaxLiveBlocks(uint32_t count) { m_nMaxLiveBlocks = count; }

    size_t GetDefaultAlignment() override { return 16; }
    bool IsThreadSafe() override { return true; }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override;
    void Free(void* block) override;
    size_t GetSize(void* block) override;
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override;
    void Maintain() override {}
    size_t GetCommittedSize() override { return 0; }
    size_t GetUsedSize() override { return 0; }

    bool IsInitialized() const { return m_pBlockArea != nullptr; }
    // True when the address lies in the guarded region.
    bool OwnsAddress(const void* address) const {
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(m_pBlockArea) < m_nRegionSize;
    }
    uint32_t GetLiveBlockCount() const { return m_nLiveBlocks; }
    uint64_t GetGuardCommittedBytes() const { return m_nCommittedBytes; }
    bool IsTagGuarded(uint16_t tag) const { return (m_aTagMask[(tag & 127) >> 6] >> (tag & 63) & 1) != 0; }

private:
    bool UsesFallback(const void* block) const { return m_pFallback != nullptr && !OwnsAddress(block); }

    IPageAllocator* m_pPageAllocator = nullptr;
    platform::RecursiveMutex m_lock;
    uint64_t m_nPageSize = 0;
    uint64_t m_nMaxPageCount = 0;
    uint8_t* m_pBlockArea = nullptr; // reservation start + one page
    uint64_t m_nNextFreePage = 0;
    uint64_t m_nRegionSize = 0;
    uint64_t* m_pPageTable = nullptr; // (page count << 20) | offset in the first page; 0: no block
    uint64_t m_nCommittedBytes = 0;
    std::atomic<uint32_t> m_nLiveBlocks{0};
    bool m_bUnderrunMode = false;
    IAllocator* m_pFallback = nullptr;
    uint64_t m_aTagMask[2] = {~uint64_t(0), ~uint64_t(0)};
    uint32_t m_nMaxLiveBlocks = 0xFFFFFFFFu;

    uint8_t* m_pReservation = nullptr;
    uint64_t m_nPageTableBytes = 0;
};
