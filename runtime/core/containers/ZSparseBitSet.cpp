#include "runtime/core/containers/ZSparseBitSet.h"

#include <bit>
#include <cstring>
#include <utility>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

struct ZSparseBitSetLayout {
    static_assert(offsetof(ZSparseBitSet, m_pMask) == 0);
    static_assert(offsetof(ZSparseBitSet, m_pBlocks) == 8);
    static_assert(offsetof(ZSparseBitSet, m_nCapacity) == 16);
    static_assert(offsetof(ZSparseBitSet, m_nBlockCount) == 20);
    static_assert(offsetof(ZSparseBitSet, m_nAllocated) == 24);
    static_assert(sizeof(ZSparseBitSet) == 32);
};

ZSparseBitSet::~ZSparseBitSet() { MemFree(m_pMask); }

ZSparseBitSet& ZSparseBitSet::operator=(const ZSparseBitSet& other) {
    if (this == &other) return *this;
    Resize(other.m_nCapacity);
    MergeMaskedEntries(*this, other);
    return *this;
}

void ZSparseBitSet::Resize(uint32_t n) {
    const uint32_t c = (n + 127) & ~uint32_t(127);
    if (c == 0) {
        m_nCapacity = 0;
        m_nBlockCount = 0;
        return;
    }
    const uint32_t blocks = c / 128;
    const uint32_t maskWords = blocks / 64 + 1;
    if (m_nAllocated < c) {
        m_nAllocated = c;
        MemFree(m_pMask);
        const size_t words = size_t(maskWords) + 2 * size_t(blocks) + 1;
        m_pMask = static_cast<uint64_t*>(MemAllocAligned(words * 8, 16));
    }
    m_nCapacity = c;
    m_nBlockCount = blocks;
    m_pBlocks = m_pMask + maskWords;
    std::memset(m_pMask, 0, size_t(maskWords) * 8);
}

void ZSparseBitSet::ResizeKeep(uint32_t n) {
    if (n == m_nCapacity) return;
    ZSparseBitSet resized;
    resized.Resize(n);
    for (uint32_t bit = NextSetBit(-1); bit < m_nCapacity; bit = NextSetBit(bit)) {
        if (bit >= resized.m_nCapacity) break;
        resized.Set(bit);
    }
    Swap(resized); // the old storage leaves with `resized`
}

bool ZSparseBitSet::Set(uint32_t bit) {
    if (bit >= m_nCapacity) {
        platform::DebugOutputF("ZSparseBitSet::Set: bit %u is outside the capacity %u; ignored\n", bit, m_nCapacity);
        return false;
    }
    const uint32_t block = bit / 128;
    if (!IsBlockMarked(block)) {
        MarkBlock(block);
        m_pBlocks[2 * size_t(block)] = 0;
        m_pBlocks[2 * size_t(block) + 1] = 0;
    }
    m_pBlocks[bit / 64] |= uint64_t(1) << (bit % 64);
    return true;
}

bool ZSparseBitSet::Clear(uint32_t bit) {
    if (bit >= m_nCapacity) {
        platform::DebugOutputF("ZSparseBitSet::Clear: bit %u is outside the capacity %u; ignored\n", bit,
                               m_nCapacity);
        return false;
    }
    if (IsBlockMarked(bit / 128)) m_pBlocks[bit / 64] &= ~(uint64_t(1) << (bit % 64));
    return true;
}

bool ZSparseBitSet::Test(uint32_t bit) const {
    if (bit >= m_nCapacity || !IsBlockMarked(bit / 128)) return false;
    return ((m_pBlocks[bit / 64] >> (bit % 64)) & 1) != 0;
}

uint32_t ZSparseBitSet::Count() const {
    if (m_nBlockCount == 0) return 0;
    uint32_t count = 0;
    for (uint32_t w = 0; w < MaskWordCount(); ++w) {
        for (uint64_t mask = m_pMask[w]; mask != 0; mask &= mask - 1) {
            const size_t block = size_t(w) * 64 + size_t(std::countr_zero(mask));
            count += uint32_t(std::popcount(m_pBlocks[2 * block]) + std::popcount(m_pBlocks[2 * block + 1]));
        }
    }
    return count;
}

uint32_t ZSparseBitSet::FirstBlockFrom(uint32_t bit) const {
    if (bit >= m_nCapacity) return m_nCapacity;
    const uint32_t block = bit / 128;
    uint32_t w = block / 64;
    uint64_t mask = m_pMask[w] & (~uint64_t(0) << (block % 64));
    if ((mask & (uint64_t(1) << (block % 64))) != 0) return bit;
    const uint32_t words = MaskWordCount();
    for (;;) {
        if (mask != 0) return (w * 64 + uint32_t(std::countr_zero(mask))) * 128;
        if (++w >= words) return m_nCapacity;
        mask = m_pMask[w];
    }
}

uint32_t ZSparseBitSet::NextSetBit(int64_t after) const {
    if (after + 1 >= int64_t(m_nCapacity)) return m_nCapacity;
    uint32_t r = FirstBlockFrom(uint32_t(after + 1));
    for (;;) {
        if (r % 128 == 0) r = FirstBlockFrom(r);
        if (r >= m_nCapacity) return m_nCapacity;
        const uint64_t w = m_pBlocks[r / 64] >> (r % 64);
        if (w != 0) return r + uint32_t(std::countr_zero(w));
        r = (r + 64) & ~uint32_t(63);
    }
}

