#pragma once
// THashMap<K, V>: the engine's unordered map.
//
// Fields: count, free-list head, bucket count (which is also the capacity of the entry array),
// bucket heads, entries. Entries and bucket heads share one block from the default allocator:
// bucket count entries first, then bucket count 32-bit heads. An entry is (next index, key,
// value); chains and the free list are linked by 32-bit indices ending at -1. New entries go to
// the front of their chain and take the free-list head, else index count. An insert that would
// exceed one entry per bucket first rehashes to max(4, 3n/2) buckets (0, 4, 6, 9, 13, 19, 28,
// ...), which also compacts the entries. The bucket of a key is its 32-bit hash modulo the
// bucket count. Entries whose alignment leaves four spare bytes after the next index (string
// keys, pair keys) keep the key's hash there, so chain walks compare hashes before keys.
//
// Custom hashes and equalities (the type registry's case-insensitive name table, for example)
// are passed as the THash and TEqual template arguments: stateless functors.
//
// Hashes (THashMapHash): FNV-1a over bytes taken as signed values for strings and 32-bit keys;
// low * 0x13285CD7 + high * 0x9E3779B9 for 64-bit keys and pointers; pairs of 64-bit members
// continue the byte hash over each member's 32-bit hash. Other key types supply a Hash()
// member or their own hash functor.
//
// Not thread-safe.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/ContainerTraits.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/HashFnv1a.h"
#include "runtime/core/string/ZString.h"

// ---- hashes (HashBytesFnv1a: runtime/core/string/HashFnv1a.h) -----------------------------

// The byte hash over the four bytes of value, least significant first (written out: the
// four steps are one dependency chain, and a loop around them only adds to it).
inline uint32_t HashUInt32Fnv1a(uint32_t value, uint32_t hash = kFnv1aOffsetBasis) {
    hash = (hash ^ uint32_t(int32_t(int8_t(uint8_t(value))))) * kFnv1aPrime;
    hash = (hash ^ uint32_t(int32_t(int8_t(uint8_t(value >> 8))))) * kFnv1aPrime;
    hash = (hash ^ uint32_t(int32_t(int8_t(uint8_t(value >> 16))))) * kFnv1aPrime;
    hash = (hash ^ uint32_t(int32_t(int8_t(uint8_t(value >> 24))))) * kFnv1aPrime;
    return hash;
}

// The 64-bit key hash: low 32 bits times 0x13285CD7 plus high 32 bits times 0x9E3779B9.
inline uint32_t HashUInt64(uint64_t key) {
    return uint32_t(key) * 0x13285CD7u + uint32_t(key >> 32) * 0x9E3779B9u;
}

template <typename T>
concept CHasHashMember = requires(const T& value) {
    { value.Hash() } -> std::convertible_to<uint32_t>;
};

template <typename K>
struct THashMapHash {
    uint32_t operator()(const K& key) const {
        if constexpr (std::is_same_v<K, ZString>) {
            // The same value as ZString::Hash, in line.
            return HashBytesFnv1a(key.CStr(), key.Length());
        } else if constexpr (CHasHashMember<K>) {
            return uint32_t(key.Hash());
        } else if constexpr ((std::is_integral_v<K> || std::is_enum_v<K>) && sizeof(K) == 8) {
            return HashUInt64(uint64_t(key));
        } else if constexpr (std::is_pointer_v<K>) {
            return HashUInt64(reinterpret_cast<uint64_t>(key));
        } else if constexpr ((std::is_integral_v<K> || std::is_enum_v<K>) && sizeof(K) == 4) {
            return HashUInt32Fnv1a(uint32_t(key));
        } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
            return HashBytesFnv1a(&key, sizeof key);
        } else {
            static_assert(sizeof(K) == 0, "give the key type a Hash() member or pass a hash functor");
            return 0;
        }
    }
};

