#pragma once
// Element traits shared by the containers.
//
// A type is bitwise relocatable when moving a live value to new storage and forgetting the old
// storage (no destructor run on it) is the same as move-constructing the new value and then
// destroying the old one. The containers then move such elements with one block copy.
// Trivially copyable types always are; value types that keep no pointer into themselves and no
// registration of their own address (ZString, TArray of such elements, THashMap) opt in by
// specialising the trait.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

class ZString;

template <typename T>
struct TIsBitwiseRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {};

// A ZString is a length word and a character pointer; the characters never live inside it.
template <>
struct TIsBitwiseRelocatable<ZString> : std::true_type {};

template <typename T>
inline constexpr bool kIsBitwiseRelocatable = TIsBitwiseRelocatable<std::remove_cv_t<T>>::value;

namespace container_detail {

// New elements: value-initialised, which is all zero bytes for trivial types.
template <typename T>
inline void ConstructDefault(T* at, size_t n) {
    if (n == 0) return;
    if constexpr (std::is_trivially_default_constructible_v<T>) {
        memset(static_cast<void*>(at), 0, n * sizeof(T));
    } else {
        for (size_t i = 0; i < n; ++i) new (at + i) T();
    }
}

template <typename T>
inline void ConstructFill(T* at, size_t n, const T& value) {
    for (size_t i = 0; i < n; ++i) new (at + i) T(value);
}

template <typename T>
inline void Destroy(T* at, size_t n) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (size_t i = 0; i < n; ++i) at[i].~T();
    }
}

// Copy-constructs n elements into raw, non-overlapping storage.
template <typename T>
inline void CopyConstruct(T* to, const T* from, size_t n) {
    if (n == 0) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
        memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
    } else {
        for (size_t i = 0; i < n; ++i) new (to + i) T(from[i]);
    }
}

// Moves n live elements into raw, non-overlapping storage; the source storage is raw afterwards.
template <typename T>
inline void Relocate(T* to, T* from, size_t n) {
    if (n == 0) return;
    if constexpr (kIsBitwiseRelocatable<T>) {
        memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
    } else {
        for (size_t i = 0; i < n; ++i) {
            new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
    }
}

// True when address lies inside [begin, end); safe for unrelated pointers.
template <typename T>
inline bool PointsInto(const void* address, const T* begin, const T* end) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a >= reinterpret_cast<uintptr_t>(begin) && a < reinterpret_cast<uintptr_t>(end);
}

} // namespace container_detail
