#pragma once
// THashSet<K>: the engine's unordered set, a THashMap<K, uint8_t> whose values are unused. Same
// hashing (FNV-1a over the four bytes of a 32-bit key), chains of 32-bit entry indices ending at
// -1 and growth to max(4, 3n/2) buckets as the map (THashMap.h).
//
// Not thread-safe.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"

template <typename K, typename THash = THashMapHash<K>, typename TEqual = THashMapEqual<K>>
class THashSet {
    using Map = THashMap<K, uint8_t, THash, TEqual>;

public:
    // Walks the keys in the map's order.
    class ConstIterator {
    public:
        explicit ConstIterator(typename Map::const_iterator at) : m_At(at) {}
        const K& operator*() const { return m_At->m_key; }
        const K* operator->() const { return &m_At->m_key; }
        ConstIterator& operator++() {
            ++m_At;
            return *this;
        }
        bool operator==(const ConstIterator& other) const { return m_At == other.m_At; }
        bool operator!=(const ConstIterator& other) const { return m_At != other.m_At; }

    private:
        typename Map::const_iterator m_At;
    };

    uint32_t Count() const { return m_Map.Count(); }
    bool IsEmpty() const { return m_Map.IsEmpty(); }

    // Adds the key unless it is there; returns the stored key either way.
    const K* Insert(const K& key) { return &m_Map.InsertIfAbsent(key, 0)->m_key; }
    bool Contains(const K& key) const { return m_Map.Contains(key); }
    // True when the key was there.
    bool Erase(const K& key) { return m_Map.Erase(key); }
    // Empties the set; the storage is kept.
    void Clear() { m_Map.Clear(); }

    ConstIterator begin() const { return ConstIterator(m_Map.Begin()); }
    ConstIterator end() const { return ConstIterator(m_Map.End()); }

private:
    Map m_Map;
};
