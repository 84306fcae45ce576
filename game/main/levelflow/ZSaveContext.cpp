#include "game/main/levelflow/ZSaveContext.h"

#include <new>

#include "runtime/core/memory/MemoryManager.h"

SSaveContext::SSaveContext(uint32_t capacity) : m_nCapacity(capacity) {
    if (capacity != 0) {
        m_pTable = static_cast<ZEntityRef*>(MemAlloc(sizeof(ZEntityRef) * capacity));
        if (m_pTable == nullptr) {
            m_nCapacity = 0;
        } else {
            for (uint32_t i = 0; i < capacity; ++i) new (&m_pTable[i]) ZEntityRef();
        }
    }
}

SSaveContext::~SSaveContext() { MemFree(m_pTable); }

ZEntityRef SSaveContext::GetEntityRef(uint32_t index) const {
    return index < GetCount() ? m_pTable[index] : ZEntityRef();
}

void SSaveContext::SetEntityRef(uint32_t index, const ZEntityRef& entity) {
    if (index < m_nCapacity) m_pTable[index] = entity;
}

uint32_t SSaveContext::Take(uint32_t count) {
    m_TableLock.Lock();
    const uint32_t first = m_nCount.load(std::memory_order_relaxed);
    uint32_t result = kNoEntityIndex;
    if (uint64_t(first) + count <= m_nCapacity) {
        m_nCount.store(first + count, std::memory_order_release);
        result = first;
    }
    m_TableLock.Unlock();
    return result;
}

uint32_t SaveContextAddEntityRef(SSaveContext& context, const ZEntityRef& entity) {
    const uint32_t index = context.Take(1);
    if (index != kNoEntityIndex) context.m_pTable[index] = entity;
    return index;
}

uint32_t SaveContextReserveEntityRefs(SSaveContext& context, uint32_t count) { return context.Take(count); }
