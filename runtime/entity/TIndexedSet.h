#pragma once
// TIndexedSet<T, THash, TEqual>: a set of unique values kept in insertion order in a TArray, with
// a hash index from value to position so that inserts, lookups and removals need no linear
// search.
//
// The index is built on the first insert (bucket count = the array's capacity, at least 4) and
// grown to max(4, 3/2 of the old count) whenever an insert would put more values in it than it
// has buckets. Chains are linked through a per-position next word; each position also keeps its
// value's hash, so a chain walk compares hashes before values and a rebuild hashes nothing
// again. The index is freed when the set becomes empty.
//
// Removal moves the last value into the freed position (the calling order of what follows the
// removed value therefore changes): this is what the frame update registries and the activation
// manager rely on when they walk a set by position while it changes.
//
// Not thread-safe.
#include <cstdint>
#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/HashFnv1a.h"

// The hash of a pointer key: FNV-1a over its eight bytes, least significant first.
inline uint32_t HashPointer64(const void* pointer) {
    const uint64_t value = reinterpret_cast<uint64_t>(pointer);
    uint32_t hash = kFnv1aOffsetBasis;
    for (int shift = 0; shift < 64; shift += 8) hash = HashByteFnv1a(hash, char(uint8_t(value >> shift)));
    return hash;
}

struct SPointerHash {
    uint32_t operator()(const void* pointer) const { return HashPointer64(pointer); }
};

template <typename T>
struct TIndexedSetEqual {
    bool operator()(const T& a, const T& b) const { return a == b; }
};

template <typename T, typename THash = SPointerHash, typename TEqual = TIndexedSetEqual<T>>
class TIndexedSet {
public:
    static constexpr int32_t kNone = -1;

    TIndexedSet() = default;
    ~TIndexedSet() { FreeIndex(); }
    TIndexedSet(const TIndexedSet&) = delete;
    TIndexedSet& operator=(const TIndexedSet&) = delete;

    uint32_t Size() const { return m_aValues.Size(); }
    bool IsEmpty() const { return m_aValues.IsEmpty(); }
    const T& operator[](uint32_t position) const { return m_aValues[position]; }
    const T* Data() const { return m_aValues.Data(); }
    const T* begin() const { return m_aValues.Begin(); }
    const T* end() const { return m_aValues.End(); }
    // Whether a hash index exists (it does while the set holds values).
    bool HasIndex() const { return m_pHeads != nullptr; }
    uint32_t GetBucketCount() const { return m_nBucketCount; }

    // Appends the value unless an equal one is present; true when it was added.
    bool Insert(const T& value) {
        const uint32_t hash = THash()(value);
        if (Find(value, hash) != kNone) return false;
        const uint32_t position = m_aValues.Size();
        if (m_pHeads == nullptr || position + 1 > m_nBucketCount) {
            uint32_t buckets = m_pHeads == nullptr ? m_aValues.Capacity() : m_nBucketCount * 3 / 2;
            if (buckets < 4) buckets = 4;
            if (buckets < position + 1) buckets = position + 1;
            Rebuild(buckets);
        }
        m_aValues.PushBack(value);
        m_pHashes[position] = hash;
        Link(position, hash);
        return true;
    }

    // The position of the value, or kNone.
    int32_t IndexOf(const T& value) const { return m_pHeads == nullptr ? kNone : Find(value, THash()(value)); }
    bool Contains(const T& value) const { return IndexOf(value) != kNone; }

    // Removes the value when present (the last value takes its position); true when it was there.
    bool Remove(const T& value) {
        const int32_t position = IndexOf(value);
        if (position == kNone) return false;
        RemoveAt(uint32_t(position));
        return true;
    }

    // Removes the value at position (< Size()): the last value moves into it.
    void RemoveAt(uint32_t position) {
        const uint32_t last = m_aValues.Size() - 1;
        Unlink(position);
        if (position != last) {
            Unlink(last);
            m_aValues[position] = static_cast<T&&>(m_aValues[last]);
            m_pHashes[position] = m_pHashes[last];
            Link(position, m_pHashes[position]);
        }
        m_aValues.PopBack();
        if (m_aValues.IsEmpty()) FreeIndex();
    }

    // Removes every value and frees the index and the array's storage.
    void Clear() {
        m_aValues.Clear();
        FreeIndex();
    }

private:
    int32_t Find(const T& value, uint32_t hash) const {
        if (m_pHeads == nullptr) return kNone;
        for (int32_t i = m_pHeads[hash % m_nBucketCount]; i != kNone; i = m_pNext[i]) {
            if (m_pHashes[i] == hash && TEqual()(m_aValues[uint32_t(i)], value)) return i;
        }
        return kNone;
    }

    void Link(uint32_t position, uint32_t hash) {
        int32_t& head = m_pHeads[hash % m_nBucketCount];
        m_pNext[position] = head;
        head = int32_t(position);
    }

    void Unlink(uint32_t position) {
        int32_t* link = &m_pHeads[m_pHashes[position] % m_nBucketCount];
        while (*link != int32_t(position)) link = &m_pNext[*link];
        *link = m_pNext[position];
    }

    // One block: heads, next links and hashes, bucket count words each.
    void Rebuild(uint32_t buckets) {
        auto* block = static_cast<int32_t*>(MemAlloc(size_t(buckets) * 3 * sizeof(int32_t)));
        int32_t* heads = block;
        int32_t* next = block + buckets;
        auto* hashes = reinterpret_cast<uint32_t*>(block + 2 * buckets);
        memset(heads, 0xFF, size_t(buckets) * sizeof(int32_t));
        const uint32_t n = m_aValues.Size();
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t hash = m_pHeads != nullptr ? m_pHashes[i] : THash()(m_aValues[i]);
            hashes[i] = hash;
            int32_t& head = heads[hash % buckets];
            next[i] = head;
            head = int32_t(i);
        }
        FreeIndex();
        m_pHeads = heads;
        m_pNext = next;
        m_pHashes = hashes;
        m_nBucketCount = buckets;
    }

    void FreeIndex() {
        MemFree(m_pHeads);
        m_pHeads = nullptr;
        m_pNext = nullptr;
        m_pHashes = nullptr;
        m_nBucketCount = 0;
    }

    TArray<T> m_aValues;
    int32_t* m_pHeads = nullptr;
    int32_t* m_pNext = nullptr;
    uint32_t* m_pHashes = nullptr;
    uint32_t m_nBucketCount = 0;
};
