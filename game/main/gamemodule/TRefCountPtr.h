#pragma once
// TRefCountPtr<T>: holds one reference of an object whose type decides how it counts and what
// happens when the count reaches zero. The type tells the pointer through TRefCountTraits<T>:
//   AddRef(T*), Release(T*)  count up and down (Release acts at zero: delete, recycle, ...);
//   kAddBeforeRelease        assignments count the new target up before the old one down, so
//                            assigning the target already held never frees it (plain counted
//                            records); otherwise assigning the held target does nothing at all
//                            (virtual counting).
// The default traits count through the target's virtual AddRef and Release, as
// ISharedPointerTarget does. Game records with plain or atomic intrusive counts specialise them.
#include <utility>

template <typename T>
struct TRefCountTraits {
    static constexpr bool kAddBeforeRelease = false;
    static void AddRef(T* target) { target->AddRef(); }
    static void Release(T* target) { target->Release(); }
};

template <typename T>
class TRefCountPtr {
public:
    using Traits = TRefCountTraits<T>;

    TRefCountPtr() noexcept = default;
    explicit TRefCountPtr(T* target) : m_pTarget(target) {
        if (m_pTarget != nullptr) Traits::AddRef(m_pTarget);
    }
    TRefCountPtr(const TRefCountPtr& other) : TRefCountPtr(other.m_pTarget) {}
    TRefCountPtr(TRefCountPtr&& other) noexcept : m_pTarget(std::exchange(other.m_pTarget, nullptr)) {}
    ~TRefCountPtr() { Reset(); }

    TRefCountPtr& operator=(const TRefCountPtr& other) {
        Assign(other.m_pTarget);
        return *this;
    }
    TRefCountPtr& operator=(TRefCountPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            m_pTarget = std::exchange(other.m_pTarget, nullptr);
        }
        return *this;
    }

    void Assign(T* target) {
        if constexpr (Traits::kAddBeforeRelease) {
            T* old = m_pTarget;
            m_pTarget = target;
            if (target != nullptr) Traits::AddRef(target);
            if (old != nullptr) Traits::Release(old);
        } else {
            if (target == m_pTarget) return;
            if (m_pTarget != nullptr) Traits::Release(m_pTarget);
            m_pTarget = target;
            if (m_pTarget != nullptr) Traits::AddRef(m_pTarget);
        }
    }

    void Reset() {
        if (m_pTarget != nullptr) Traits::Release(std::exchange(m_pTarget, nullptr));
    }

    T* Get() const { return m_pTarget; }
    T* operator->() const { return m_pTarget; }
    T& operator*() const { return *m_pTarget; }
    explicit operator bool() const { return m_pTarget != nullptr; }

private:
    T* m_pTarget = nullptr;
};
