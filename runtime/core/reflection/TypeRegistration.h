#pragma once
// Helpers for describing and registering a module's own types.
//
// A description is static data: a name buffer, an operation table and a ZTypeInfo (or one of
// its extensions) that points at both. Register it with GetTypeRegistry()->RegisterType when the
// module starts, or with a static ZTypeRegistrar object (the module's library must then be
// linked whole, vantor_module(... WHOLE_ARCHIVE), or the linker drops the object).
//
//   struct SDoorState { int32_t m_nOpenCount; ZString m_sName; };
//
//   static STypeNameBuffer s_DoorStateName("SDoorState");
//   static constinit STypeMember s_aDoorStateMembers[] = {
//       VANTOR_TYPE_MEMBER(SDoorState, m_nOpenCount),
//       VANTOR_TYPE_MEMBER(SDoorState, m_sName),
//   };
//   static constinit ZClassTypeInfo s_DoorStateType =
//       MakeClassTypeInfo<SDoorState>(s_DoorStateName, s_aDoorStateMembers);
//
//   void RegisterDoorTypes() { GetTypeRegistry()->RegisterType(&s_DoorStateType); }
//
// Template instances name their argument types and get their full name ("TArray<SDoorState>")
// once the arguments are registered:
//   static TTemplateTypeNameBuffer<1> s_DoorArrayName("TArray", TypeOf<SDoorState>());
//   static ZArrayTypeInfo s_DoorArrayType = MakeArrayTypeInfo<SDoorState>(s_DoorArrayName);
//
// Enumerations: MakeEnumTypeInfo<EDoorMode>(s_EDoorModeName, s_aEDoorModeEntries) with entries
// {"eOpen", 0}, ... gives the enumeration text forms of ValueText.h.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/ValueText.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

// CRC-32 (zlib polynomial) of a member name, usable at compile time: the member id.
constexpr uint32_t TypeMemberID(const char* name) { return Crc32Of(name); }
static_assert(TypeMemberID("m_nSize") == 0xDA61D51Du);

// ---- operation tables from C++ semantics -----------------------------------------------------

// The operation table of T as C++ defines its operations: construct with T(), copy with the copy
// constructor, destruct with the destructor (null for trivially destructible types), assign with
// operator=, equals with ==, less with <, and the arithmetic entries with - + * / when T has
// them. Operations T lacks are null.
template <typename T>
struct TTypeOperations {
    static void Construct(void* value) { new (value) T(); }
    static void CopyConstruct(void* destination, const void* source) { new (destination) T(*static_cast<const T*>(source)); }
    static void Destruct(void* value) { static_cast<T*>(value)->~T(); }
    static void Assign(void* destination, const void* source) { *static_cast<T*>(destination) = *static_cast<const T*>(source); }
    static bool Equals(const void* a, const void* b) {
        return bool(*static_cast<const T*>(a) == *static_cast<const T*>(b));
    }
    static bool Less(const void* a, const void* b) { return bool(*static_cast<const T*>(a) < *static_cast<const T*>(b)); }
    static void Subtract(const void* a, const void* b, void* r) {
        *static_cast<T*>(r) = T(*static_cast<const T*>(a) - *static_cast<const T*>(b));
    }
    static void Add(const void* a, const void* b, void* r) {
        *static_cast<T*>(r) = T(*static_cast<const T*>(a) + *static_cast<const T*>(b));
    }
    static void Multiply(const void* a, const void* b, void* r) {
        *static_cast<T*>(r) = T(*static_cast<const T*>(a) * *static_cast<const T*>(b));
    }
    static void Divide(const void* a, const void* b, void* r) {
        *static_cast<T*>(r) = T(*static_cast<const T*>(a) / *static_cast<const T*>(b));
    }

    static constexpr bool kEquals = requires(const T& a) { bool(a == a); };
    static constexpr bool kLess = requires(const T& a) { bool(a < a); };
    static constexpr bool kArithmetic = !std::is_same_v<T, bool> && !std::is_enum_v<T> &&
                                        requires(const T& a) {
                                            { a - a } -> std::convertible_to<T>;
                                            { a + a } -> std::convertible_to<T>;
                                            { a * a } -> std::convertible_to<T>;
                                            { a / a } -> std::convertible_to<T>;
                                        };

    // Only the bodies T supports are instantiated.
    static constexpr STypeOperations MakeTable() {
        STypeOperations table{};
        if constexpr (std::is_default_constructible_v<T>) table.m_pConstruct = &Construct;
        if constexpr (std::is_copy_constructible_v<T>) table.m_pCopyConstruct = &CopyConstruct;
        if constexpr (!std::is_trivially_destructible_v<T>) table.m_pDestruct = &Destruct;
        if constexpr (std::is_copy_assignable_v<T>) table.m_pAssign = &Assign;
        if constexpr (kEquals) table.m_pEquals = &Equals;
        if constexpr (kLess) table.m_pLess = &Less;
        if constexpr (kArithmetic) {
            table.m_pSubtract = &Subtract;
            table.m_pAdd = &Add;
            table.m_pMultiply = &Multiply;
            table.m_pDivide = &Divide;
        }
        return table;
    }

