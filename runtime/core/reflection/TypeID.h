#pragma once
// Type identities.
//
// A TypeID is the address of a static STypeID record; two types are the same type exactly when
// their TypeIDs are equal, and a null TypeID names no type. The record exists before, and
// independently of, registration: registering a description (ZTypeInfo, see ZTypeInfo.h) only
// fills its description field. Records are never freed.
//
// TypeOf<T>() gives the one record of a C++ type, made at compile time (constant-initialised,
// so it may be used from any static initialiser). It works on incomplete types, so a module can
// name a type that another module defines. The qualified forms are records of their own:
//   TypeOf<const T>()  kind 1 (const), target TypeOf<T>()
//   TypeOf<T*>()       kind 2 (pointer), target TypeOf<T>()  (const char* -> const char -> char)
// References and volatile are stripped; long long and unsigned long long are the same types as
// int64_t and uint64_t.
#include <cstddef>
#include <cstdint>
#include <type_traits>

class ZTypeInfo;

struct STypeID {
    enum EKind : uint16_t { KIND_PLAIN = 0, KIND_CONST = 1, KIND_POINTER = 2 };

    uint16_t m_nKind;       // EKind
    uint16_t m_nBasicType;  // EBasicTypeCode of the built-in value types, else 0
    uint32_t m_nReserved;   // zero
    ZTypeInfo* m_pTypeInfo; // description last registered for this identity, null until then
    STypeID* m_pTarget;     // unqualified type (const form) or pointee (pointer form), else null

    bool IsConst() const { return m_nKind == KIND_CONST; }
    bool IsPointer() const { return m_nKind == KIND_POINTER; }
};
static_assert(sizeof(STypeID) == 24);
static_assert(offsetof(STypeID, m_nKind) == 0 && offsetof(STypeID, m_nBasicType) == 2 &&
              offsetof(STypeID, m_nReserved) == 4 && offsetof(STypeID, m_pTypeInfo) == 8 &&
              offsetof(STypeID, m_pTarget) == 16);

using TypeID = STypeID*;
static_assert(sizeof(TypeID) == 8);

// The small fixed numbers of the built-in value types (STypeID::m_nBasicType).
enum EBasicTypeCode : uint16_t {
    BASICTYPE_NONE = 0,
    BASICTYPE_VOID = 1,
    BASICTYPE_INT8 = 2,
    BASICTYPE_INT16 = 3,
    BASICTYPE_INT32 = 4,
    BASICTYPE_INT64 = 5,
    BASICTYPE_UINT8 = 6,
    BASICTYPE_UINT16 = 7,
    BASICTYPE_UINT32 = 8,
    BASICTYPE_UINT64 = 9,
    BASICTYPE_CHAR = 10,
    BASICTYPE_FLOAT32 = 11,
    BASICTYPE_FLOAT64 = 12,
    BASICTYPE_BOOL = 20,
    BASICTYPE_STRINGLITERAL = 21,
    BASICTYPE_ZSTRING = 32,
    BASICTYPE_ZSTRINGBUILDER = 34,
};

// The types the core registers, declared here so that any module can name their identities
// without including their definitions. TStringLiteral stands for a string literal's character
// pointer: a value of that type is the pointer itself.
class ZString;
class ZStringBuilder;
class ZVariant;
class ZVariantRef;
class TStringLiteral;

// The identity as it stands when it is not const-qualified, else its target (one level only).
inline TypeID UnqualifiedType(TypeID type) {
    return type != nullptr && type->m_nKind == STypeID::KIND_CONST ? type->m_pTarget : type;
}

namespace typeid_detail {

// One C++ type for each engine type: 64-bit integers have one identity whatever the spelling,
// also inside const and pointer forms.
template <typename T>
struct TCanonical {
    using Type = T;
};
template <>
struct TCanonical<long long> {
    using Type = std::conditional_t<sizeof(long long) == sizeof(int64_t), int64_t, long long>;
};
template <>
struct TCanonical<unsigned long long> {
    using Type = std::conditional_t<sizeof(unsigned long long) == sizeof(uint64_t), uint64_t, unsigned long long>;
};
template <typename T>
struct TCanonical<const T> {
    using Type = const typename TCanonical<T>::Type;
};
template <typename T>
struct TCanonical<T*> {
    using Type = typename TCanonical<T>::Type*;
};

template <typename T>
struct TBasicCode {
    static constexpr uint16_t kValue = BASICTYPE_NONE;
};
#define VANTOR_BASIC_TYPE_CODE(type, code)                                                                   \
    template <>                                                                                            \
    struct TBasicCode<type> {                                                                              \
        static constexpr uint16_t kValue = code;                                                           \
    };
VANTOR_BASIC_TYPE_CODE(void, BASICTYPE_VOID)
VANTOR_BASIC_TYPE_CODE(int8_t, BASICTYPE_INT8)
VANTOR_BASIC_TYPE_CODE(int16_t, BASICTYPE_INT16)
VANTOR_BASIC_TYPE_CODE(int32_t, BASICTYPE_INT32)
VANTOR_BASIC_TYPE_CODE(int64_t, BASICTYPE_INT64)
VANTOR_BASIC_TYPE_CODE(uint8_t, BASICTYPE_UINT8)
VANTOR_BASIC_TYPE_CODE(uint16_t, BASICTYPE_UINT16)
VANTOR_BASIC_TYPE_CODE(uint32_t, BASICTYPE_UINT32)
VANTOR_BASIC_TYPE_CODE(uint64_t, BASICTYPE_UINT64)
VANTOR_BASIC_TYPE_CODE(char, BASICTYPE_CHAR)
VANTOR_BASIC_TYPE_CODE(float, BASICTYPE_FLOAT32)
VANTOR_BASIC_TYPE_CODE(double, BASICTYPE_FLOAT64)
VANTOR_BASIC_TYPE_CODE(bool, BASICTYPE_BOOL)
VANTOR_BASIC_TYPE_CODE(TStringLiteral, BASICTYPE_STRINGLITERAL)
VANTOR_BASIC_TYPE_CODE(ZString, BASICTYPE_ZSTRING)
VANTOR_BASIC_TYPE_CODE(ZStringBuilder, BASICTYPE_ZSTRINGBUILDER)
#undef VANTOR_BASIC_TYPE_CODE

// Plain types: kind 0, no target.
template <typename T>
struct TTypeIDRecord {
    static inline constinit STypeID s_ID = {STypeID::KIND_PLAIN, TBasicCode<T>::kValue, 0, nullptr, nullptr};
};
template <typename T>
struct TTypeIDRecord<const T> {
    static inline constinit STypeID s_ID = {STypeID::KIND_CONST, 0, 0, nullptr, &TTypeIDRecord<T>::s_ID};
};
template <typename T>
struct TTypeIDRecord<T*> {
    static inline constinit STypeID s_ID = {STypeID::KIND_POINTER, 0, 0, nullptr, &TTypeIDRecord<T>::s_ID};
};
template <typename T>
struct TStripped {
    using Type = typename TCanonical<std::remove_volatile_t<std::remove_reference_t<T>>>::Type;
};

} // namespace typeid_detail

// The identity of T (see the top of this file).
template <typename T>
constexpr TypeID TypeOf() {
    return &typeid_detail::TTypeIDRecord<typename typeid_detail::TStripped<T>::Type>::s_ID;
}
