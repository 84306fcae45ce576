#pragma once
// ZDelegate<R(Args...)>: a callable value naming either a member function bound to an object or a
// free function. 32 bytes: method, this-adjustment, function, object. The object field alone
// decides the call form: with an object the method is called on object + adjustment, otherwise
// the free function is called.
//
// Member delegates keep the two halves of the compiler's member-function pointer (the x86-64
// Itanium C++ ABI that g++ and clang use): the method word is either the function's address or,
// for a virtual function, one plus its offset in the virtual table, which is looked up on the
// adjusted object at call time, just as a call through the member pointer would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename Signature>
class ZDelegate;

template <typename R, typename... Args>
class ZDelegate<R(Args...)> {
public:
    using FreeFunction = R (*)(Args...);

    constexpr ZDelegate() = default;

    // A free-function delegate: {null, 0, function, null}.
    constexpr ZDelegate(FreeFunction function) : m_pFunction(function) {}

    // A member delegate: {method, adjustment, null, object}. The object is stored as a pointer
    // to the class that declares the method.
    template <typename T, typename C>
    ZDelegate(T* object, R (C::*method)(Args...)) {
        static_assert(std::is_convertible_v<T*, C*>, "the object must be a C");
        BindMember(static_cast<C*>(object), method);
    }
    template <typename T, typename C>
    ZDelegate(const T* object, R (C::*method)(Args...) const) {
        static_assert(std::is_convertible_v<const T*, const C*>, "the object must be a C");
        BindMember(const_cast<C*>(static_cast<const C*>(object)), method);
    }

    R operator()(Args... args) const {
        if (m_pObject != nullptr) {
            char* self = static_cast<char*>(m_pObject) + int64_t(m_nAdjustment);
            uintptr_t code = m_nMethod;
            if ((code & 1) != 0) {
                const char* vtable = *reinterpret_cast<char* const*>(self);
                code = *reinterpret_cast<const uintptr_t*>(vtable + code - 1);
            }
            return reinterpret_cast<R (*)(void*, Args...)>(code)(self, args...);
        }
        if (m_pFunction != nullptr) return m_pFunction(args...);
        if constexpr (!std::is_void_v<R>) return R();
    }

    // Equal methods, and (no method or equal adjustments), equal objects and equal functions.
    bool operator==(const ZDelegate& other) const {
        return m_nMethod == other.m_nMethod && (m_nMethod == 0 || m_nAdjustment == other.m_nAdjustment) &&
               m_pObject == other.m_pObject && m_pFunction == other.m_pFunction;
    }
    bool operator!=(const ZDelegate& other) const { return !(*this == other); }

    bool IsEmpty() const { return m_pObject == nullptr && m_pFunction == nullptr; }
    uintptr_t GetMethod() const { return m_nMethod; }
    int32_t GetAdjustment() const { return m_nAdjustment; }
    FreeFunction GetFunction() const { return m_pFunction; }
    void* GetObject() const { return m_pObject; }

private:
    template <typename C, typename TMethod>
    void BindMember(C* object, TMethod method) {
        struct SMemberPointer {
            uintptr_t m_nPointer;
            ptrdiff_t m_nAdjustment;
        };
        static_assert(sizeof(TMethod) == sizeof(SMemberPointer), "two-word member-function pointers");
        SMemberPointer raw;
        std::memcpy(&raw, &method, sizeof raw);
        m_nMethod = raw.m_nPointer;
        m_nAdjustment = int32_t(raw.m_nAdjustment);
        m_pObject = static_cast<void*>(object);
    }

    uintptr_t m_nMethod = 0;
    int32_t m_nAdjustment = 0;
    FreeFunction m_pFunction = nullptr;
    void* m_pObject = nullptr;

    friend struct ZDelegateLayout;
};

struct ZDelegateLayout {
    using D = ZDelegate<void()>;
    static_assert(sizeof(D) == 32 && alignof(D) == 8);
    static_assert(offsetof(D, m_nMethod) == 0);
    static_assert(offsetof(D, m_nAdjustment) == 8);
    static_assert(offsetof(D, m_pFunction) == 16);
    static_assert(offsetof(D, m_pObject) == 24);
    static_assert(std::is_trivially_copyable_v<D>);
};
