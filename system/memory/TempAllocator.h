#pragma once
// A bump allocator over pages of a temporary page pool. When its current block is full it closes
// the block (letting its close delegate write into the tail kept free at the end of every block)
// and takes enough whole pages for the request from its pool. Used by one thread at a time.
#include <cstddef>
#include <cstdint>

#include "system/memory/ZAllocatorTempManager.h"

class TempAllocator {
public:
    TempAllocator(ZAllocatorTempManager* manager, uint8_t pool, uint32_t tailSize = 0,
                  const TempBlockCloser& closer = TempBlockCloser());
    TempAllocator(const TempAllocator&) = delete;
    TempAllocator& operator=(const TempAllocator&) = delete;

    // size bytes aligned to alignment (a power of two); null when the pool can't supply pages.
    void* Allocate(size_t size, size_t alignment);
    // Lets the close delegate write into the tail, then steps past it; a block that has no room
    // left is closed for good.
    void CloseBlock();
    // Closes the block and hands every page held back to the pool, to be reused once fence kind
    // 7 reaches fenceValue.
    void ReleasePages(uint64_t fenceValue);

    int32_t GetChainHead() const { return m_nChainHead; }
    uint8_t* GetCurrent() const { return m_pCurrent; }
    uint8_t* GetEnd() const { return m_pEnd; }
    uint8_t GetPoolIndex() const { return m_nPool; }
    uint32_t GetTailSize() const { return m_nTailSize; }

private:
    friend class ZTempPagePool;

    int32_t m_nChainHead = ZTempPagePool::kNone;
    uint8_t* m_pCurrent = nullptr;
    uint8_t* m_pEnd = nullptr;
    uint8_t m_nPool = 0;
    TempBlockCloser m_closer;
    uint32_t m_nTailSize = 0;
    ZAllocatorTempManager* m_pManager = nullptr;
};