// Pairs of two 32-bit values hash their eight bytes (the first value's least significant byte
// first); other pairs continue the byte hash over the four bytes of each member's hash.
template <typename A, typename B>
struct THashMapHash<TPair<A, B>> {
    uint32_t operator()(const TPair<A, B>& key) const {
        using PlainA = std::remove_cv_t<A>;
        using PlainB = std::remove_cv_t<B>;
        if constexpr (sizeof(PlainA) == 4 && sizeof(PlainB) == 4 &&
                      (std::is_integral_v<PlainA> || std::is_enum_v<PlainA>) &&
                      (std::is_integral_v<PlainB> || std::is_enum_v<PlainB>)) {
            return HashUInt32Fnv1a(uint32_t(key.m_value), HashUInt32Fnv1a(uint32_t(key.m_key)));
        } else {
            return HashUInt32Fnv1a(THashMapHash<PlainB>()(key.m_value),
                                   HashUInt32Fnv1a(THashMapHash<PlainA>()(key.m_key)));
        }
    }
};

template <typename K>
struct THashMapEqual {
    bool operator()(const K& a, const K& b) const { return a == b; }
};

// Strings are equal when they share the characters or have the same length and bytes.
template <>
struct THashMapEqual<ZString> {
    bool operator()(const ZString& a, const ZString& b) const {
        if (a.CStr() == b.CStr()) return true;
        const uint32_t length = a.Length();
        return length == b.Length() && memcmp(a.CStr(), b.CStr(), length) == 0;
    }
};

// ---- the map ------------------------------------------------------------------------------

template <typename K, typename V, typename THash = THashMapHash<K>, typename TEqual = THashMapEqual<K>>
class THashMap {
public:
    using PairType = TPair<const K, V>;
    static constexpr uint32_t kEnd = 0xFFFFFFFFu; // ends a chain or the free list; empty bucket

    // An entry is (next index, key, value); the pair follows the next index at the pair's
    // alignment. When that alignment leaves four unused bytes after the next index and the key
    // is not a plain scalar, the entry keeps its key's hash there: chain walks then compare
    // hashes before keys (a string key's characters are only read on a probable match) and a
    // rehash does not hash the keys again.
    struct SEntryPlain {
        uint32_t m_nNext;
        PairType m_Pair;
    };
    struct SEntryWithHash {
        uint32_t m_nNext;
        uint32_t m_nHash;
        PairType m_Pair;
    };
    static constexpr bool kCachesHash = alignof(PairType) >= 8 && !std::is_scalar_v<K>;
    using SEntry = std::conditional_t<kCachesHash, SEntryWithHash, SEntryPlain>;
    static constexpr size_t kPairOffset = alignof(PairType) > 4 ? alignof(PairType) : 4;
    static_assert(sizeof(SEntry) == sizeof(SEntryPlain), "the hash only fills what would be padding");

    // {pair (null for the end), map, bucket index}. A lookup that misses returns bucket -1;
    // the end reached by iteration has bucket = bucket count.
    template <bool Const>
    class TIterator {
    public:
        using Pair = std::conditional_t<Const, const PairType, PairType>;
        using Map = std::conditional_t<Const, const THashMap, THashMap>;

        TIterator() = default;
        TIterator(Pair* pair, Map* map, uint32_t bucket) : m_pPair(pair), m_pMap(map), m_nBucket(bucket) {}
        template <bool C = Const, typename = std::enable_if_t<C>>
        TIterator(const TIterator<false>& other) : m_pPair(other.Get()), m_pMap(other.GetMap()), m_nBucket(other.Bucket()) {}

        Pair& operator*() const { return *m_pPair; }
        Pair* operator->() const { return m_pPair; }
        Pair* Get() const { return m_pPair; }
        Map* GetMap() const { return m_pMap; }
        uint32_t Bucket() const { return m_nBucket; }

        TIterator& operator++() {
            const auto& map = *m_pMap;
            const uint32_t next = EntryOfPair(m_pPair)->m_nNext;
            if (next != kEnd) {
                m_pPair = &map.m_pEntries[next].m_Pair;
                return *this;
            }
            *this = TIterator(map.FirstFrom(m_nBucket + 1));
            return *this;
        }
        bool operator==(const TIterator& other) const { return m_pPair == other.m_pPair; }
        bool operator!=(const TIterator& other) const { return m_pPair != other.m_pPair; }

