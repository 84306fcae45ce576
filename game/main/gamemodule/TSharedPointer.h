#pragma once
// TSharedPointer<T>: holds one reference of an object that counts its owners through
// ISharedPointerTarget (AddRef, Release; the object deletes itself at the last Release).
#include <type_traits>
#include <utility>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"

template <typename T>
class TSharedPointer {
public:
    TSharedPointer() noexcept = default;
    TSharedPointer(T* target) : m_pTarget(target) {
        if (m_pTarget != nullptr) Target()->AddRef();
    }
    TSharedPointer(const TSharedPointer& other) : TSharedPointer(other.m_pTarget) {}
    TSharedPointer(TSharedPointer&& other) noexcept : m_pTarget(std::exchange(other.m_pTarget, nullptr)) {}
    ~TSharedPointer() { Reset(); }

    // A pointer already held changes no count; otherwise the old target is released before the
    // new one is counted.
    TSharedPointer& operator=(T* target) {
        if (target == m_pTarget) return *this;
        if (m_pTarget != nullptr) Target()->Release();
        m_pTarget = target;
        if (m_pTarget != nullptr) Target()->AddRef();
        return *this;
    }
    TSharedPointer& operator=(const TSharedPointer& other) { return *this = other.m_pTarget; }
    TSharedPointer& operator=(TSharedPointer&& other) noexcept {
        if (this != &other) {
            Reset();
            m_pTarget = std::exchange(other.m_pTarget, nullptr);
        }
        return *this;
    }

    void Reset() {
        if (m_pTarget != nullptr) std::exchange(m_pTarget, nullptr)->Release();
    }

    T* Get() const { return m_pTarget; }
    T* operator->() const { return m_pTarget; }
    T& operator*() const { return *m_pTarget; }
    explicit operator bool() const { return m_pTarget != nullptr; }
    bool operator==(const TSharedPointer& other) const { return m_pTarget == other.m_pTarget; }

private:
    ISharedPointerTarget* Target() const {
        static_assert(std::is_base_of_v<ISharedPointerTarget, T>, "T counts through ISharedPointerTarget");
        return m_pTarget;
    }

    T* m_pTarget = nullptr;
};

static_assert(sizeof(TSharedPointer<ZSharedPointerTarget>) == sizeof(void*));

// Releases every non-null element from first to last and sets it to null; the array keeps its
// count and buffer.
template <typename T>
void ReleaseAllElements(TArray<TSharedPointer<T>>& array) {
    for (TSharedPointer<T>& element : array) element.Reset();
}
