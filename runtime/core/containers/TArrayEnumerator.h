#pragma once
// TArrayEnumerator<T>: steps through the elements of a TArray<T>. Next returns the current
// element address plus the element size; the walk ends at TArray::End. One body serves every
// element type of the same size.
#include <cstddef>

#include "runtime/core/containers/IEnumeratorImpl.h"

template <size_t ElementSize>
class ZArrayEnumeratorBySize : public IEnumeratorImpl {
public:
    void* Next(void* position) override { return static_cast<char*>(position) + ElementSize; }
    void Release() override {}
};

template <typename T>
class TArrayEnumerator final : public ZArrayEnumeratorBySize<sizeof(T)> {
public:
    // The one static instance for this element type.
    static TArrayEnumerator* Get() {
        static TArrayEnumerator s_instance;
        return &s_instance;
    }
};
