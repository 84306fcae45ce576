#include "system/memory/ZGuardPageAllocator.h"

#include <cctype>
#include <cstring>

#include "platform/os/DebugOutput.h"

bool MatchWildcard(const char* text, const char* pattern) {
    if (*pattern == '*') return MatchWildcard(text, pattern + 1) || (*text != '\0' && MatchWildcard(text + 1, pattern));
    if (*text == '\0') return *pattern == '\0';
    if (*pattern == '?') return MatchWildcard(text + 1, pattern + 1);
    if (tolower(static_cast<unsigned char>(*text)) != tolower(static_cast<unsigned char>(*pattern))) return false;
    return MatchWildcard(text + 1, pattern + 1);
}

ZGuardPageAllocator::~ZGuardPageAllocator() {
    if (m_pReservation != nullptr) m_pPageAllocator->Release(m_pReservation);
    if (m_pPageTable != nullptr) m_pPageAllocator->Release(m_pPageTable);
}

bool ZGuardPageAllocator::Initialize(IPageAllocator* pageAllocator, bool underrunMode, IAllocator* fallback) {
    if (m_pBlockArea != nullptr || pageAllocator == nullptr) return false;
    const uint64_t page = pageAllocator->GetPageSize();
    const uint64_t maxPages = kRegionBytes / page;
    const uint64_t region = page * (maxPages + 2);
    auto* reservation = static_cast<uint8_t*>(pageAllocator->Reserve(region, 0));
    if (reservation == nullptr) {
        platform::DebugOutput("ZGuardPageAllocator: the guarded region could not be reserved\n");
        return false;
    }
    const uint64_t tableBytes = (maxPages * 8 + page - 1) & ~(page - 1);
    void* table = pageAllocator->Reserve(tableBytes, 0);
    // Freshly committed pages read as zero: the table starts empty.
    if (table == nullptr || !pageAllocator->Commit(table, tableBytes, 0)) {
        platform::DebugOutput("ZGuardPageAllocator: the page table could not be set up\n");
        if (table != nullptr) pageAllocator->Release(table);
        pageAllocator->Release(reservation);
        return false;
    }
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    m_pPageAllocator = pageAllocator;
    m_nPageSize = page;
    m_nMaxPageCount = maxPages;
    m_nRegionSize = region;
    m_pReservation = reservation;
    m_pBlockArea = reservation + page;
    m_nNextFreePage = 0;
    m_nLiveBlocks = 0;
    m_pPageTable = static_cast<uint64_t*>(table);
    m_nPageTableBytes = tableBytes;
    m_nCommittedBytes = tableBytes;
    m_bUnderrunMode = underrunMode;
    m_pFallback = fallback;
    m_nMaxLiveBlocks = 0xFFFFFFFFu;
    return true;
}

void ZGuardPageAllocator::SetTagFilter(const char* pattern) {
    if (pattern == nullptr) {
        m_aTagMask[0] = m_aTagMask[1] = ~uint64_t(0);
        return;
    }
    m_aTagMask[0] = m_aTagMask[1] = 0;
    if (MatchWildcard("UNKNOWN", pattern)) m_aTagMask[0] |= 1;
}

void* ZGuardPageAllocator::Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) {
    return AllocateAligned(size, 16, tag, flags);
}

void* ZGuardPageAllocator::AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) {
    const uint16_t tagNumber = tag != nullptr ? tag->m_nTag : 0;
    if (m_pFallback != nullptr &&
        (!IsTagGuarded(tagNumber) || m_nLiveBlocks >= m_nMaxLiveBlocks || alignment > m_nPageSize))
        return m_pFallback->AllocateAligned(size, alignment, tag, flags);
    if (m_pBlockArea == nullptr || alignment > m_nPageSize) return nullptr;
    if (alignment < 16) alignment = 16;
    if ((alignment & (alignment - 1)) != 0) alignment = size_t(1) << (64 - __builtin_clzll(alignment));

    const uint64_t n = size == 0 ? 1 : size;
    const uint64_t pages = n / m_nPageSize + (n % m_nPageSize != 0 ? 1 : 0);
    const uint64_t offset = m_bUnderrunMode ? 0 : ((pages * m_nPageSize - n) & ~uint64_t(alignment - 1));
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
        if (n <= m_nRegionSize && m_nNextFreePage + pages < m_nMaxPageCount &&
            m_pPageAllocator->Commit(m_pBlockArea + m_nNextFreePage * m_nPageSize, pages * m_nPageSize, 0)) {
            const uint64_t index = m_nNextFreePage;
            m_pPageTable[index] = (pages << 20) | offset;
            m_nNextFreePage += pages + 1; // the page after the block stays uncommitted
            m_nCommittedBytes += pages * m_nPageSize;
            ++m_nLiveBlocks;
            return m_pBlockArea + index * m_nPageSize + offset;
        }
    }
    return m_pFallback != nullptr ? m_pFallback->AllocateAligned(n, alignment, tag, flags) : nullptr;
}

void ZGuardPageAllocator::Free(void* block) {
    if (block == nullptr) return;
    if (UsesFallback(block)) {
        m_pFallback->Free(block);
        return;
    }
    if (!OwnsAddress(block)) {
        platform::DebugOutputF("ZGuardPageAllocator: free of %p, which is not a guarded block\n", block);
        return;
    }
    const uint64_t index = uint64_t(static_cast<uint8_t*>(block) - m_pBlockArea) / m_nPageSize;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    const uint64_t entry = index < m_nMaxPageCount ? m_pPageTable[index] : 0;
    if (entry == 0 || m_pBlockArea + index * m_nPageSize + (entry & 0xFFFFF) != block) {
        platform::DebugOutputF("ZGuardPageAllocator: free of %p, which is not a live guarded block\n", block);
        return;
    }
    const uint64_t pages = entry >> 20;
    m_pPageTable[index] = 0;
    m_pPageAllocator->Decommit(m_pBlockArea + index * m_nPageSize, pages * m_nPageSize);
    --m_nLiveBlocks;
    m_nCommittedBytes -= pages * m_nPageSize;
}

size_t ZGuardPageAllocator::GetSize(void* block) {
    if (block == nullptr) return 0;
    if (UsesFallback(block)) return m_pFallback->GetSize(block);
    if (!OwnsAddress(block)) return 0;
    const uint64_t index = uint64_t(static_cast<uint8_t*>(block) - m_pBlockArea) / m_nPageSize;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    const uint64_t entry = index < m_nMaxPageCount ? m_pPageTable[index] : 0;
    if (entry == 0) return 0;
    return (entry >> 20) * m_nPageSize - (entry & 0xFFFFF);
}

void* ZGuardPageAllocator::Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) {
    if (block != nullptr && UsesFallback(block)) return m_pFallback->Reallocate(block, size, tag, flags);
    return ReallocateAligned(block, size, 16, tag, flags);
}

void* ZGuardPageAllocator::ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                                             uint64_t flags) {
    if (block != nullptr && UsesFallback(block))
        return m_pFallback->ReallocateAligned(block, size, alignment, tag, flags);
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    void* fresh = AllocateAligned(size, alignment, tag, flags);
    if (block != nullptr && fresh != nullptr) {
        const size_t old = GetSize(block);
        memcpy(fresh, block, old < size ? old : size);
        Free(block);
    }
    return fresh;
}