    private:
        Pair* m_pPair = nullptr;
        Map* m_pMap = nullptr;
        uint32_t m_nBucket = 0;
    };
    using iterator = TIterator<false>;
    using const_iterator = TIterator<true>;

    // ---- construction, copy, move, destruction -------------------------------------------

    THashMap() noexcept = default;

    // The copy has the same bucket count; its entries are dense.
    THashMap(const THashMap& other) { CopyFrom(other); }

    THashMap(THashMap&& other) noexcept { TakeFrom(other); }

    ~THashMap() {
        static_assert(offsetof(THashMap, m_nCount) == 0 && offsetof(THashMap, m_nFreeHead) == 4 &&
                          offsetof(THashMap, m_nBucketCount) == 8 && offsetof(THashMap, m_pBuckets) == 16 &&
                          offsetof(THashMap, m_pEntries) == 24 && sizeof(THashMap) == 32,
                      "count, free head, bucket count, bucket heads, entries");
        FreeAll();
    }

    THashMap& operator=(const THashMap& other) {
        if (this == &other) return *this;
        FreeAll();
        CopyFrom(other);
        return *this;
    }

    THashMap& operator=(THashMap&& other) noexcept {
        if (this == &other) return *this;
        FreeAll();
        TakeFrom(other);
        return *this;
    }

    // ---- state ---------------------------------------------------------------------------

    uint32_t Count() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    uint32_t BucketCount() const { return m_nBucketCount; }
    int32_t FreeHead() const { return m_nFreeHead; }
    // The entry array and the bucket heads (for tests and diagnostics).
    const SEntry* Entries() const { return m_pEntries; }
    const uint32_t* BucketHeads() const { return m_pBuckets; }

    // The bucket of a key under the current bucket count (which must not be 0).
    uint32_t BucketOf(const K& key) const { return THash()(key) % m_nBucketCount; }

    // ---- iteration -----------------------------------------------------------------------

    iterator Begin() { return FirstFrom(0); }
    const_iterator Begin() const { return const_cast<THashMap*>(this)->Begin(); }
    iterator End() { return iterator(nullptr, this, m_nBucketCount); }
    const_iterator End() const { return const_cast<THashMap*>(this)->End(); }
    iterator begin() { return Begin(); }
    iterator end() { return End(); }
    const_iterator begin() const { return Begin(); }
    const_iterator end() const { return End(); }

    // ---- lookup --------------------------------------------------------------------------

    iterator Find(const K& key) {
        if (m_nBucketCount == 0) return iterator(nullptr, this, kEnd);
        const uint32_t hash = THash()(key);
        const uint32_t bucket = hash % m_nBucketCount;
        const uint32_t index = FindInChain(bucket, key, hash);
        if (index == kEnd) return iterator(nullptr, this, kEnd);
        return iterator(&m_pEntries[index].m_Pair, this, bucket);
    }
    const_iterator Find(const K& key) const { return const_cast<THashMap*>(this)->Find(key); }

    // The key's value, or null.
    V* FindValue(const K& key) {
        if (m_nBucketCount == 0) return nullptr;
        const uint32_t hash = THash()(key);
        const uint32_t index = FindInChain(hash % m_nBucketCount, key, hash);
        return index == kEnd ? nullptr : &m_pEntries[index].m_Pair.m_value;
    }
    const V* FindValue(const K& key) const { return const_cast<THashMap*>(this)->FindValue(key); }

    // The address of the key's value, or the given default address when the key is absent.
    V* FindOrDefault(const K& key, V* fallback) {
        V* value = FindValue(key);
        return value != nullptr ? value : fallback;
    }
    const V* FindOrDefault(const K& key, const V* fallback) const {
        const V* value = FindValue(key);
        return value != nullptr ? value : fallback;
    }

    bool Contains(const K& key) const { return FindValue(key) != nullptr; }

    // ---- changes -------------------------------------------------------------------------

    // Assigns the value when the key exists, else adds an entry.
    iterator Insert(const K& key, const V& value) { return InsertImpl<true>(key, value); }
    iterator Insert(const K& key, V&& value) { return InsertImpl<true>(key, std::move(value)); }

