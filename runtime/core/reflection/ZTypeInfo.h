#pragma once
// Type descriptions: what the engine knows about a registered type.
//
// A ZTypeInfo is static data of the module that owns the type. Its common part holds the value
// operations (STypeOperations), size, alignment, flags, the name, the identity it describes and
// the two text functions. Classes, enumerations, arrays and maps carry an extension right after
// the common part (ZClassTypeInfo, ZEnumTypeInfo, ZArrayTypeInfo, ZMapTypeInfo); the flags say
// which one is there.
//
// Names live in writable 255-byte name buffers (STypeNameBuffer, TTemplateTypeNameBuffer). The
// byte before the name holds N, the number of template arguments still to be appended to it,
// and the N argument TypeIDs lie before that byte. A template instance starts with only the
// template's name ("TArray"); GetFullName appends "<A>" or "<A,B>" the first time all arguments
// have names, giving for example "TMap<ZString,TArray<ZString>>". A non-template type has 0
// there. Descriptions are written only during registration; see ZTypeRegistry.h for locking.
//
// See TypeRegistration.h for the helpers that build descriptions of a module's own types.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/reflection/TypeID.h"

template <typename T>
class TArray;

// ---- flags ----------------------------------------------------------------------------------

enum ETypeInfoFlags : uint32_t {
    TYPEINFO_CLASS = 0x0004,       // ZClassTypeInfo
    TYPEINFO_ENUM = 0x0008,        // ZEnumTypeInfo
    TYPEINFO_CONTAINER = 0x0010,   // with TYPEINFO_ARRAY on every TArray, with TYPEINFO_MAP on every TMap
    TYPEINFO_ARRAY = 0x0020,       // ZArrayTypeInfo
    TYPEINFO_MAP = 0x0200,         // ZMapTypeInfo
    TYPEINFO_FUNDAMENTAL = 0x0400, // the integer types, float32, float64, char and bool
};

// ---- value operations -------------------------------------------------------------------------

// Ten operations in this slot order; a null entry means the operation is not supported, and
// callers test before calling. All take pointers to values of the described type; the
// arithmetic entries write their result (a valid value of the type) to the third argument.
struct STypeOperations {
    void (*m_pConstruct)(void* value);                          // default-construct in raw storage
    void (*m_pCopyConstruct)(void* destination, const void* source);
    void (*m_pDestruct)(void* value);
    void (*m_pAssign)(void* destination, const void* source);
    bool (*m_pEquals)(const void* a, const void* b);
    bool (*m_pLess)(const void* a, const void* b);              // a orders before b
    void (*m_pSubtract)(const void* a, const void* b, void* result);
    void (*m_pAdd)(const void* a, const void* b, void* result);
    void (*m_pMultiply)(const void* a, const void* b, void* result);
    void (*m_pDivide)(const void* a, const void* b, void* result);
};
static_assert(sizeof(STypeOperations) == 80);
static_assert(offsetof(STypeOperations, m_pConstruct) == 0 && offsetof(STypeOperations, m_pCopyConstruct) == 8 &&
              offsetof(STypeOperations, m_pDestruct) == 16 && offsetof(STypeOperations, m_pAssign) == 24 &&
              offsetof(STypeOperations, m_pEquals) == 32 && offsetof(STypeOperations, m_pLess) == 40 &&
              offsetof(STypeOperations, m_pSubtract) == 48 && offsetof(STypeOperations, m_pAdd) == 56 &&
              offsetof(STypeOperations, m_pMultiply) == 64 && offsetof(STypeOperations, m_pDivide) == 72);

