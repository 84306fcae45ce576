#pragma once
// How the BIN1 writer and reader see a type: the kind of value it is, tried in this order.
#include <cstdint>

#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "system/serializer/Bin1Format.h"

namespace bin1 {

enum class EValueKind : uint8_t {
    Variant,      // ZVariant
    String,       // ZString
    TypeIdentity, // TypeID
    Class,        // reflected class or record: bases, then members
    FixedArray,   // fixed-size array: its elements
    Scalar,       // numbers, char, bool and enumerations: their bytes
    DynamicArray, // TArray
    Other,        // nothing is written; the bytes stay zero
};

inline bool IsScalarCode(uint16_t code) {
    return (code >= BASICTYPE_INT8 && code <= BASICTYPE_FLOAT64) || code == BASICTYPE_BOOL;
}

inline EValueKind KindOf(const ZTypeInfo* type) {
    const TypeID id = type->m_pTypeID;
    if (id == TypeOf<ZVariant>()) return EValueKind::Variant;
    if (id == TypeOf<ZString>()) return EValueKind::String;
    if (id == TypeOf<TypeID>()) return EValueKind::TypeIdentity;
    const uint32_t flags = type->m_nFlags;
    if ((flags & TYPEINFO_CLASS) != 0) return EValueKind::Class;
    if ((flags & (kTypeFlagFixedArray | TYPEINFO_CONTAINER)) == (kTypeFlagFixedArray | TYPEINFO_CONTAINER))
        return type->IsArray() ? EValueKind::FixedArray : EValueKind::Other;
    if ((id != nullptr && IsScalarCode(id->m_nBasicType)) || (flags & TYPEINFO_ENUM) != 0) return EValueKind::Scalar;
    if ((flags & TYPEINFO_ARRAY) != 0) return EValueKind::DynamicArray;
    return EValueKind::Other;
}

// The alignment a value of the type is placed at (the low byte of its alignment, at least 1).
inline uint32_t AlignmentOf(const ZTypeInfo* type) {
    const uint32_t a = type->m_nAlignment & 0xFFu;
    return a != 0 ? a : 1;
}

inline uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace bin1