    // As Insert, but an existing entry is returned unchanged.
    iterator InsertIfAbsent(const K& key, const V& value) { return InsertImpl<false>(key, value); }
    iterator InsertIfAbsent(const K& key, V&& value) { return InsertImpl<false>(key, std::move(value)); }

    // The value of the key, adding an entry with a value-initialised value when it is absent.
    V& operator[](const K& key) {
        const uint32_t hash = THash()(key);
        if (m_nBucketCount != 0) {
            const uint32_t index = FindInChain(hash % m_nBucketCount, key, hash);
            if (index != kEnd) return m_pEntries[index].m_Pair.m_value;
        }
        return AddEntry(key, hash, V())->m_value;
    }

    // Removes the entry at position and returns the position of the following entry.
    iterator Erase(iterator position) {
        SEntry* entry = EntryOfPair(position.Get());
        const uint32_t index = uint32_t(entry - m_pEntries);
        const uint32_t bucket = HashOf(*entry) % m_nBucketCount;

        iterator next = entry->m_nNext != kEnd ? iterator(&m_pEntries[entry->m_nNext].m_Pair, this, bucket)
                                               : FirstFrom(bucket + 1);

        if (m_pBuckets[bucket] == index) {
            m_pBuckets[bucket] = entry->m_nNext;
        } else {
            uint32_t at = m_pBuckets[bucket];
            while (m_pEntries[at].m_nNext != index) at = m_pEntries[at].m_nNext;
            m_pEntries[at].m_nNext = entry->m_nNext;
        }
        entry->m_Pair.~PairType();
        entry->m_nNext = uint32_t(m_nFreeHead);
        m_nFreeHead = int32_t(index);
        --m_nCount;
        return next;
    }

    // Removes the key's entry; true when it was there.
    bool Erase(const K& key) {
        iterator found = Find(key);
        if (found.Get() == nullptr) return false;
        Erase(found);
        return true;
    }

    // Destroys every entry (chain by chain) and empties every bucket; the block is kept.
    void Clear() {
        for (uint32_t bucket = 0; bucket < m_nBucketCount; ++bucket) {
            for (uint32_t index = m_pBuckets[bucket]; index != kEnd;) {
                SEntry& entry = m_pEntries[index];
                index = entry.m_nNext;
                entry.m_Pair.~PairType();
            }
            m_pBuckets[bucket] = kEnd;
        }
        m_nCount = 0;
        m_nFreeHead = -1;
    }

    // Sets up an empty table of exactly n buckets (no minimum), for tables of a fixed size.
    // Any previous contents are destroyed and freed.
    void InitBuckets(uint32_t n) {
        FreeAll();
        SetBucketCount(n);
        if (n == 0) return;
        AllocateBlock(n, m_pEntries, m_pBuckets);
        memset(m_pBuckets, 0xFF, size_t(n) * sizeof(uint32_t));
    }

    // Rebuilds for n buckets (at least 4, and never fewer than the live entries), compacting the
    // entries in bucket order. Rehash(0) on an empty map frees the block.
    void Rehash(uint32_t n) {
        if (n == 0 && m_nCount == 0) {
            FreeAll();
            return;
        }
        if (n < 4) n = 4;
        if (n < m_nCount) n = m_nCount;
        if (n == m_nBucketCount) return;
        SEntry* entries;
        uint32_t* buckets;
        AllocateBlock(n, entries, buckets);
        memset(buckets, 0xFF, size_t(n) * sizeof(uint32_t));
        MoveEntriesInto(entries, buckets, n);
        ReplaceBlock(entries, buckets, n);
    }

    // Takes the free-list head (or index count), constructs key and value in it and sets its
    // next to -1; the caller links it and raises the count. There must be a free slot.
    uint32_t AllocateEntry(const K& key, const V& value) { return AllocateEntryImpl(key, THash()(key), value); }
    uint32_t AllocateEntry(const K& key, V&& value) {
        return AllocateEntryImpl(key, THash()(key), std::move(value));
    }

private:
    template <typename VV>
    uint32_t AllocateEntryImpl(const K& key, uint32_t hash, VV&& value) {
        uint32_t index;
        if (m_nFreeHead >= 0) {
            index = uint32_t(m_nFreeHead);
            m_nFreeHead = int32_t(m_pEntries[index].m_nNext);
        } else {
            index = m_nCount;
        }
        SEntry& entry = m_pEntries[index];
        new (&entry.m_Pair) PairType{key, std::forward<VV>(value)};
        entry.m_nNext = kEnd;
        SetHash(entry, hash);
        return index;
    }