// Element access shared by array types (TArray) and map types (TMap), seven entries in this order.
struct SContainerOperations {
    void* (*m_pBegin)(void* container);               // first element (maps: first pair in key order)
    void* (*m_pEnd)(void* container);                 // end position
    void* (*m_pNext)(void* container, void* element); // following element
    uint32_t (*m_pCount)(const void* container);
    // Arrays: assigns the referenced value to element index (index = count appends, a larger
    // index grows the array first). Maps: source refers to a pair; an absent key inserts it, a
    // present key takes its value; index is not used.
    void (*m_pSet)(void* container, const ZVariantRef& source, uint32_t index);
    void (*m_pClear)(void* container);                // destroys the elements, count 0
    void (*m_pReserve)(void* container, uint32_t n);  // room for n elements (maps: nothing)
};
static_assert(sizeof(SContainerOperations) == 56);

class ZTypeInfo;

// Text functions. parse reads text into the value and answers whether it succeeded. format
// writes the value's text into buffer and answers the number of characters written, or -1 when
// the text with its terminating zero does not fit (the result of FormatToBuffer). The
// specification is the text after the comma of a formatting placeholder, empty when there is
// none.
using TypeParseFunction = bool (*)(void* value, const ZTypeInfo* type, const ZString& text);
using TypeFormatFunction = int32_t (*)(const void* value, const ZTypeInfo* type, char* buffer, size_t size,
                                       const ZString& specification);

// ---- name buffers ---------------------------------------------------------------------------

inline constexpr size_t kTypeNameBufferSize = 255;   // name and its terminating zero
inline constexpr uint8_t kTypeNameUnrepresentable = 0xFF; // pending byte of a name that can't fit

// The name of a non-template type: a zero byte (no pending arguments) and the name.
struct STypeNameBuffer {
    uint8_t m_nPendingArguments = 0;
    char m_szName[kTypeNameBufferSize] = {};

    template <size_t L>
    consteval STypeNameBuffer(const char (&name)[L]) {
        static_assert(L <= kTypeNameBufferSize, "type names have at most 254 characters");
        for (size_t i = 0; i < L; ++i) m_szName[i] = name[i];
    }
};
static_assert(sizeof(STypeNameBuffer) == 256 && offsetof(STypeNameBuffer, m_szName) == 1);

// The name of a template instance: the argument identities in order, the count of arguments
// still to be appended (N until the name is complete, then 0) and the template's name.
template <uint8_t N>
struct TTemplateTypeNameBuffer {
    static_assert(N >= 1 && N < kTypeNameUnrepresentable);
    TypeID m_aArguments[N] = {};
    uint8_t m_nPendingArguments = N;
    char m_szName[kTypeNameBufferSize] = {};

    template <size_t L, typename... Args>
    consteval TTemplateTypeNameBuffer(const char (&name)[L], Args... arguments) : m_aArguments{arguments...} {
        static_assert(L <= kTypeNameBufferSize, "type names have at most 254 characters");
        static_assert(sizeof...(Args) == N, "one TypeID per template argument");
        for (size_t i = 0; i < L; ++i) m_szName[i] = name[i];
    }
};
static_assert(offsetof(TTemplateTypeNameBuffer<1>, m_nPendingArguments) == 8 &&
              offsetof(TTemplateTypeNameBuffer<1>, m_szName) == 9);
static_assert(offsetof(TTemplateTypeNameBuffer<2>, m_nPendingArguments) == 16 &&
              offsetof(TTemplateTypeNameBuffer<2>, m_szName) == 17);

// ---- class records --------------------------------------------------------------------------

// Flag bit of STypeMember::m_nFlags that ZTypeInfo::CollectFlaggedMembers looks for.
inline constexpr uint8_t kTypeMemberFlagCollected = 0x40;

struct STypeMember {
    const char* m_pName;
    uint32_t m_nID;       // CRC-32 (zlib polynomial) of the name; see TypeMemberID
    TypeID m_pType;
    int64_t m_nOffset;    // byte offset in the object
    uint8_t m_nFlags;
    // The rest belongs to the entity system's use of class descriptions; carried, never read here.
    uint8_t m_aEntityFlags[7];
    const void* m_pEntityData;
};
static_assert(sizeof(STypeMember) == 48);
static_assert(offsetof(STypeMember, m_pName) == 0 && offsetof(STypeMember, m_nID) == 8 &&
              offsetof(STypeMember, m_pType) == 16 && offsetof(STypeMember, m_nOffset) == 24 &&
              offsetof(STypeMember, m_nFlags) == 32 && offsetof(STypeMember, m_pEntityData) == 40);

