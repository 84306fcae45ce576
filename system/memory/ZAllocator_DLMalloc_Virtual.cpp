#include "system/memory/ZAllocator_DLMalloc_Virtual.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

ZAllocator_DLMalloc_Virtual::ZAllocator_DLMalloc_Virtual(IPageAllocator* pageAllocator, size_t reserveSize) {
    Initialize(pageAllocator, reserveSize);
}

bool ZAllocator_DLMalloc_Virtual::Initialize(IPageAllocator* pageAllocator, size_t reserveSize) {
    if (m_pHeap != nullptr || pageAllocator == nullptr) return false;
    m_pPageAllocator = pageAllocator;
    m_nPageSize = pageAllocator->GetPageSize();
    m_nCommitFlags = 0;
    const size_t reserved = (reserveSize + m_nPageSize - 1) & ~(m_nPageSize - 1);
    if (reserveSize == 0 || reserved < reserveSize || reserved < GetFirstCommitSize()) {
        platform::DebugOutputF("ZAllocator_DLMalloc_Virtual: unusable reserve size %zu\n", reserveSize);
        return false;
    }
    auto* start = static_cast<uint8_t*>(pageAllocator->Reserve(reserved, 0));
    if (start == nullptr) {
        platform::DebugOutputF("ZAllocator_DLMalloc_Virtual: could not reserve %zu bytes\n", reserved);
        return false;
    }
    if (!pageAllocator->RegisterOwner(start, reserved, this)) {
        pageAllocator->Release(start);
        return false;
    }
    size_t committed = 0;
    if (!CreateHeap(start, false, &committed)) {
        pageAllocator->UnregisterOwner(start);
        pageAllocator->Release(start);
        return false;
    }
    m_pStart = start;
    m_pEnd = start + committed;
    m_nReservedSize = reserved;
    SetRanges(start, reserved, false);
    return true;
}

ZAllocator_DLMalloc_Virtual::~ZAllocator_DLMalloc_Virtual() {
    if (m_pStart == nullptr) return;
    DestroyHeap();
    m_pPageAllocator->UnregisterOwner(m_pStart);
    m_pPageAllocator->Release(m_pStart);
    m_pStart = m_pEnd = nullptr;
}

bool ZAllocator_DLMalloc_Virtual::OwnsAddress(const void* address) const {
    const auto* a = static_cast<const uint8_t*>(address);
    return a >= m_pStart && a < m_pStart + m_nReservedSize;
}

bool ZAllocator_DLMalloc_Virtual::MoreCore(intptr_t increment, void** previousEnd) {
    *previousEnd = m_pEnd;
    if (increment == 0) return true;
    if (increment < 0) {
        const size_t n = size_t(-increment);
        if (n > size_t(m_pEnd - m_pStart)) return false;
        if (!m_pPageAllocator->Decommit(m_pEnd - n, n)) return false;
        m_pEnd -= n;
        return true;
    }
    const size_t n = size_t(increment);
    if (size_t(m_pEnd - m_pStart) + n > m_nReservedSize) return false;
    if (!m_pPageAllocator->Commit(m_pEnd, n, m_nCommitFlags)) {
        platform::DebugOutput("#### Failure growing a heap - out of pages ? #####\n");
        OnOutOfMemory(n);
    }
    m_pEnd += n;
    return true;
}

void ZAllocator_DLMalloc_Virtual::OnOutOfMemory(size_t size) {
    const unsigned long long used = (unsigned long long)(m_pEnd - m_pStart);
    const unsigned long long committed = GetCommittedSize();
    const unsigned long long inUse = GetUsedSize();
    platform::DebugOutputF("#### OUT OF MEMORY (Requesting: %llu bytes) ####\n", (unsigned long long)size);
    platform::DebugOutputF("Virtual address space size: %llu\n", (unsigned long long)m_nReservedSize);
    platform::DebugOutputF("Current used virtual address range: %llu\n", used);
    platform::DebugOutputF("Current committed memory: %llu\n", committed);
    platform::DebugOutputF("Current free memory: %llu\n", committed - inUse);
    if (size > 0x3FFFFFFF) platform::DebugOutput("HINT: Is the allocation invalid and caused by uninitialized memory?\n");
    if (used + size > m_nReservedSize)
        platform::DebugOutput("HINT: Is the virtual address space of this allocator too small?\n");
    platform::DebugOutput("###############################################\n");
    if (void (*hook)() = GetMemoryManager()->m_pOutOfMemoryHook) hook();
    platform::FatalExit("");
}
