#pragma once
// A fixed-capacity set of bit indices stored in two levels: 128-bit blocks of bits, and a mask
// with one bit per block that says whether the block holds valid data. Clearing the whole set
// (Resize) clears only the mask; a block's bits are zeroed lazily the first time a bit in it is
// set. Counting, iteration and the set operations visit marked blocks only.
//
// Storage is one 16-byte-aligned block from the default allocator: block count / 64 + 1 mask words,
// then two words per block, then one spare word. It is reallocated only when a larger capacity
// than ever before is requested.
//
// Not thread-safe: a set is used by one thread at a time.
#include <cstddef>
#include <cstdint>

class ZSparseBitSet {
public:
    ZSparseBitSet() = default;
    ZSparseBitSet(const ZSparseBitSet& other) { *this = other; }
    ZSparseBitSet(ZSparseBitSet&& other) noexcept { Swap(other); }
    ~ZSparseBitSet();

    // Resize to the other's capacity, then take its bits.
    ZSparseBitSet& operator=(const ZSparseBitSet& other);
    ZSparseBitSet& operator=(ZSparseBitSet&& other) noexcept {
        Swap(other);
        return *this;
    }

    // Empties the set and sets the capacity to n rounded up to a multiple of 128 (0 keeps the
    // storage).
    void Resize(uint32_t n);
    // Changes the capacity to n (rounded up), keeping the set bits below the new capacity.
    void ResizeKeep(uint32_t n);

    uint32_t Capacity() const { return m_nCapacity; }
    uint32_t GetBlockCount() const { return m_nBlockCount; }
    uint32_t GetAllocatedCapacity() const { return m_nAllocated; }

    // False (with a debug-output message) for a bit at or beyond the capacity; nothing changes.
    bool Set(uint32_t bit);
    bool Clear(uint32_t bit);
    // Whether the bit is in the set (bits beyond the capacity are not).
    bool Test(uint32_t bit) const;

    uint32_t Count() const;
    // The first set bit above after (-1 for the first), or the capacity when there is none.
    uint32_t NextSetBit(int64_t after) const;
    // bit itself when its block is marked, else the first bit of the next marked block, else
    // the capacity.
    uint32_t FirstBlockFrom(uint32_t bit) const;

    // this = this ∪ every given set.
    void UnionMany(const ZSparseBitSet* const* sets, uint32_t n);
    // this = this ∩ other. Blocks beyond the other's capacity count as empty.
    void Intersect(const ZSparseBitSet& other);
    // this = this − other, over the blocks both sets have.
    void Subtract(const ZSparseBitSet& other);
    // True when the sets share a bit; sets of different capacities never do.
    bool Intersects(const ZSparseBitSet& other) const;

    void Swap(ZSparseBitSet& other) noexcept;

    bool IsBlockMarked(uint32_t block) const { return ((m_pMask[block / 64] >> (block % 64)) & 1) != 0; }

    class Iterator {
    public:
        // Stands on the first set bit above start, or on start when it is not below the capacity.
        Iterator(const ZSparseBitSet* set, int64_t start)
            : m_pSet(set),
              m_nBit(start < int64_t(set->m_nCapacity) ? set->NextSetBit(start) : uint32_t(start)) {}
        uint32_t operator*() const { return m_nBit; }
        Iterator& operator++() {
            Next();
            return *this;
        }
        // Moves to the next set bit; an iterator at the capacity stays there.
        void Next() {
            if (m_nBit < m_pSet->m_nCapacity) m_nBit = m_pSet->NextSetBit(m_nBit);
        }
        bool operator==(const Iterator& other) const { return m_nBit == other.m_nBit; }
        bool operator!=(const Iterator& other) const { return m_nBit != other.m_nBit; }

    private:
        const ZSparseBitSet* m_pSet;
        uint32_t m_nBit;
    };
    Iterator begin() const { return Iterator(this, -1); }
    Iterator end() const { return Iterator(this, m_nCapacity); }

private:
    friend void MergeMaskedEntries(ZSparseBitSet& target, const ZSparseBitSet& source);
    friend struct ZSparseBitSetLayout;

    uint32_t MaskWordCount() const { return m_nBlockCount / 64 + 1; }
    void MarkBlock(uint32_t block) { m_pMask[block / 64] |= uint64_t(1) << (block % 64); }
    // Ors (or copies, when the block is not yet marked here) a source block into block k.
    void MergeBlock(uint32_t k, const uint64_t* source) {
        uint64_t* words = m_pBlocks + 2 * size_t(k);
        if (IsBlockMarked(k)) {
            words[0] |= source[0];
            words[1] |= source[1];
        } else {
            words[0] = source[0];
            words[1] = source[1];
            MarkBlock(k);
        }
    }

    uint64_t* m_pMask = nullptr;   // also the start of the storage
    uint64_t* m_pBlocks = nullptr; // two words per block, right after the mask words
    uint32_t m_nCapacity = 0;      // bits, a multiple of 128
    uint32_t m_nBlockCount = 0;
    uint32_t m_nAllocated = 0;     // capacity the storage was allocated for
};

// target = target ∪ source, over the blocks below the smaller block count.
void MergeMaskedEntries(ZSparseBitSet& target, const ZSparseBitSet& source);
