#include "system/hsm/StackArena.h"

#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr uint32_t kChunkTail = 16;     // a block must end this far before the chunk's end
constexpr uint32_t kChunkOverhead = 48; // header, first block's header and tail, for chunk sizing

uintptr_t AlignUp8(uintptr_t value) { return (value + 7u) & ~uintptr_t(7u); }

// Where a block goes after a position: the next 8-byte boundary, 8 further when the gap before
// it cannot hold the block header.
uint8_t* PlaceAfter(uint8_t* position) {
    uintptr_t start = AlignUp8(reinterpret_cast<uintptr_t>(position));
    if (start - reinterpret_cast<uintptr_t>(position) < StackArena::kBlockHeaderSize) start += 8;
    return reinterpret_cast<uint8_t*>(start);
}

} // namespace

StackArena::~StackArena() { Reset(); }

uint8_t* StackArena::FirstBlockOf(SStackArenaChunk* chunk) {
    return reinterpret_cast<uint8_t*>(chunk) + chunk->m_nFirstBlockOffset;
}

void StackArena::FreeChunk(SStackArenaChunk* chunk) {
    if (chunk != nullptr) MemFreeAny(chunk);
}

uint32_t StackArena::GetBlockSize(const void* block) { return block != nullptr ? HeaderOf(block)->m_nSize : 0; }

void* StackArena::Allocate(size_t size) {
    if (size > kMaxBlockSize) return nullptr;
    const uint32_t padded = uint32_t(AlignUp8(size == 0 ? 8 : size));

    // 1. On top of the current top, when it ends inside the current chunk.
    if (m_pTop != nullptr && m_pCurrent != nullptr) {
        uint8_t* start = PlaceAfter(m_pTop + HeaderOf(m_pTop)->m_nSize);
        uint8_t* chunkEnd = reinterpret_cast<uint8_t*>(m_pCurrent) + m_pCurrent->m_nSize - kChunkTail;
        if (start + padded <= chunkEnd) {
            SBlockHeader* header = HeaderOf(start);
            header->m_nBack = uint16_t(start - m_pTop);
            header->m_nForward = 0;
            header->m_nSize = uint16_t(padded);
            HeaderOf(m_pTop)->m_nForward = uint16_t(start - m_pTop);
            m_pTop = start;
            ++m_nLiveBlocks;
            return start;
        }
    }

    // 2. A new chunk: the spare when it is big enough, else a fresh one.
    SStackArenaChunk* chunk = nullptr;
    if (m_pSpare != nullptr && m_pSpare->m_nSize - kChunkOverhead > padded + 8) {
        chunk = m_pSpare;
        m_pSpare = nullptr;
    } else {
        uint32_t chunkSize = padded + 8 + kChunkOverhead;
        if (chunkSize < m_nMinimumChunkSize) chunkSize = m_nMinimumChunkSize;
        void* block = MemAllocAligned(chunkSize, 16);
        if (block == nullptr) return nullptr; // nothing changed; the spare stays
        FreeChunk(m_pSpare);
        m_pSpare = nullptr;
        chunk = static_cast<SStackArenaChunk*>(block);
        chunk->m_nSize = chunkSize;
    }

    uint8_t* first = PlaceAfter(reinterpret_cast<uint8_t*>(chunk) + kChunkHeaderSize);
    chunk->m_nFirstBlockOffset = uint16_t(first - reinterpret_cast<uint8_t*>(chunk));
    chunk->m_nReserved = 0;
    chunk->m_pLink = m_pTop;
    chunk->m_pNext = nullptr;
    chunk->m_pPrevious = m_pCurrent;
    if (m_pCurrent != nullptr) {
        m_pCurrent->m_pNext = chunk;
    } else {
        m_pFirst = chunk;
    }
    m_pCurrent = chunk;

    SBlockHeader* header = HeaderOf(first);
    header->m_nBack = chunk->m_nFirstBlockOffset;
    header->m_nForward = 0;
    header->m_nSize = uint16_t(padded);
    if (m_pTop != nullptr) HeaderOf(m_pTop)->m_nForward = kNextChunk;
    m_pTop = first;

    // 3. One more live block.
    ++m_nLiveBlocks;
    return first;
}

void StackArena::Pop() {
    if (m_pTop == nullptr || m_pCurrent == nullptr) return;
    uint8_t* below;
    if (m_pTop == FirstBlockOf(m_pCurrent)) {
        // The chunk empties: it becomes the spare and the previous chunk is current again.
        SStackArenaChunk* emptied = m_pCurrent;
        below = static_cast<uint8_t*>(emptied->m_pLink);
        m_pCurrent = emptied->m_pPrevious;
        if (m_pCurrent != nullptr) {
            m_pCurrent->m_pNext = nullptr;
        } else {
            m_pFirst = nullptr;
        }
        emptied->m_pLink = nullptr;
        emptied->m_pNext = nullptr;
        emptied->m_pPrevious = nullptr;
        FreeChunk(m_pSpare);
        m_pSpare = emptied;
    } else {
        below = m_pTop - HeaderOf(m_pTop)->m_nBack;
    }
    if (below != nullptr) HeaderOf(below)->m_nForward = 0;
    m_pTop = below;
    --m_nLiveBlocks;
}

void StackArena::Reset() {
    while (m_pTop != nullptr) Pop();
    FreeChunk(m_pSpare);
    m_pSpare = nullptr;
    m_pFirst = nullptr;
    m_pCurrent = nullptr;
    m_nLiveBlocks = 0;
}

StackArena::Iterator StackArena::Bottom() const {
    Iterator it;
    if (m_pFirst != nullptr && m_pTop != nullptr) {
        it.m_pChunk = m_pFirst;
        it.m_pBlock = FirstBlockOf(m_pFirst);
    }
    return it;
}

void StackArena::Iterator::Advance() {
    if (m_pBlock == nullptr) return;
    const uint16_t forward = HeaderOf(m_pBlock)->m_nForward;
    if (forward == 0) {
        m_pBlock = nullptr;
        m_pChunk = nullptr;
    } else if (forward == kNextChunk) {
        m_pChunk = m_pChunk->m_pNext;
        m_pBlock = m_pChunk != nullptr ? FirstBlockOf(m_pChunk) : nullptr;
    } else {
        m_pBlock += forward;
    }
}

uint32_t StackArena::GetChunkCount() const {
    uint32_t count = 0;
    for (const SStackArenaChunk* chunk = m_pFirst; chunk != nullptr; chunk = chunk->m_pNext) ++count;
    return count;
}

uint32_t StackArena::GetSpareChunkSize() const { return m_pSpare != nullptr ? m_pSpare->m_nSize : 0; }

uint32_t StackArena::GetCurrentChunkSize() const { return m_pCurrent != nullptr ? m_pCurrent->m_nSize : 0; }
