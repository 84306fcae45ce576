#pragma once
// A double-ended queue whose elements live in fixed-size blocks. The map of block pointers is a
// ring: pushing at either end never moves an element, blocks are allocated when first needed and
// kept for reuse, and only the small map is ever reallocated (by half its size, when every block
// holds at least one element). The number of elements per block is chosen by the owner before
// the first push.
//
// Element positions count from the start of map slot 0: element i (0 = front) lives at position
// first + i, in block slot position / per block (reduced once by the map size) at offset
// position mod per block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/memory/MemoryManager.h"

template <typename T>
class TDeque {
public:
    // {element address or null, the deque, element index}
    struct Iterator {
        T* m_pElement;
        TDeque* m_pDeque;
        uint32_t m_nIndex;

        T& operator*() const { return *m_pElement; }
        T* operator->() const { return m_pElement; }
        Iterator& operator++() {
            ++m_nIndex;
            m_pElement = m_nIndex < m_pDeque->m_nCount ? m_pDeque->SlotAt(m_nIndex) : nullptr;
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return m_pDeque == other.m_pDeque && m_nIndex == other.m_nIndex;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }
    };

    TDeque() = default;
    explicit TDeque(uint32_t perBlock) : m_nPerBlock(perBlock) {}
    TDeque(const TDeque& other) : m_nPerBlock(other.m_nPerBlock) {
        for (uint32_t i = 0; i < other.m_nCount; ++i) PushBack(other[i]);
    }
    TDeque(TDeque&& other) noexcept { SwapFields(other); }
    TDeque& operator=(const TDeque& other) {
        if (this != &other) {
            Clear();
            if (m_pMap == nullptr) m_nPerBlock = other.m_nPerBlock;
            for (uint32_t i = 0; i < other.m_nCount; ++i) PushBack(other[i]);
        }
        return *this;
    }
    TDeque& operator=(TDeque&& other) noexcept {
        if (this != &other) {
            FreeAll();
            SwapFields(other);
        }
        return *this;
    }
    ~TDeque() { FreeAll(); }

    // Elements per block; may only change while no map exists.
    void SetElementsPerBlock(uint32_t perBlock) {
        if (m_pMap == nullptr) m_nPerBlock = perBlock;
    }
    uint32_t GetElementsPerBlock() const { return m_nPerBlock; }

    uint32_t Size() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    uint32_t GetMapSize() const { return m_nMapSize; }
    uint32_t GetFirst() const { return m_nFirst; }

    T& operator[](uint32_t index) { return *SlotAt(index); }
    const T& operator[](uint32_t index) const { return *const_cast<TDeque*>(this)->SlotAt(index); }
    // The front element, or null when empty.
    T* Front() { return m_nCount != 0 ? SlotAt(0) : nullptr; }
    T* Back() { return m_nCount != 0 ? SlotAt(m_nCount - 1) : nullptr; }

    Iterator begin() { return IteratorAt(0); }
    Iterator end() { return Iterator{nullptr, this, m_nCount}; }

    // The address of the new last slot, value-initialised; the count includes it on return.
    T* PushBack() { return new (PushBackSlot()) T(); }
    T* PushBack(const T& value) { return new (PushBackSlot()) T(value); }
    T* PushBack(T&& value) { return new (PushBackSlot()) T(std::move(value)); }
    template <typename... Args>
    T* EmplaceBack(Args&&... args) {
        return new (PushBackSlot()) T(std::forward<Args>(args)...);
    }

    T* PushFront() { return new (PushFrontSlot()) T(); }
    T* PushFront(const T& value) { return new (PushFrontSlot()) T(value); }
    T* PushFront(T&& value) { return new (PushFrontSlot()) T(std::move(value)); }
    template <typename... Args>
    T* EmplaceFront(Args&&... args) {
        return new (PushFrontSlot()) T(std::forward<Args>(args)...);
    }

