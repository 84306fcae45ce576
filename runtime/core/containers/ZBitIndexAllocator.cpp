#include "runtime/core/containers/ZBitIndexAllocator.h"

#include <bit>
#include <cstring>

#include "runtime/core/memory/MemoryManager.h"

namespace {

// Free indices at the start of a word (its high bits) and at its end (its low bits).
inline uint32_t FreeAtStart(uint64_t word) { return uint32_t(std::countl_zero(word)); }
inline uint32_t FreeAtEnd(uint64_t word) { return uint32_t(std::countr_zero(word)); }

} // namespace

ZBitIndexAllocator::~ZBitIndexAllocator() { ReleaseWords(); }

void ZBitIndexAllocator::ReleaseWords() {
    if (m_bOwnsWords) MemFree(m_pWords);
    m_pWords = nullptr;
    m_bOwnsWords = false;
}

void ZBitIndexAllocator::Init(uint32_t n, uint64_t* words) {
    ReleaseWords();
    m_nCount = n;
    m_nWordCount = uint32_t((uint64_t(n) + 63) / 64);
    m_nUsed = 0;
    if (words == nullptr && m_nWordCount != 0) {
        words = static_cast<uint64_t*>(MemAlloc(size_t(m_nWordCount) * 8));
        m_bOwnsWords = true;
    }
    m_pWords = words;
    if (m_nWordCount == 0) return;
    std::memset(m_pWords, 0, size_t(m_nWordCount) * 8);
    const uint32_t tail = n % 64;
    if (tail != 0) m_pWords[m_nWordCount - 1] = ~uint64_t(0) >> tail;
}

void ZBitIndexAllocator::FlipRange(uint32_t start, uint32_t length) {
    uint64_t end = uint64_t(start) + length; // exclusive
    if (end > uint64_t(m_nWordCount) * 64) end = uint64_t(m_nWordCount) * 64;
    if (start >= end) return;
    const uint32_t firstWord = start / 64;
    const uint32_t lastWord = uint32_t((end - 1) / 64);
    const uint64_t headMask = ~uint64_t(0) >> (start % 64);             // indices from start on
    const uint64_t tailMask = ~uint64_t(0) << (63 - uint32_t((end - 1) % 64)); // up to end - 1
    if (firstWord == lastWord) {
        m_pWords[firstWord] ^= headMask & tailMask;
        return;
    }
    m_pWords[firstWord] ^= headMask;
    for (uint32_t w = firstWord + 1; w < lastWord; ++w) m_pWords[w] = ~m_pWords[w];
    m_pWords[lastWord] ^= tailMask;
}

uint64_t ZBitIndexAllocator::RunStarts(uint64_t word, uint32_t n) {
    if (n <= 1) return word;
    if (n >= 64) return word == ~uint64_t(0) ? 1 : 0;
    const uint32_t d = std::bit_floor(n);
    for (uint32_t e = 1; e < d; e <<= 1) word &= word >> e;
    if (d < n) word &= word >> (n - d);
    return word;
}

bool ZBitIndexAllocator::Allocate(uint32_t length, uint32_t* start, uint32_t hint) {
    if (length == 0 || length > m_nCount) return false;
    uint64_t found = ~uint64_t(0);
    if (length < 64) {
        uint32_t carry = 0;
        for (uint32_t w = hint / 64; w < m_nWordCount; ++w) {
            const uint64_t word = m_pWords[w];
            if (carry + FreeAtStart(word) >= length) {
                found = uint64_t(w) * 64 - carry;
                break;
            }
            const uint64_t runs = RunStarts(~word, length);
            if (runs != 0) {
                // The highest marked bit is the lowest index: bits p .. p + length - 1 are
                // indices 64 - p - length .. 63 - p of the word.
                found = uint64_t(w) * 64 + (std::countl_zero(runs) + 1 - length);
                break;
            }
            carry = FreeAtEnd(word);
        }
    } else {
        uint64_t runStart = 0, runLength = 0;
        for (uint32_t w = 0; w < m_nWordCount; ++w) {
            const uint64_t word = m_pWords[w];
            if (word == 0) {
                if (runLength == 0) runStart = uint64_t(w) * 64;
                runLength += 64;
                if (runLength >= length) {
                    found = runStart;
                    break;
                }
                continue;
            }
            if (runLength + FreeAtStart(word) >= length) {
                found = runStart;
                break;
            }
            runLength = FreeAtEnd(word);
            runStart = uint64_t(w) * 64 + 64 - runLength;
        }
    }
    if (found == ~uint64_t(0)) return false;
    m_nUsed += length;
    FlipRange(uint32_t(found), length);
    *start = uint32_t(found);
    return true;
}

bool ZBitIndexAllocator::AllocateFromEnd(uint32_t length, uint32_t* start) {
    if (length == 0 || length > m_nCount || m_nWordCount == 0) return false;
    uint64_t found = ~uint64_t(0);
    if (length < 64) {
        uint32_t carry = 0; // free indices at the start of the word above
        for (uint32_t w = m_nWordCount; w-- > 0;) {
            const uint64_t word = m_pWords[w];
            if (carry + FreeAtEnd(word) >= length) {
                found = (uint64_t(w) + 1) * 64 + carry - length;
                break;
            }
            const uint64_t runs = RunStarts(~word, length);
            if (runs != 0) {
                // The lowest marked bit is the highest start.
                found = uint64_t(w) * 64 + 64 - length - std::countr_zero(runs);
                break;
            }
            carry = FreeAtStart(word);
        }
    } else {
        // The carried run: the free indices from the start of some word upward; runEnd is one
        // past its last index.
        const uint32_t last = m_nWordCount - 1;
        uint64_t runLength = FreeAtStart(m_pWords[last]);
        uint64_t runEnd = uint64_t(last) * 64 + runLength;
        if (runLength >= length) found = runEnd - length;
        for (uint32_t w = last; found == ~uint64_t(0) && w-- > 0;) {
            const uint64_t word = m_pWords[w];
            if (word == 0) {
                if (runLength == 0) runEnd = (uint64_t(w) + 1) * 64;
                runLength += 64;
                if (runLength >= length) found = runEnd - length;
                continue;
            }
            if (runLength + FreeAtEnd(word) >= length) {
                if (runLength == 0) runEnd = (uint64_t(w) + 1) * 64;
                found = runEnd - length;
                break;
            }
            runLength = FreeAtStart(word);
            runEnd = uint64_t(w) * 64 + runLength;
        }
    }
    if (found == ~uint64_t(0)) return false;
    m_nUsed += length;
    FlipRange(uint32_t(found), length);
    *start = uint32_t(found);
    return true;
}

void ZBitIndexAllocator::Free(uint32_t start, uint32_t length) {
    if (length == 0 || uint64_t(start) + length > m_nCount) return;
    FlipRange(start, length);
    m_nUsed = m_nUsed >= length ? m_nUsed - length : 0;
}