    // The entry of the key (its value assigned when kAssign is set), else a new entry.
    template <bool kAssign, typename VV>
    iterator InsertImpl(const K& key, VV&& value) {
        const uint32_t hash = THash()(key);
        if (m_nBucketCount != 0) {
            const uint32_t bucket = hash % m_nBucketCount;
            const uint32_t index = FindInChain(bucket, key, hash);
            if (index != kEnd) {
                PairType& pair = m_pEntries[index].m_Pair;
                if constexpr (kAssign) pair.m_value = std::forward<VV>(value);
                return iterator(&pair, this, bucket);
            }
        }
        return AddEntry(key, hash, std::forward<VV>(value));
    }

    uint32_t m_nCount = 0;
    int32_t m_nFreeHead = -1;
    uint32_t m_nBucketCount = 0;
    uint32_t* m_pBuckets = nullptr;
    SEntry* m_pEntries = nullptr;

    void SetBucketCount(uint32_t n) { m_nBucketCount = n; }

    static SEntry* EntryOfPair(const PairType* pair) {
        return reinterpret_cast<SEntry*>(reinterpret_cast<char*>(const_cast<PairType*>(pair)) - kPairOffset);
    }

    static void SetHash([[maybe_unused]] SEntry& entry, [[maybe_unused]] uint32_t hash) {
        if constexpr (kCachesHash) entry.m_nHash = hash;
    }
    static uint32_t HashOf(const SEntry& entry) {
        if constexpr (kCachesHash) {
            return entry.m_nHash;
        } else {
            return THash()(entry.m_Pair.m_key);
        }
    }

    uint32_t FindInChain(uint32_t bucket, const K& key, [[maybe_unused]] uint32_t hash) const {
        const TEqual equal;
        uint32_t index = m_pBuckets[bucket];
        while (index != kEnd) {
            const SEntry& entry = m_pEntries[index];
            if constexpr (kCachesHash) {
                if (entry.m_nHash == hash && equal(entry.m_Pair.m_key, key)) return index;
            } else {
                if (equal(entry.m_Pair.m_key, key)) return index;
            }
            index = entry.m_nNext;
        }
        return kEnd;
    }

    // The first entry of the first non-empty bucket at or after bucket, else the end.
    iterator FirstFrom(uint32_t bucket) const {
        auto* self = const_cast<THashMap*>(this);
        for (; bucket < m_nBucketCount; ++bucket) {
            const uint32_t index = m_pBuckets[bucket];
            if (index != kEnd) return iterator(&self->m_pEntries[index].m_Pair, self, bucket);
        }
        return iterator(nullptr, self, m_nBucketCount);
    }

    static void AllocateBlock(uint32_t n, SEntry*& entries, uint32_t*& buckets) {
        const size_t bytes = size_t(n) * (sizeof(SEntry) + sizeof(uint32_t));
        void* block;
        if constexpr (alignof(SEntry) <= 8) {
            block = MemAlloc(bytes);
        } else {
            block = MemAllocAligned(bytes, alignof(SEntry));
        }
        entries = static_cast<SEntry*>(block);
        buckets = reinterpret_cast<uint32_t*>(entries + n);
    }

    void ReplaceBlock(SEntry* entries, uint32_t* buckets, uint32_t n) {
        if (m_pEntries != nullptr) MemFreeAny(m_pEntries);
        m_pEntries = entries;
        m_pBuckets = buckets;
        SetBucketCount(n);
        m_nFreeHead = -1;
    }