void MergeMaskedEntries(ZSparseBitSet& target, const ZSparseBitSet& source) {
    const uint32_t blocks = target.m_nBlockCount < source.m_nBlockCount ? target.m_nBlockCount : source.m_nBlockCount;
    if (blocks == 0) return;
    for (uint32_t w = 0; w <= (blocks - 1) / 64; ++w) {
        uint64_t mask = source.m_pMask[w];
        if (w == (blocks - 1) / 64 && blocks % 64 != 0) mask &= (uint64_t(1) << (blocks % 64)) - 1;
        for (; mask != 0; mask &= mask - 1) {
            const uint32_t k = w * 64 + uint32_t(std::countr_zero(mask));
            target.MergeBlock(k, source.m_pBlocks + 2 * size_t(k));
        }
    }
}

void ZSparseBitSet::UnionMany(const ZSparseBitSet* const* sets, uint32_t n) {
    bool sameCapacity = true;
    for (uint32_t i = 0; i < n; ++i) sameCapacity = sameCapacity && sets[i]->m_nCapacity == m_nCapacity;
    if (!sameCapacity) {
        for (uint32_t i = 0; i < n; ++i) MergeMaskedEntries(*this, *sets[i]);
        return;
    }
    if (m_nBlockCount == 0) return;
    for (uint32_t w = 0; w < MaskWordCount(); ++w) {
        uint64_t any = 0;
        for (uint32_t i = 0; i < n; ++i) any |= sets[i]->m_pMask[w];
        for (; any != 0; any &= any - 1) {
            const uint32_t k = w * 64 + uint32_t(std::countr_zero(any));
            for (uint32_t i = 0; i < n; ++i) {
                if (sets[i]->IsBlockMarked(k)) MergeBlock(k, sets[i]->m_pBlocks + 2 * size_t(k));
            }
        }
    }
}

void ZSparseBitSet::Intersect(const ZSparseBitSet& other) {
    if (m_nBlockCount == 0) return;
    const uint32_t otherWords = other.m_nBlockCount == 0 ? 0 : other.MaskWordCount();
    for (uint32_t w = 0; w < MaskWordCount(); ++w) {
        uint64_t theirs = w < otherWords ? other.m_pMask[w] : 0;
        // Blocks past the other's block count hold nothing of it.
        if (w * 64 + 64 > other.m_nBlockCount) {
            const uint32_t keep = other.m_nBlockCount > w * 64 ? other.m_nBlockCount - w * 64 : 0;
            theirs &= keep >= 64 ? ~uint64_t(0) : (uint64_t(1) << keep) - 1;
        }
        uint64_t& mine = m_pMask[w];
        for (uint64_t only = mine & ~theirs; only != 0; only &= only - 1) {
            const size_t k = size_t(w) * 64 + size_t(std::countr_zero(only));
            m_pBlocks[2 * k] = 0;
            m_pBlocks[2 * k + 1] = 0;
        }
        mine &= theirs;
        for (uint64_t both = mine; both != 0; both &= both - 1) {
            const uint32_t bitInWord = uint32_t(std::countr_zero(both));
            const size_t k = size_t(w) * 64 + bitInWord;
            const uint64_t a = m_pBlocks[2 * k] &= other.m_pBlocks[2 * k];
            const uint64_t b = m_pBlocks[2 * k + 1] &= other.m_pBlocks[2 * k + 1];
            if ((a | b) == 0) mine &= ~(uint64_t(1) << bitInWord);
        }
    }
}

void ZSparseBitSet::Subtract(const ZSparseBitSet& other) {
    const uint32_t blocks = m_nBlockCount < other.m_nBlockCount ? m_nBlockCount : other.m_nBlockCount;
    if (blocks == 0) return;
    for (uint32_t w = 0; w <= (blocks - 1) / 64; ++w) {
        uint64_t both = m_pMask[w] & other.m_pMask[w];
        if (w == (blocks - 1) / 64 && blocks % 64 != 0) both &= (uint64_t(1) << (blocks % 64)) - 1;
        for (; both != 0; both &= both - 1) {
            const uint32_t bitInWord = uint32_t(std::countr_zero(both));
            const size_t k = size_t(w) * 64 + bitInWord;
            const uint64_t a = m_pBlocks[2 * k] &= ~other.m_pBlocks[2 * k];
            const uint64_t b = m_pBlocks[2 * k + 1] &= ~other.m_pBlocks[2 * k + 1];
            if ((a | b) == 0) m_pMask[w] &= ~(uint64_t(1) << bitInWord);
        }
    }
}

bool ZSparseBitSet::Intersects(const ZSparseBitSet& other) const {
    if (m_nCapacity != other.m_nCapacity || m_nBlockCount == 0) return false;
    for (uint32_t w = 0; w < MaskWordCount(); ++w) {
        for (uint64_t both = m_pMask[w] & other.m_pMask[w]; both != 0; both &= both - 1) {
            const size_t k = size_t(w) * 64 + size_t(std::countr_zero(both));
            if ((m_pBlocks[2 * k] & other.m_pBlocks[2 * k]) != 0) return true;
            if ((m_pBlocks[2 * k + 1] & other.m_pBlocks[2 * k + 1]) != 0) return true;
        }
    }
    return false;
}

void ZSparseBitSet::Swap(ZSparseBitSet& other) noexcept {
    std::swap(m_pMask, other.m_pMask);
    std::swap(m_pBlocks, other.m_pBlocks);
    std::swap(m_nCapacity, other.m_nCapacity);
    std::swap(m_nBlockCount, other.m_nBlockCount);
    std::swap(m_nAllocated, other.m_nAllocated);
}
