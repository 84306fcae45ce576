#pragma once
// StackArena: the storage of a state machine's stack of states. Blocks are taken and given back
// in stack order (last taken, first given back) from chunks of the default allocator.
//
// A chunk starts with a 32-byte header {link word, next chunk, previous chunk, size, offset of
// its first block}; its blocks follow. Every block starts on an 8-byte boundary and is preceded
// by a 6-byte header {offset back to the block below (for a chunk's first block: back to the
// chunk's start), offset forward to the block above (0 while the block is the top, kNextChunk when
// the block above is the next chunk's first block), the block's padded size}, three uint16; when
// the gap before an aligned block is shorter than 6 bytes the block moves 8 bytes further. The
// link word of a chunk holds the block below its first block (the top of the chunk before it),
// so that giving back a chunk's first block steps back into the previous chunk.
//
// A block that does not fit the current chunk (its end beyond the chunk's size less 16) starts a
// new chunk of max(minimum chunk size, padded size + 8 + 48) bytes. When the first block of a
// chunk is given back the chunk becomes the spare chunk (an older spare is freed) and is reused
// by the next new chunk it is big enough for (its size less 48 above the padded size plus 8), so
// a machine that leaves and re-enters states of similar size allocates nothing.
//
// Not thread-safe.
#include <cstddef>
#include <cstdint>

struct SStackArenaChunk;

class StackArena {
public:
    static constexpr uint32_t kDefaultMinimumChunkSize = 1024;
    static constexpr uint32_t kChunkHeaderSize = 32;
    static constexpr uint32_t kBlockHeaderSize = 6;
    static constexpr uint16_t kNextChunk = 0xFFFF;
    // The largest block: its padded size, and the distance to the block above it, fit 16 bits.
    static constexpr uint32_t kMaxBlockSize = 65520;

    StackArena() = default;
    // Frees every chunk and the spare. The objects in the blocks are not destroyed: their owner
    // gives them back first.
    ~StackArena();
    StackArena(const StackArena&) = delete;
    StackArena& operator=(const StackArena&) = delete;

    // A block of at least size bytes (8-aligned) on top of the stack; null for sizes above
    // kMaxBlockSize or when memory runs out (nothing changes then).
    void* Allocate(size_t size);
    // The form the transition factories call: (size, arena).
    static void* Allocate(size_t size, StackArena* arena) { return arena != nullptr ? arena->Allocate(size) : nullptr; }

    // Gives back the top block (nothing when empty). The caller has destroyed its object.
    void Pop();

    // Gives back every block and frees every chunk and the spare.
    void Reset();

    void SetMinimumChunkSize(uint32_t size) { m_nMinimumChunkSize = size; }
    uint32_t GetMinimumChunkSize() const { return m_nMinimumChunkSize; }

    // Number of blocks on the stack.
    uint32_t GetCount() const { return m_nLiveBlocks; }
    // The top block, or null.
    void* GetTop() const { return m_pTop; }

    // Walks the blocks from the bottom of the stack to the top.
    class Iterator {
    public:
        void* Get() const { return m_pBlock; }
        bool IsValid() const { return m_pBlock != nullptr; }
        void Advance();

    private:
        friend class StackArena;
        SStackArenaChunk* m_pChunk = nullptr;
        uint8_t* m_pBlock = nullptr;
    };
    Iterator Bottom() const;

    // Inspection (tests, diagnostics).
    uint32_t GetChunkCount() const;
    bool HasSpareChunk() const { return m_pSpare != nullptr; }
    uint32_t GetSpareChunkSize() const;
    uint32_t GetCurrentChunkSize() const;
    // The padded size of a block handed out by Allocate.
    static uint32_t GetBlockSize(const void* block);

private:
    struct SBlockHeader {
        uint16_t m_nBack;
        uint16_t m_nForward;
        uint16_t m_nSize;
    };
    static_assert(sizeof(SBlockHeader) == kBlockHeaderSize);

    static SBlockHeader* HeaderOf(const void* block) {
        return reinterpret_cast<SBlockHeader*>(static_cast<uint8_t*>(const_cast<void*>(block)) - kBlockHeaderSize);
    }
    static uint8_t* FirstBlockOf(SStackArenaChunk* chunk);
    static void FreeChunk(SStackArenaChunk* chunk);

    SStackArenaChunk* m_pSpare = nullptr;
    SStackArenaChunk* m_pFirst = nullptr;
    SStackArenaChunk* m_pCurrent = nullptr;
    uint8_t* m_pTop = nullptr;
    uint32_t m_nMinimumChunkSize = kDefaultMinimumChunkSize;
    uint32_t m_nLiveBlocks = 0;

    friend struct StackArenaLayout;
};

// The chunk header.
struct SStackArenaChunk {
    void* m_pLink;              // the block below this chunk's first block (null when none)
    SStackArenaChunk* m_pNext;
    SStackArenaChunk* m_pPrevious;
    uint32_t m_nSize;           // the whole chunk, header included
    uint16_t m_nFirstBlockOffset;
    uint16_t m_nReserved;
};

struct StackArenaLayout {
    static_assert(sizeof(SStackArenaChunk) == StackArena::kChunkHeaderSize);
    static_assert(offsetof(SStackArenaChunk, m_pNext) == 8 && offsetof(SStackArenaChunk, m_pPrevious) == 16 &&
                  offsetof(SStackArenaChunk, m_nSize) == 24 && offsetof(SStackArenaChunk, m_nFirstBlockOffset) == 28);
    static_assert(sizeof(StackArena) == 40);
    static_assert(offsetof(StackArena, m_pSpare) == 0 && offsetof(StackArena, m_pFirst) == 8 &&
                  offsetof(StackArena, m_pCurrent) == 16 && offsetof(StackArena, m_pTop) == 24 &&
                  offsetof(StackArena, m_nMinimumChunkSize) == 32 && offsetof(StackArena, m_nLiveBlocks) == 36);
};