    // Moves the live entries, in bucket order and chain order, to indices 0, 1, 2 ... of the
    // new block and links each at the front of its new bucket's chain.
    void MoveEntriesInto(SEntry* entries, uint32_t* buckets, uint32_t n) {
        uint32_t k = 0;
        for (uint32_t bucket = 0; bucket < m_nBucketCount; ++bucket) {
            for (uint32_t index = m_pBuckets[bucket]; index != kEnd;) {
                SEntry& from = m_pEntries[index];
                index = from.m_nNext;
                SEntry& to = entries[k];
                const uint32_t hash = HashOf(from);
                container_detail::Relocate(&to.m_Pair, &from.m_Pair, 1);
                SetHash(to, hash);
                const uint32_t target = hash % n;
                to.m_nNext = buckets[target];
                buckets[target] = k;
                ++k;
            }
        }
    }

    // Adds an entry for a key that is known to be absent, growing first when the entry array is
    // full. When it grows, the new entry is built in the new block before the old entries move,
    // so key and value may refer into this map.
    template <typename VV>
    iterator AddEntry(const K& key, uint32_t hash, VV&& value) {
        if (m_nBucketCount < m_nCount + 1) {
            uint32_t n = uint32_t(3 * m_nBucketCount) / 2;
            if (n < 4) n = 4;
            SEntry* entries;
            uint32_t* buckets;
            AllocateBlock(n, entries, buckets);
            memset(buckets, 0xFF, size_t(n) * sizeof(uint32_t));
            SEntry& added = entries[m_nCount];
            new (&added.m_Pair) PairType{key, std::forward<VV>(value)};
            SetHash(added, hash);
            MoveEntriesInto(entries, buckets, n);
            ReplaceBlock(entries, buckets, n);
            return LinkNewEntry(m_nCount, hash);
        }
        return LinkNewEntry(AllocateEntryImpl(key, hash, std::forward<VV>(value)), hash);
    }

    iterator LinkNewEntry(uint32_t index, uint32_t hash) {
        SEntry& entry = m_pEntries[index];
        const uint32_t bucket = hash % m_nBucketCount;
        entry.m_nNext = m_pBuckets[bucket];
        m_pBuckets[bucket] = index;
        ++m_nCount;
        return iterator(&entry.m_Pair, this, bucket);
    }

    void FreeAll() {
        Clear();
        if (m_pEntries != nullptr) MemFreeAny(m_pEntries);
        m_pEntries = nullptr;
        m_pBuckets = nullptr;
        SetBucketCount(0);
        m_nCount = 0;
        m_nFreeHead = -1;
    }

    void CopyFrom(const THashMap& other) {
        if (other.m_nBucketCount == 0) return;
        AllocateBlock(other.m_nBucketCount, m_pEntries, m_pBuckets);
        SetBucketCount(other.m_nBucketCount);
        memset(m_pBuckets, 0xFF, size_t(m_nBucketCount) * sizeof(uint32_t));
        // Same bucket count, so every key keeps its bucket; chain order is kept too.
        uint32_t k = 0;
        for (uint32_t bucket = 0; bucket < m_nBucketCount; ++bucket) {
            uint32_t* link = &m_pBuckets[bucket];
            for (uint32_t index = other.m_pBuckets[bucket]; index != kEnd; index = other.m_pEntries[index].m_nNext) {
                const PairType& pair = other.m_pEntries[index].m_Pair;
                new (&m_pEntries[k].m_Pair) PairType{pair.m_key, pair.m_value};
                m_pEntries[k].m_nNext = kEnd;
                SetHash(m_pEntries[k], HashOf(other.m_pEntries[index]));
                *link = k;
                link = &m_pEntries[k].m_nNext;
                ++k;
            }
        }
        m_nCount = k;
        m_nFreeHead = -1;
    }

    void TakeFrom(THashMap& other) noexcept {
        m_nCount = other.m_nCount;
        m_nFreeHead = other.m_nFreeHead;
        SetBucketCount(other.m_nBucketCount);
        m_pBuckets = other.m_pBuckets;
        m_pEntries = other.m_pEntries;
        other.m_nCount = 0;
        other.m_nFreeHead = -1;
        other.SetBucketCount(0);
        other.m_pBuckets = nullptr;
        other.m_pEntries = nullptr;
    }
};

// The map keeps no pointer into itself: it moves as bytes.
template <typename K, typename V, typename H, typename E>
struct TIsBitwiseRelocatable<THashMap<K, V, H, E>> : std::true_type {};