// Unpacks the arguments of a call for one signature and calls the callable (laid out as a
// ZDelegate: method, adjustment, function, object) with them; sets result to the empty variant.
// first..last is a range of ZVariantRef arguments.
using CallInvoker = void (*)(ZVariant* result, const void* callable, const ZVariantRef* first,
                             const ZVariantRef* last);

// A call signature: the parameter count, the invoker, the return type and then one TypeID per
// parameter (TCallSignature<N> lays them out).
struct SCallSignature {
    uint32_t m_nParameterCount;
    CallInvoker m_pInvoker;
    TypeID m_pReturnType;

    const TypeID* GetParameters() const { return reinterpret_cast<const TypeID*>(this + 1); }
};
static_assert(sizeof(SCallSignature) == 24 && offsetof(SCallSignature, m_pInvoker) == 8 &&
              offsetof(SCallSignature, m_pReturnType) == 16);

template <uint32_t N>
struct TCallSignature {
    SCallSignature m_Header;
    TypeID m_aParameters[N];
};
static_assert(offsetof(TCallSignature<1>, m_aParameters) == sizeof(SCallSignature));

// A constructor of a class from one argument: called as a member function on the destination
// storage ({method, adjustment} as in ZDelegate).
struct STypeConstructor {
    uintptr_t m_nFunction;
    int64_t m_nAdjustment; // zero for every core type
    const SCallSignature* m_pSignature;
};
static_assert(sizeof(STypeConstructor) == 24);

// A base class or an interface of a class and its byte offset in the object.
struct STypeBase {
    TypeID m_pType;
    int64_t m_nOffset;
};
static_assert(sizeof(STypeBase) == 16);

// A handler record of the entity system; read only by ZTypeInfo::CollectHandlers. The entity
// system knows the delegate's real signature.
struct STypeHandler {
    uint32_t m_nID;
    ZDelegate<void()> m_Handler;
};
static_assert(sizeof(STypeHandler) == 40 && offsetof(STypeHandler, m_Handler) == 8);

// One named value of an enumeration.
struct SEnumEntry {
    const char* m_pName;
    int32_t m_nValue;
};
static_assert(sizeof(SEnumEntry) == 16);

class ZClassTypeInfo;
class ZEnumTypeInfo;
class ZArrayTypeInfo;
class ZMapTypeInfo;
class ZTypeRegistry;

// Where ZTypeInfo::FindMember found a member: the offset of the sub-object that declares it and
// the member record; {0, null} when not found.
struct SFoundTypeMember {
    int64_t m_nBaseOffset;
    const STypeMember* m_pMember;
};

// ---- the description --------------------------------------------------------------------------

class ZTypeInfo {
public:
    const STypeOperations* m_pOperations; // null when the type has none (TStringLiteral)
    uint16_t m_nSize;
    uint16_t m_nAlignment;                // value storage reads its low byte
    uint32_t m_nFlags;                    // ETypeInfoFlags
    char* m_pName;                        // inside an STypeNameBuffer or TTemplateTypeNameBuffer
    TypeID m_pTypeID;                     // the identity this describes
    TypeParseFunction m_pParse;           // null: no text form to read
    TypeFormatFunction m_pFormat;         // null: the full name is printed instead

    bool IsClass() const { return (m_nFlags & TYPEINFO_CLASS) != 0; }
    bool IsEnum() const { return (m_nFlags & TYPEINFO_ENUM) != 0; }
    bool IsArray() const { return (m_nFlags & TYPEINFO_ARRAY) != 0; }
    bool IsMap() const { return (m_nFlags & TYPEINFO_MAP) != 0; }
    bool IsFundamental() const { return (m_nFlags & TYPEINFO_FUNDAMENTAL) != 0; }

