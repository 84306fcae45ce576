#include "game/utilities/ZCyclicBuffer.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"

ZCyclicBuffer::ZCyclicBuffer(int32_t capacity)
    : m_pData(nullptr), m_nCapacity(0), m_nCount(0), m_nOldest(0), m_nWrite(0), m_nDropped(0) {
    if (capacity >= 8) {
        m_pData = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(capacity)));
        if (m_pData != nullptr) {
            m_nCapacity = capacity;
            WriteWord(0, -1);
        }
    }
}

ZCyclicBuffer::~ZCyclicBuffer() {
    if (m_pData != nullptr) MemFreeAny(m_pData);
}

int32_t ZCyclicBuffer::ReadWord(int32_t offset) const {
    int32_t value;
    memcpy(&value, m_pData + offset, sizeof(value));
    return value;
}

void ZCyclicBuffer::WriteWord(int32_t offset, int32_t value) { memcpy(m_pData + offset, &value, sizeof(value)); }

int32_t ZCyclicBuffer::GetFreeSpace() const {
    if (m_nWrite < m_nOldest) return m_nOldest - m_nWrite - 8;
    const int32_t tail = m_nCapacity - m_nWrite;
    return (tail > m_nOldest ? tail : m_nOldest) - 8;
}

void ZCyclicBuffer::DropOldest() {
    --m_nCount;
    ++m_nDropped;
    if (m_nCount == 0) {
        m_nOldest = 0;
        m_nWrite = 0;
        return;
    }
    int32_t length = ReadWord(m_nOldest);
    if (length == -1) {
        // The oldest record sat behind a wrap mark: it is the first one at offset 0.
        m_nOldest = 0;
        length = ReadWord(0);
    }
    m_nOldest += 4 + length;
    if (ReadWord(m_nOldest) == -1) m_nOldest = 0;
}

uint8_t* ZCyclicBuffer::Allocate(int32_t length) {
    if (length < 0 || length > 0x7FFFFFF0) return nullptr;
    const int32_t n = (length + 3) & ~3;
    if (m_nCapacity < n + 8) return nullptr;
    while (GetFreeSpace() < n) DropOldest();
    if (m_nWrite + n + 8 > m_nCapacity) {
        // The end mark already written at the old write position tells readers to wrap.
        m_nWrite = 0;
    }
    WriteWord(m_nWrite, n);
    uint8_t* record = m_pData + m_nWrite + 4;
    m_nWrite += 4 + n;
    WriteWord(m_nWrite, -1);
    ++m_nCount;
    return record;
}
