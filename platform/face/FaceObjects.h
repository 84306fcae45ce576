#pragma once
// The small containers of the facial-animation runtime: arrays and names in the runtime's memory
// (FaceRuntime.h), and the count of live objects.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/face/FaceRuntime.h"

namespace platform {

namespace face_detail {
// Counts objects made (+1) and destroyed (-1); FaceShutdown refuses while the count is not 0.
void CountObject(int32_t delta);
} // namespace face_detail

// A growable array in the runtime's memory. Elements are moved when it grows.
template <typename T>
class FaceArray {
public:
    FaceArray() = default;
    ~FaceArray() { Clear(); }
    FaceArray(const FaceArray&) = delete;
    FaceArray& operator=(const FaceArray&) = delete;
    FaceArray(FaceArray&& other) noexcept
        : m_pData(std::exchange(other.m_pData, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
          m_nCapacity(std::exchange(other.m_nCapacity, 0)) {}
    FaceArray& operator=(FaceArray&& other) noexcept {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nCapacity, other.m_nCapacity);
        return *this;
    }

    uint32_t Size() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    T* Data() { return m_pData; }
    const T* Data() const { return m_pData; }
    T& operator[](uint32_t i) { return m_pData[i]; }
    const T& operator[](uint32_t i) const { return m_pData[i]; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nSize; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nSize; }

    // Room for count elements; false when memory ran out (nothing changed then).
    bool Reserve(uint32_t count) {
        if (count <= m_nCapacity) return true;
        T* data = static_cast<T*>(FaceAllocate(sizeof(T) * size_t(count), alignof(T) < 16 ? 16 : alignof(T)));
        if (data == nullptr) return false;
        for (uint32_t i = 0; i < m_nSize; ++i) {
            new (data + i) T(std::move(m_pData[i]));
            m_pData[i].~T();
        }
        FaceFree(m_pData);
        m_pData = data;
        m_nCapacity = count;
        return true;
    }
    // count default-made elements after the present ones; false when memory ran out.
    bool Grow(uint32_t count) {
        if (!Reserve(m_nSize + count)) return false;
        for (uint32_t i = 0; i < count; ++i) new (m_pData + m_nSize + i) T();
        m_nSize += count;
        return true;
    }
    bool PushBack(T value) {
        if (m_nSize == m_nCapacity && !Reserve(m_nCapacity < 4 ? 4 : m_nCapacity * 2)) return false;
        new (m_pData + m_nSize) T(std::move(value));
        ++m_nSize;
        return true;
    }
    // Removes element i; the elements after it move down one place.
    void RemoveAt(uint32_t i) {
        for (uint32_t k = i; k + 1 < m_nSize; ++k) m_pData[k] = std::move(m_pData[k + 1]);
        m_pData[--m_nSize].~T();
    }
    void Clear() {
        for (uint32_t i = 0; i < m_nSize; ++i) m_pData[i].~T();
        FaceFree(m_pData);
        m_pData = nullptr;
        m_nSize = m_nCapacity = 0;
    }

private:
    T* m_pData = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0;
};

// A name in the runtime's memory (zero-terminated; empty when none).
class FaceName {
public:
    FaceName() = default;
    ~FaceName() { FaceFree(m_pText); }
    FaceName(const FaceName&) = delete;
    FaceName& operator=(const FaceName&) = delete;
    FaceName(FaceName&& other) noexcept : m_pText(std::exchange(other.m_pText, nullptr)) {}
    FaceName& operator=(FaceName&& other) noexcept {
        std::swap(m_pText, other.m_pText);
        return *this;
    }

    // Copies length bytes; false when memory ran out.
    bool Assign(const char* text, size_t length) {
        char* copy = static_cast<char*>(FaceAllocate(length + 1, 16));
        if (copy == nullptr) return false;
        if (length != 0) std::memcpy(copy, text, length);
        copy[length] = 0;
        FaceFree(m_pText);
        m_pText = copy;
        return true;
    }
    const char* CStr() const { return m_pText != nullptr ? m_pText : ""; }

private:
    char* m_pText = nullptr;
};

} // namespace platform