    // The extension, or null when the flags say there is none.
    const ZClassTypeInfo* AsClass() const;
    const ZEnumTypeInfo* AsEnum() const;
    const ZArrayTypeInfo* AsArray() const;
    const ZMapTypeInfo* AsMap() const;

    // The full name, completing a template name on first use (under the registry lock); "" while
    // an argument type is not registered or has an empty name, and for a template name that
    // would not fit its 255-byte buffer (reported once on the debug output; the type then stays
    // unnamed rather than being cut short).
    const char* GetFullName();

    // The member called name (byte-wise, case-sensitive) of the class or of one of its bases,
    // with the offset of the sub-object that declares it; own members shadow base members.
    SFoundTypeMember FindMember(int64_t baseOffset, const char* name) const;
    // Appends the handler records of the bases (first) and then of the class itself.
    void CollectHandlers(TArray<const STypeHandler*>& out) const;
    // Appends the members whose flags have kTypeMemberFlagCollected, bases first.
    void CollectFlaggedMembers(TArray<const STypeMember*>& out) const;
    // The description of base number index when it is a class, else null.
    ZTypeInfo* GetBaseClass(uint32_t index) const;
    // The byte offset of the given interface or base inside an object of the class, or -1.
    int64_t FindInterfaceOffset(TypeID type) const;

    // Text form of a value of this type (ValueText.cpp): the format function, or the full name.
    ZString ToString(const void* value, const ZString& specification) const;
    ZString ToString(const void* value) const;
    int32_t FormatValue(char* buffer, size_t size, const void* value, const ZString& specification) const;
    int32_t FormatValue(char* buffer, size_t size, const void* value) const;
    // Reads the value from text with the parse function; false when the type has none.
    bool Parse(void* value, const ZString& text) const;

private:
    friend class ZTypeRegistry;
    // Completes the name in place; the caller holds the registry lock.
    const char* CompleteName();
};
static_assert(sizeof(ZTypeInfo) == 48);
static_assert(offsetof(ZTypeInfo, m_pOperations) == 0 && offsetof(ZTypeInfo, m_nSize) == 8 &&
              offsetof(ZTypeInfo, m_nAlignment) == 10 && offsetof(ZTypeInfo, m_nFlags) == 12 &&
              offsetof(ZTypeInfo, m_pName) == 16 && offsetof(ZTypeInfo, m_pTypeID) == 24 &&
              offsetof(ZTypeInfo, m_pParse) == 32 && offsetof(ZTypeInfo, m_pFormat) == 40);

// Class extension (TYPEINFO_CLASS): counts, then the arrays.
class ZClassTypeInfo : public ZTypeInfo {
public:
    uint16_t m_nMemberCount;
    uint16_t m_nConstructorCount;
    uint16_t m_nBaseCount;
    uint16_t m_nInterfaceCount;
    uint16_t m_nHandlerCount;
    const STypeMember* m_pMembers;
    const STypeConstructor* m_pConstructors;
    const STypeBase* m_pBases;
    const STypeBase* m_pInterfaces;
    const STypeHandler* m_pHandlers;
};

// Enumeration extension (TYPEINFO_ENUM): the entries [first, end). The size is 1, 2 or 4.
class ZEnumTypeInfo : public ZTypeInfo {
public:
    const SEnumEntry* m_pFirstEntry;
    const SEnumEntry* m_pEndEntry;
};

// Array extension (TYPEINFO_ARRAY, TArray types).
class ZArrayTypeInfo : public ZTypeInfo {
public:
    TypeID m_pElementType;
    const SContainerOperations* m_pContainerOperations;
    void (*m_pResize)(void* array, uint32_t count); // grows with default values or drops the surplus
};

