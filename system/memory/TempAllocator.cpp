#include "system/memory/TempAllocator.h"

TempAllocator::TempAllocator(ZAllocatorTempManager* manager, uint8_t pool, uint32_t tailSize,
                             const TempBlockCloser& closer)
    : m_nPool(pool), m_closer(closer), m_nTailSize(tailSize), m_pManager(manager) {}

void* TempAllocator::Allocate(size_t size, size_t alignment) {
    if (alignment == 0) alignment = 1;
    if (m_pEnd != nullptr) {
        const uintptr_t p = (reinterpret_cast<uintptr_t>(m_pCurrent) + alignment - 1) & ~uintptr_t(alignment - 1);
        if (p >= reinterpret_cast<uintptr_t>(m_pCurrent) && p <= reinterpret_cast<uintptr_t>(m_pEnd) &&
            size <= reinterpret_cast<uintptr_t>(m_pEnd) - p) {
            m_pCurrent = reinterpret_cast<uint8_t*>(p + size);
            return reinterpret_cast<void*>(p);
        }
    }
    CloseBlock();
    ZTempPagePool* pool = m_pManager != nullptr ? m_pManager->GetPool(m_nPool) : nullptr;
    if (pool == nullptr || pool->GetPageSize() == 0) return nullptr;
    const uint64_t pageSize = pool->GetPageSize();
    const uint64_t need = uint64_t(size) + m_nTailSize;
    if (need < size) return nullptr;
    const uint64_t pages = need == 0 ? 1 : (need - 1) / pageSize + 1;
    if (pages > uint64_t(ZTempPagePool::kMaxRecords)) return nullptr;
    auto* base = static_cast<uint8_t*>(pool->AllocatePages(int32_t(pages), this));
    if (base == nullptr) return nullptr;
    m_pEnd = base + pages * pageSize - m_nTailSize;
    m_pCurrent = base + size;
    return base;
}

void TempAllocator::CloseBlock() {
    if (m_pCurrent == m_pEnd) return;
    if (!m_closer.IsEmpty()) m_closer(m_pCurrent, m_nTailSize);
    m_pCurrent += m_nTailSize;
    if (m_pCurrent >= m_pEnd) m_pCurrent = m_pEnd = nullptr;
}

void TempAllocator::ReleasePages(uint64_t fenceValue) {
    CloseBlock();
    if (ZTempPagePool* pool = m_pManager != nullptr ? m_pManager->GetPool(m_nPool) : nullptr)
        pool->ReleaseChain(fenceValue, m_nChainHead, this);
    m_nChainHead = ZTempPagePool::kNone;
    m_pCurrent = m_pEnd = nullptr;
}
