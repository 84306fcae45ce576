#pragma once
// DelegateSet<Signature>: unique delegates in insertion order with a hash index (TIndexedSet).
// Two delegates are equal when their member-function pointers, objects and free functions are
// equal and, when a member-function pointer is set, their adjustments too (ZDelegate::operator==).
//
// HashDelegate is 32-bit FNV-1a over the delegate's 32 bytes: method, adjustment, four zero
// bytes, free function, object. The adjustment enters the hash only with a member-function
// pointer, so delegates that compare equal always hash alike.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/entity/TIndexedSet.h"

template <typename Signature>
uint32_t HashDelegate(const ZDelegate<Signature>& delegate) {
    const uint64_t words[4] = {
        uint64_t(delegate.GetMethod()),
        delegate.GetMethod() != 0 ? uint64_t(uint32_t(delegate.GetAdjustment())) : 0,
        reinterpret_cast<uint64_t>(delegate.GetFunction()),
        reinterpret_cast<uint64_t>(delegate.GetObject()),
    };
    // The words are laid out least significant byte first, as the delegate's own bytes are.
    return HashBytesFnv1a(words, sizeof words);
}

template <typename Signature>
struct TDelegateHash {
    uint32_t operator()(const ZDelegate<Signature>& delegate) const { return HashDelegate(delegate); }
};

template <typename Signature>
using DelegateSet = TIndexedSet<ZDelegate<Signature>, TDelegateHash<Signature>>;
