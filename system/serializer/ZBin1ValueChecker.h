#pragma once
// ZBin1ValueChecker: checks a relocated BIN1 data block against the type of its root value and
// marks its arrays and strings as not owned. Used by the binary deserializer's checked reads.
//
// The walk follows the value by its type description, without recursion (a work list), and
// visits each value reached through a variant once per (address, type) and each element of
// array storage once per element type (arrays sharing storage, however long each, walk each
// element once), so cycles and shared values end. It checks:
//   - variants: the type is one the image's type-id segments named; a value of a registered
//     type is present, inside the block, aligned and with room for the type (a void variant may
//     keep a pointer into the block, as an unknown type name leaves it);
//   - strings: the characters lie inside the block and end with a zero byte at their length;
//   - type ids: one the image named;
//   - arrays: begin and end inside the block, begin aligned for the element type, a whole number
//     of elements between them (or both null);
//   - booleans: 0 or 1; values of types the format does not carry (maps, pointers ...): zero;
//   - no two values share bytes, except equal strings sharing characters; no value's bytes lie
//     in a string's characters.
// It rewrites each array's capacity word to its end with the not-owned bit (bit 63) and each
// string's length word to the borrowed form (bit 30), so that neither is freed or reallocated as
// heap memory of its own.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"

class ZTypeInfo;

class ZBin1ValueChecker {
public:
    // data: the relocated block of size bytes; imageTypes: the type ids the image named, sorted
    // by address.
    ZBin1ValueChecker(uint8_t* data, uint64_t size, const TArray<TypeID>& imageTypes);

    // Checks and marks the value at the block's start as a value of root; false with the reason
    // in GetErrorText.
    bool Check(const ZTypeInfo* root);
    const ZString& GetErrorText() const { return m_sError; }

private:
    struct SWorkItem {
        uint8_t* m_pValue;
        const ZTypeInfo* m_pType;
    };

    bool Visit(uint8_t* value, const ZTypeInfo* type);
    bool Claim(const uint8_t* at, uint64_t length, const ZTypeInfo* type);
    bool InBlock(const uint8_t* at, uint64_t length) const;
    bool IsImageType(TypeID type) const;
    // True for types whose every byte is a number or an enumeration (no booleans, pointers,
    // strings, arrays or variants): their storage is claimed whole and not walked.
    bool IsPlain(const ZTypeInfo* type);
    bool FirstVisit(const uint8_t* at, const ZTypeInfo* type);
    bool CheckCharacterRuns();
    uint64_t OffsetOf(const uint8_t* at) const { return uint64_t(at - m_pData); }
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    uint8_t* m_pData;
    uint64_t m_nSize;
    const TArray<TypeID>& m_aImageTypes;
    TArray<SWorkItem> m_aWork;
    TArray<uint64_t> m_aClaimed; // one bit per byte of the block
    TArray<TPair<const uint8_t*, uint64_t>> m_aCharacterRuns;
    THashMap<TPair<uint64_t, uint64_t>, uint8_t> m_Visited;
    // Array storage walked so far: (first element, element type) -> end of the elements walked.
    THashMap<TPair<uint64_t, uint64_t>, uint64_t> m_ArrayExtents;
    THashMap<uint64_t, uint8_t> m_PlainTypes; // type address -> 1 plain, 2 not plain, 3 being decided
    const ZTypeInfo* m_pLastPlainQuery = nullptr;
    bool m_bLastPlainAnswer = false;
    ZString m_sError;
};
