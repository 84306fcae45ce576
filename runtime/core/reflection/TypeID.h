#pragma once
// Type identities: a TypeID is the address of a static STypeID record; two types are the same
// exactly when their TypeIDs are equal. The descriptions (ZTypeInfo) and the registry build on it.
#include <cstdint>

class ZTypeInfo;

struct STypeID {
    enum EKind : uint16_t { KIND_PLAIN = 0, KIND_CONST = 1, KIND_POINTER = 2 };

    uint16_t m_nKind;       // EKind
    uint16_t m_nBasicType;  // small fixed code of the built-in value types, else 0
    uint32_t m_nReserved;   // zero
    ZTypeInfo* m_pTypeInfo; // description last registered for this identity, null until then
    STypeID* m_pTarget;     // unqualified type (const form) or pointee (pointer form), else null
};
static_assert(sizeof(STypeID) == 24);

using TypeID = STypeID*;
static_assert(sizeof(TypeID) == 8);
