#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"

#include <cstdio>

#include "platform/os/DebugOutput.h"

ZAllocator_DLMalloc_Virtual_Fragmented::~ZAllocator_DLMalloc_Virtual_Fragmented() {
    DestroyHeap();
    ReleaseRanges();
}

void ZAllocator_DLMalloc_Virtual_Fragmented::ReleaseRanges() {
    for (int32_t i = 0; i < m_nRangeCount; ++i) {
        m_pPageAllocator->UnregisterOwner(m_aRanges[i].m_pBase);
        m_pPageAllocator->Release(m_aRanges[i].m_pBase);
        m_aRanges[i] = {};
    }
    m_nRangeCount = 0;
    m_nCurrentRange = 0;
}

bool ZAllocator_DLMalloc_Virtual_Fragmented::Initialize(IPageAllocator* pageAllocator, uint64_t addressSpace) {
    if (m_pHeap != nullptr || pageAllocator == nullptr) return false;
    m_pPageAllocator = pageAllocator;
    m_nPageSize = pageAllocator->GetPageSize();
    m_nCommitFlags = 0;
    m_nRangeCount = 0;
    m_nCurrentRange = 0;

    const uint64_t page = m_nPageSize;
    uint64_t request = addressSpace & ~(page - 1);
    uint64_t total = 0;
    while (m_nRangeCount < kMaxRanges && request >= page) {
        void* base = pageAllocator->Reserve(request, 0);
        if (base == nullptr) {
            // Refused: try half as much (whole pages).
            request = (request / 2) & ~(page - 1);
            continue;
        }
        if (!pageAllocator->RegisterOwner(base, request, this)) {
            pageAllocator->Release(base); // the owner table is full: keep what is registered
            break;
        }
        m_aRanges[m_nRangeCount++] = {static_cast<uint8_t*>(base), request, 0};
        total += request;
        if (request > addressSpace - total) request = (addressSpace - total) & ~(page - 1);
    }
    if (m_nRangeCount == 0 || m_aRanges[0].m_nReservedSize < GetFirstCommitSize()) {
        platform::DebugOutput("ZAllocator_DLMalloc_Virtual_Fragmented: no address space could be reserved\n");
        ReleaseRanges();
        return false;
    }
    size_t committed = 0;
    if (!CreateHeap(m_aRanges[0].m_pBase, false, &committed)) {
        ReleaseRanges();
        return false;
    }
    m_aRanges[0].m_nCommittedSize = committed;

    SetRanges(m_aRanges[0].m_pBase, m_aRanges[0].m_nReservedSize, m_nRangeCount > 1);
    return true;
}

bool ZAllocator_DLMalloc_Virtual_Fragmented::OwnsAddress(const void* address) const {
    const auto* a = static_cast<const uint8_t*>(address);
    for (int32_t i = 0; i < m_nRangeCount; ++i)
        if (a >= m_aRanges[i].m_pBase && a < m_aRanges[i].m_pBase + m_aRanges[i].m_nReservedSize) return true;
    return false;
}

bool ZAllocator_DLMalloc_Virtual_Fragmented::MoreCore(intptr_t increment, void** previousEnd) {
    if (m_nRangeCount == 0) return false;
    const uint64_t page = m_nPageSize;
    if (increment == 0) {
        const SRange& r = m_aRanges[m_nCurrentRange];
        *previousEnd = r.m_pBase + r.m_nCommittedSize;
        return true;
    }
    if (increment < 0) {
        if (m_aRanges[m_nCurrentRange].m_nCommittedSize == 0 && m_nCurrentRange > 0) --m_nCurrentRange;
        SRange& r = m_aRanges[m_nCurrentRange];
        const uint64_t n = (uint64_t(-increment) + page - 1) & ~(page - 1);
        if (n > r.m_nCommittedSize) return false;
        r.m_nCommittedSize -= n;
        *previousEnd = r.m_pBase + r.m_nCommittedSize;
        return m_pPageAllocator->Decommit(r.m_pBase + r.m_nCommittedSize, n);
    }
    const uint64_t n = (uint64_t(increment) + page - 1) & ~(page - 1);
    int32_t index = m_nCurrentRange;
    while (index < m_nRangeCount && m_aRanges[index].m_nReservedSize - m_aRanges[index].m_nCommittedSize < n) ++index;
    if (index == m_nRangeCount) return false;
    m_nCurrentRange = index;
    SRange& r = m_aRanges[index];
    *previousEnd = r.m_pBase + r.m_nCommittedSize;
    if (!m_pPageAllocator->Commit(r.m_pBase + r.m_nCommittedSize, n, m_nCommitFlags)) return false;
    r.m_nCommittedSize += n;
    return true;
}

void ZAllocator_DLMalloc_Virtual_Fragmented::OnOutOfMemory(size_t size) {
    char text[96];
    snprintf(text, sizeof text, "OUT OF MEMORY!\n trying to allocate %ld bytes\n", static_cast<long>(size));
    platform::FatalExit(text);
}
