#pragma once
// TPair<K, V>: a key and a value, in that order. The maps hold TPair<const K, V>.
#include <type_traits>
#include <utility>

#include "runtime/core/containers/ContainerTraits.h"

template <typename K, typename V>
struct TPair {
    K m_key;
    V m_value;

    bool operator==(const TPair& other) const { return m_key == other.m_key && m_value == other.m_value; }
    // Pairs order by their keys.
    bool operator<(const TPair& other) const { return m_key < other.m_key; }
};

template <typename K, typename V>
struct TIsBitwiseRelocatable<TPair<K, V>>
    : std::bool_constant<kIsBitwiseRelocatable<K> && kIsBitwiseRelocatable<V>> {};