// Map extension (TYPEINFO_MAP, TMap types): TPair<const K, V> with "m_key" at 0, "m_value" at 16.
class ZMapTypeInfo : public ZTypeInfo {
public:
    TypeID m_pPairType;
    const SContainerOperations* m_pContainerOperations;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(ZClassTypeInfo) == 104 && offsetof(ZClassTypeInfo, m_nMemberCount) == 48 &&
              offsetof(ZClassTypeInfo, m_nConstructorCount) == 50 && offsetof(ZClassTypeInfo, m_nBaseCount) == 52 &&
              offsetof(ZClassTypeInfo, m_nInterfaceCount) == 54 && offsetof(ZClassTypeInfo, m_nHandlerCount) == 56 &&
              offsetof(ZClassTypeInfo, m_pMembers) == 64 && offsetof(ZClassTypeInfo, m_pConstructors) == 72 &&
              offsetof(ZClassTypeInfo, m_pBases) == 80 && offsetof(ZClassTypeInfo, m_pInterfaces) == 88 &&
              offsetof(ZClassTypeInfo, m_pHandlers) == 96);
static_assert(sizeof(ZEnumTypeInfo) == 64 && offsetof(ZEnumTypeInfo, m_pFirstEntry) == 48 &&
              offsetof(ZEnumTypeInfo, m_pEndEntry) == 56);
static_assert(sizeof(ZArrayTypeInfo) == 72 && offsetof(ZArrayTypeInfo, m_pElementType) == 48 &&
              offsetof(ZArrayTypeInfo, m_pContainerOperations) == 56 && offsetof(ZArrayTypeInfo, m_pResize) == 64);
static_assert(sizeof(ZMapTypeInfo) == 64 && offsetof(ZMapTypeInfo, m_pPairType) == 48 &&
              offsetof(ZMapTypeInfo, m_pContainerOperations) == 56);
#pragma GCC diagnostic pop

inline const ZClassTypeInfo* ZTypeInfo::AsClass() const {
    return IsClass() ? static_cast<const ZClassTypeInfo*>(this) : nullptr;
}
inline const ZEnumTypeInfo* ZTypeInfo::AsEnum() const {
    return IsEnum() ? static_cast<const ZEnumTypeInfo*>(this) : nullptr;
}
inline const ZArrayTypeInfo* ZTypeInfo::AsArray() const {
    return IsArray() ? static_cast<const ZArrayTypeInfo*>(this) : nullptr;
}
inline const ZMapTypeInfo* ZTypeInfo::AsMap() const {
    return IsMap() ? static_cast<const ZMapTypeInfo*>(this) : nullptr;
}

// The description registered for an identity taken as it stands, or null.
inline ZTypeInfo* GetTypeInfo(TypeID type) { return type != nullptr ? type->m_pTypeInfo : nullptr; }

// True when a value of type source may be passed where type expected is declared: a
// ZGuidString where a ZString is expected; anything where a ZVariant or ZVariantRef (or their
// const forms) is expected; a string literal or char* where a char* is expected; a ZGuid or
// ZRepositoryID where either is expected; a T* where a const T* is expected (not the reverse,
// at every pointer level); otherwise the unqualified types must be the same.
bool IsTypeCompatible(TypeID source, TypeID expected);

// ---- scrambled name blocks --------------------------------------------------------------------

// Registration code may keep blocks of name text scrambled in the program's data and unscramble
// each block in place once, right after registering the type that uses it. The state starts at
// kNameScrambleSeed; for each byte b: t = b ^ low byte of the state; the byte becomes t rotated
// left by kNameScrambleRotation within 8 bits; the state is rotated left by the same count
// within 32 bits and XORed with b. Returns the final state.
inline constexpr uint32_t kNameScrambleSeed = 0x6D2B79F5u;
inline constexpr uint32_t kNameScrambleRotation = 3;
uint32_t UnscrambleInPlace(char* buffer, size_t length);
// The same on a copy; the result is interned.
ZString UnscrambleToString(const char* bytes, size_t length);
// The inverse of UnscrambleInPlace, for the tools that produce the stored blocks.
uint32_t ScrambleInPlace(char* buffer, size_t length);