    static constexpr STypeOperations s_Table = MakeTable();
};

// ---- descriptions ---------------------------------------------------------------------------

// STypeNameBuffer or TTemplateTypeNameBuffer<N>.
template <typename TBuffer>
concept CTypeNameBuffer = requires(TBuffer& buffer) {
    { buffer.m_nPendingArguments } -> std::convertible_to<uint8_t>;
    { buffer.m_szName + 0 } -> std::same_as<char*>;
};

// A type with only the common part.
template <typename T, CTypeNameBuffer TBuffer>
constexpr ZTypeInfo MakeTypeInfo(TBuffer& name, const STypeOperations* operations = &TTypeOperations<T>::s_Table,
                                 uint32_t flags = 0, TypeParseFunction parse = nullptr,
                                 TypeFormatFunction format = nullptr) {
    return ZTypeInfo{operations, uint16_t(sizeof(T)), uint16_t(alignof(T)), flags, name.m_szName, TypeOf<T>(),
                     parse,      format};
}

// A member record; the id is the CRC-32 of the name.
constexpr STypeMember MakeTypeMember(const char* name, TypeID type, int64_t offset, uint8_t flags = 0) {
    return STypeMember{name, TypeMemberID(name), type, offset, flags, {}, nullptr};
}
#define VANTOR_TYPE_MEMBER(Class, member)                                                                     \
    MakeTypeMember(#member, TypeOf<decltype(Class::member)>(), int64_t(offsetof(Class, member)))

// A class with members (and optionally bases, interfaces, constructors and handlers).
template <typename T, CTypeNameBuffer TBuffer, size_t M>
constexpr ZClassTypeInfo MakeClassTypeInfo(TBuffer& name, STypeMember (&members)[M],
                                           const STypeOperations* operations = &TTypeOperations<T>::s_Table,
                                           TypeParseFunction parse = nullptr, TypeFormatFunction format = nullptr) {
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<T>(name, operations, TYPEINFO_CLASS, parse, format);
    info.m_nMemberCount = uint16_t(M);
    info.m_pMembers = members;
    return info;
}

// An enumeration with its entries; 1-, 2- and 4-byte enumerations.
template <typename E, CTypeNameBuffer TBuffer, size_t N>
constexpr ZEnumTypeInfo MakeEnumTypeInfo(TBuffer& name, const SEnumEntry (&entries)[N],
                                         const STypeOperations* operations = &TTypeOperations<E>::s_Table) {
    static_assert(std::is_enum_v<E> && (sizeof(E) == 1 || sizeof(E) == 2 || sizeof(E) == 4));
    ZEnumTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<E>(name, operations, TYPEINFO_ENUM, &ParseEnumValue, &FormatEnumValue);
    info.m_pFirstEntry = entries;
    info.m_pEndEntry = entries + N;
    return info;
}

// TArray<T>: 24 bytes, container and array flags, the element type and TArray<T>'s container
// operations and resize (TypeOperations.h).
template <typename T, uint8_t N>
constexpr ZArrayTypeInfo MakeArrayTypeInfo(TTemplateTypeNameBuffer<N>& name,
                                           const STypeOperations* operations = &TTypeOperations<TArray<T>>::s_Table) {
    ZArrayTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<TArray<T>>(name, operations, TYPEINFO_CONTAINER | TYPEINFO_ARRAY);
    info.m_pElementType = TypeOf<T>();
    info.m_pContainerOperations = &TArrayContainerOperations<T>::s_Operations;
    info.m_pResize = &TArrayContainerOperations<T>::Resize;
    return info;
}

// TMap<K, V>: 40 bytes, container and map flags, the pair type TPair<const K, V> (describe it with
// TPairTypeOperations<K, V>, members "m_key" and "m_value") and TMap's container operations.
template <typename K, typename V>
constexpr ZMapTypeInfo MakeMapTypeInfo(TTemplateTypeNameBuffer<2>& name,
                                       const STypeOperations* operations = &TTypeOperations<TMap<K, V>>::s_Table) {
    ZMapTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<TMap<K, V>>(name, operations, TYPEINFO_CONTAINER | TYPEINFO_MAP);
    info.m_pPairType = TypeOf<TPair<const K, V>>();
    info.m_pContainerOperations = &TMapContainerOperations<K, V>::s_Operations;
    return info;
}

// ---- static registration --------------------------------------------------------------------

// Registers a module's descriptions in order with ZTypeRegistry::RegisterTypeOnce, so that a
// description of a template instance that is already registered (by the core or by another
// module) stays as it is. Creates the registry, with the core types, first.
inline void RegisterTypesOnce(std::initializer_list<ZTypeInfo*> types) {
    ZTypeRegistry* registry = GetTypeRegistry();
    for (ZTypeInfo* type : types) registry->RegisterTypeOnce(type);
}

// Registers a description when the object is constructed (in a static initialiser).
class ZTypeRegistrar {
public:
    explicit ZTypeRegistrar(ZTypeInfo* type) { GetTypeRegistry()->RegisterType(type); }
};
