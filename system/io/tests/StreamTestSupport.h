#pragma once
// Helpers shared by the stream tests.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

namespace stream_test {

// Owns one reference of a stream (or one reader or writer).
template <typename T>
struct Ref {
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() {
        if (m_p != nullptr) m_p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T* m_p;
};

inline std::vector<uint8_t> Bytes(const TArray<uint8_t>& array) {
    return std::vector<uint8_t>(array.Begin(), array.End());
}

inline std::string Text(const TArray<uint8_t>& array) { return std::string(array.Begin(), array.End()); }

} // namespace stream_test
