#pragma once
// ZVariantRef: a typed pointer to a value that lives elsewhere, the form in which typed
// arguments travel to formatting, converters, property setters and pins. It owns nothing and has
// the layout of ZVariant ({type, data}), so a ZVariant can be read where a ZVariantRef is.
//
// Made from a value it refers to that value: ZVariantRef(x) is {TypeOf<decltype(x)>(), &x}.
// A string literal gives {TStringLiteral, the characters} (the data is the character pointer
// itself), and a ZVariant gives a reference to the value it holds. The reference must not
// outlive the value: keep references to temporaries inside one full expression (an argument).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/core/reflection/TypeID.h"

bool IsTypeCompatible(TypeID source, TypeID expected); // ZTypeInfo.h

class ZVariantRef {
public:
    ZVariantRef() = default;
    ZVariantRef(TypeID type, const void* data) : m_TypeID(type), m_pData(const_cast<void*>(data)) {}

    // A reference to value.
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, ZVariantRef> &&
                 !std::is_same_v<std::remove_cvref_t<T>, ZVariant> && !std::is_array_v<std::remove_cvref_t<T>>)
    ZVariantRef(const T& value) : m_TypeID(TypeOf<T>()), m_pData(const_cast<T*>(&value)) {} // NOLINT: implicit on purpose

    // A string literal (or any character array that lives at least as long as the reference).
    template <size_t N>
    ZVariantRef(const char (&text)[N]) : m_TypeID(TypeOf<TStringLiteral>()), m_pData(const_cast<char*>(text)) {} // NOLINT

    // The value a variant holds (ZVariant.cpp).
    ZVariantRef(const ZVariant& variant); // NOLINT: implicit on purpose

    TypeID GetTypeID() const { return m_TypeID; }
    void* GetData() const { return m_pData; }

    // True for a reference without a type or of type void.
    bool IsEmpty() const { return m_TypeID == nullptr || m_TypeID == TypeOf<void>(); }

    // The referenced value when its type (unqualified) is exactly T, else null.
    template <typename T>
    T* As() const {
        return UnqualifiedType(m_TypeID) == TypeOf<T>() ? static_cast<T*>(m_pData) : nullptr;
    }

    // False when the reference is empty or its type may not be passed as a T (IsTypeCompatible);
    // otherwise copies the referenced value into out and returns true. A string literal passed
    // as a char* gives its character pointer.
    template <typename T>
    bool TryGet(T& out) const {
        if (IsEmpty() || !IsTypeCompatible(m_TypeID, TypeOf<T>())) return false;
        if constexpr (std::is_same_v<T, ZVariant>) {
            out.Assign(m_TypeID, m_pData);
        } else if constexpr (std::is_same_v<T, ZVariantRef>) {
            out = *this;
        } else if constexpr (std::is_pointer_v<T>) {
            if (UnqualifiedType(m_TypeID) == TypeOf<TStringLiteral>()) {
                out = static_cast<T>(m_pData);
            } else {
                out = *static_cast<const T*>(m_pData);
            }
        } else {
            out = *static_cast<const T*>(m_pData);
        }
        return true;
    }

    // True, with the value copied into out (borrowed characters are interned), when the value
    // can be used as a ZString (a ZString or a ZGuidString); false otherwise.
    bool TryGetString(ZString& out) const;

    // The referenced value's text (ValueText.cpp): a string literal refers to its characters, a
    // pointer type prints "%p", every other type its type's text form; "" for an empty reference.
    ZString ToString() const;

    TypeID m_TypeID = nullptr;
    void* m_pData = nullptr;
};
static_assert(sizeof(ZVariantRef) == 16);
static_assert(offsetof(ZVariantRef, m_TypeID) == 0 && offsetof(ZVariantRef, m_pData) == 8);