    // Destroy the end element, then drop the count. The deque must not be empty. Blocks stay.
    void PopBack() {
        if constexpr (!std::is_trivially_destructible_v<T>) SlotAt(m_nCount - 1)->~T();
        DropBack();
    }
    void PopFront() {
        if constexpr (!std::is_trivially_destructible_v<T>) SlotAt(0)->~T();
        DropFront();
    }

    // Inserts value before position k (k <= count), shifting the shorter half.
    Iterator Insert(uint32_t k, const T& value) {
        T local(value); // value may live in this deque
        const uint32_t count = m_nCount;
        if (k == 0) {
            PushFront(std::move(local));
        } else if (k >= count) {
            k = count;
            PushBack(std::move(local));
        } else if (k < count / 2) {
            PushFront(std::move(*SlotAt(0)));
            for (uint32_t i = 1; i < k; ++i) *SlotAt(i) = std::move(*SlotAt(i + 1));
            *SlotAt(k) = std::move(local);
        } else {
            PushBack(std::move(*SlotAt(count - 1)));
            for (uint32_t i = count - 1; i > k; --i) *SlotAt(i) = std::move(*SlotAt(i - 1));
            *SlotAt(k) = std::move(local);
        }
        return IteratorAt(k);
    }
    Iterator Insert(const Iterator& at, const T& value) { return Insert(at.m_nIndex, value); }

    // Removes the element at k (k < count), shifting the shorter half; the result stands on k.
    Iterator Erase(uint32_t k) {
        if (k >= m_nCount) return end();
        if (k < m_nCount / 2) {
            for (uint32_t i = k; i > 0; --i) *SlotAt(i) = std::move(*SlotAt(i - 1));
            PopFront();
        } else {
            for (uint32_t i = k; i + 1 < m_nCount; ++i) *SlotAt(i) = std::move(*SlotAt(i + 1));
            PopBack();
        }
        return IteratorAt(k);
    }
    Iterator Erase(const Iterator& at) { return Erase(at.m_nIndex); }

    // Destroys every element; blocks and map stay for reuse.
    void Clear() {
        while (m_nCount != 0) PopBack();
    }

    // Enlarges the map by half its size (8 slots the first time) and rotates the used block
    // pointers so that the first element's block becomes slot 0.
    void GrowMap() {
        const uint32_t grow = m_nMapSize == 0 ? 8 : m_nMapSize / 2;
        const uint32_t newSize = m_nMapSize + grow;
        T** map = static_cast<T**>(MemAlloc(sizeof(T*) * newSize));
        uint32_t copied = 0;
        if (m_pMap != nullptr) {
            const uint32_t firstBlock = m_nFirst / m_nPerBlock;
            uint32_t lastBlock = (m_nFirst + m_nCount - 1) / m_nPerBlock;
            if (lastBlock >= m_nMapSize) lastBlock -= m_nMapSize;
            if (lastBlock < firstBlock) {
                const uint32_t head = m_nMapSize - firstBlock;
                std::memcpy(map, m_pMap + firstBlock, sizeof(T*) * head);
                std::memcpy(map + head, m_pMap, sizeof(T*) * (lastBlock + 1));
                copied = head + lastBlock + 1;
            } else {
                std::memcpy(map, m_pMap, sizeof(T*) * m_nMapSize);
                copied = m_nMapSize;
            }
        }
        std::memset(map + copied, 0, sizeof(T*) * (newSize - copied));
        m_nMapSize = newSize;
        if (m_nPerBlock != 0) m_nFirst %= m_nPerBlock;
        MemFree(m_pMap);
        m_pMap = map;
    }

private:
    uint32_t BlockSlot(uint32_t position) const {
        uint32_t s = position / m_nPerBlock;
        if (s >= m_nMapSize) s -= m_nMapSize;
        return s;
    }

    T* SlotAt(uint32_t index) {
        const uint32_t p = m_nFirst + index;
        return m_pMap[BlockSlot(p)] + p % m_nPerBlock;
    }

    Iterator IteratorAt(uint32_t index) {
        return Iterator{index < m_nCount ? SlotAt(index) : nullptr, this, index};
    }

