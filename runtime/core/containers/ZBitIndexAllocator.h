#pragma once
// Hands out runs of consecutive indices from a bitmap, first fit from the front or last fit from
// the back. Index k lives in word k / 64 at bit 63 - (k mod 64), most significant bit first; a set
// bit means the index is in use. Not thread-safe: users serialise access.
#include <cstddef>
#include <cstdint>

class ZBitIndexAllocator {
public:
    ZBitIndexAllocator() = default;
    ~ZBitIndexAllocator();
    ZBitIndexAllocator(const ZBitIndexAllocator&) = delete;
    ZBitIndexAllocator& operator=(const ZBitIndexAllocator&) = delete;

    // n indices, all free. Without words, (n + 63) / 64 words are allocated and owned; given
    // words (at least that many) stay the caller's. Indices from n to the end of the last word
    // are marked used so that no run can reach them.
    void Init(uint32_t n, uint64_t* words = nullptr);

    // Inverts the bits of indices [start, start + length): marks a free run used, or frees a used
    // run. Indices beyond the last word are ignored.
    void FlipRange(uint32_t start, uint32_t length);

    // First fit, searching upward from the word that holds hint (for runs below 64; longer runs
    // always search from index 0). True with the run's first index in *start.
    bool Allocate(uint32_t length, uint32_t* start, uint32_t hint = 0);
    // Last fit: the run with the highest start.
    bool AllocateFromEnd(uint32_t length, uint32_t* start);
    // Gives back a run taken by Allocate or AllocateFromEnd.
    void Free(uint32_t start, uint32_t length);

    bool IsUsed(uint32_t index) const {
        return index >= m_nWordCount * 64u || ((m_pWords[index / 64] >> (63 - index % 64)) & 1) != 0;
    }
    uint32_t GetUsedCount() const { return m_nUsed; }
    uint32_t GetIndexCount() const { return m_nCount; }
    uint32_t GetWordCount() const { return m_nWordCount; }
    const uint64_t* GetWords() const { return m_pWords; }

    // Bit p of the result is set when bits p to p + n - 1 of word are all set (1 <= n <= 64).
    static uint64_t RunStarts(uint64_t word, uint32_t n);

private:
    void ReleaseWords();

    uint64_t* m_pWords = nullptr;
    uint32_t m_nUsed = 0;
    uint32_t m_nCount = 0;
    uint32_t m_nWordCount = 0;
    bool m_bOwnsWords = false;
};
static_assert(sizeof(ZBitIndexAllocator) == 24);