    static T* AllocateBlock(uint32_t perBlock) {
        const size_t bytes = sizeof(T) * perBlock;
        return static_cast<T*>(alignof(T) <= 8 ? MemAlloc(bytes) : MemAllocAligned(bytes, alignof(T)));
    }

    // The raw slot of a new last element; the count includes it on return.
    void* PushBackSlot() {
        if (m_nPerBlock == 0) m_nPerBlock = DefaultPerBlock();
        uint32_t p = m_nFirst + m_nCount;
        uint32_t s = p / m_nPerBlock;
        uint32_t offset = p - s * m_nPerBlock;
        if (offset == 0 && m_nPerBlock * m_nMapSize - m_nCount < m_nPerBlock) {
            GrowMap(); // moves first; the new position starts a block again
            p = m_nFirst + m_nCount;
            s = p / m_nPerBlock;
        }
        if (s >= m_nMapSize) s -= m_nMapSize;
        if (m_pMap[s] == nullptr) m_pMap[s] = AllocateBlock(m_nPerBlock);
        T* slot = m_pMap[s] + offset;
        ++m_nCount;
        return slot;
    }

    void* PushFrontSlot() {
        if (m_nPerBlock == 0) m_nPerBlock = DefaultPerBlock();
        if (m_nFirst % m_nPerBlock == 0 && m_nPerBlock * m_nMapSize - m_nCount < m_nPerBlock) GrowMap();
        if (m_nFirst == 0) m_nFirst = m_nPerBlock * m_nMapSize;
        --m_nFirst;
        const uint32_t s = m_nFirst / m_nPerBlock;
        if (m_pMap[s] == nullptr) m_pMap[s] = AllocateBlock(m_nPerBlock);
        ++m_nCount;
        return m_pMap[s] + m_nFirst % m_nPerBlock;
    }

    void DropBack() {
        if (--m_nCount == 0) m_nFirst = 0;
    }
    void DropFront() {
        if (--m_nCount == 0) {
            m_nFirst = 0;
        } else if (++m_nFirst == m_nPerBlock * m_nMapSize) {
            m_nFirst = 0;
        }
    }

    // Owners are expected to choose; this only keeps a forgotten choice from dividing by zero.
    static uint32_t DefaultPerBlock() {
        const uint32_t n = uint32_t(512 / sizeof(T));
        return n < 4 ? 4 : n;
    }

    void FreeAll() {
        Clear();
        if (m_pMap != nullptr) {
            for (uint32_t i = 0; i < m_nMapSize; ++i) {
                if (m_pMap[i] != nullptr) MemFree(m_pMap[i]);
            }
            MemFree(m_pMap);
        }
        m_nFirst = m_nCount = m_nMapSize = 0;
        m_pMap = nullptr;
    }

    void SwapFields(TDeque& other) {
        std::swap(m_nFirst, other.m_nFirst);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_nMapSize, other.m_nMapSize);
        std::swap(m_nPerBlock, other.m_nPerBlock);
        std::swap(m_pMap, other.m_pMap);
    }

    uint32_t m_nFirst = 0;
    uint32_t m_nCount = 0;
    uint32_t m_nMapSize = 0;
    uint32_t m_nPerBlock = 0;
    T** m_pMap = nullptr;

    template <typename>
    friend struct TDequeLayoutCheck;
};

template <typename T>
struct TDequeLayoutCheck {
    static_assert(offsetof(TDeque<T>, m_nFirst) == 0);
    static_assert(offsetof(TDeque<T>, m_nCount) == 4);
    static_assert(offsetof(TDeque<T>, m_nMapSize) == 8);
    static_assert(offsetof(TDeque<T>, m_nPerBlock) == 12);
    static_assert(offsetof(TDeque<T>, m_pMap) == 16);
    static constexpr bool kChecked = true;
};
static_assert(sizeof(TDeque<int>) == 24 && TDequeLayoutCheck<int>::kChecked);
