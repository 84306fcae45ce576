#pragma once
// Value operations of registered types: the STypeOperations tables (construct, copy-construct,
// destruct, assign, equals, less, subtract, add, multiply, divide) and the SContainerOperations
// tables of array and map types that descriptions point to.
//
// Three kinds of tables live here:
//  - the shared tables of plain values, by width and signedness (every 1-, 2-, 4- and 8-byte
//    value type of the program, every enumeration); the bodies are one or two instructions and
//    serve every type of the same width, so the many plain reflected types cost no code;
//  - the tables of the core types (numbers, ZString, the math records, TypeID, the records of
//    the second bootstrap group), with the exact bodies those types need;
//  - the tables of the maps' pairs (TPairTypeOperations) and of interface types
//    (TInterfaceTypeOperations), and the container tables of any TArray<T> or TMap<K, V>
//    (TArrayContainerOperations, TMapContainerOperations). Other class types take
//    TTypeOperations<T> of TypeRegistration.h, built from their C++ members.
//
// Null entries mean "not supported"; callers test before calling. No body reports failure.
//
// Integer division: the 32- and 64-bit divide entries truncate toward zero. Their two cases that
// the hardware traps on are given defined results instead: a zero divisor gives 0, and the most
// negative value divided by -1 gives the most negative value (the wrapped quotient, consistent
// with the modulo 2^N add, subtract and multiply entries).
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/reflection/ZVariantRef.h"

// ---- the tables of the core types -----------------------------------------------------------------
// The tables that the core descriptions point to are declared in CoreTypeOperations.h and
// defined in TypeOperations.cpp. What they do:
//
// Plain values (one body per width, shared by every type of that width):
//   g_VoidOperations: only an empty assign.
//   g_BoolOperations, g_CharOperations (= int8), g_Int8/UInt8/Int16/UInt16Operations: construct
//     stores zero, copy and assign copy the bytes, equals compares them, less is signed or
//     unsigned (bool has none); no arithmetic.
//   g_Int32/UInt32/Int64/UInt64Operations: as above, plus add, subtract and multiply modulo 2^N
//     and a signed or unsigned truncating divide (zero divisor and MIN / -1: see the top).
//   g_Float32/Float64Operations: equals is true unless a < b or a > b (a NaN operand equals
//     anything); less is true unless a >= b (a NaN operand makes it true); IEEE arithmetic.
//   g_TypeIDOperations, g_TimeOperations (ZTime, with an unsigned less): 8-byte values.
// Math records:
//   g_Float1Operations: zeroed, 16-byte copy; equals when all four lanes are equal, less when
//     all four lanes of a are below b; lane-wise arithmetic, divide = a times the hardware's
//     approximate reciprocal of b (about 12 bits). g_Float4Operations: the same without less.
//   g_Vector2/Vector3Operations, g_ColorRGB/ColorRGBAOperations: zero, copy, component-wise
//     float32 equals. g_Vector4Operations, g_Matrix33/Matrix44Operations: zero and copy.
//   g_MatrixOperations (SMatrix): zeroed, copy, multiply only: result = MatrixMultiply44 (result,
//     a, b), i.e. b applied first, then a.
//   g_Matrix43Operations: zero, copy, byte-wise equality of the 48 bytes (0.0 differs from -0.0,
//     two identical NaN patterns are equal).
//   SMatrix, float1 and ZTime may leave a constructed value as it was; they are zeroed here, so
//     a value read before it is assigned is defined.
// Strings and class records:
//   g_ZStringOperations: the empty literal, copy, release; equals and less as ZString == and <;
//     add only, concatenating into result (which already holds a string: it is assigned).
//   g_GuidOperations: zero, copy, equality of both 64-bit halves, less in field order.
//   g_GuidStringOperations: empty text and null GUID, copy, release; equal GUIDs.
//   g_ResourceIDOperations: empty URI, copy, release; equals and less compare the URIs ignoring
//     case ('A'-'Z' folded, unsigned bytes).
//   g_BitArrayOperations: empty with size 0, copy of bytes and size, frees its buffer; sizes and
//     bytes equal.
//   g_PathOperations (ZPath), g_FilePathOperations, g_StringBuilderOperations: empty with 256
//     bytes reserved; copy of the characters (ZFilePath reserves 256 first); frees the buffer.
//     ZPath and ZFilePath compare their texts and order them byte-wise.
//   g_ComponentCreatorOperations: empty name, no arguments; copy; clears the arguments and
//     releases the name; equals is always false (not even a value and its copy are equal).
//   g_ComponentInterfaceOperations: destruct only: the object's virtual destructor, no freeing.
//   g_EntityPathOperations: root id -1, no entries; copy of the 96 bytes.
//   g_ER64Operations: id -1, empty name; copy; release; equal ids and names.
//   g_ScopedER64Operations, g_ScopedRuntimePinConDescOperations: member-wise; equal when every
//     field and every scope-path entry is equal.
//   g_RuntimePinConDescOperations: all fields -1; 24-byte copy; all four fields equal.
//   g_KeyValuePairOperations (SDynamicObjectKeyValuePair): empty key and value; copy; assign key
//     then value (the held type's assign when the value's type stays, else ZVariant::Assign);
//     release key, clear value.
//   g_ArrayTypesRegistrarOperations: two empty arrays, copied and cleared together.
// Template instances: arrays are empty when constructed, copy element by element, destroy their
// elements and free their buffer; arrays of plain values, ZString and ZVariant compare element
// by element. Pairs copy and assign key and value and order by key. Maps copy their trees;
// assigning a map to itself does nothing.
#include "runtime/core/reflection/CoreTypeOperations.h"

// The table of an enumeration of size 1, 2 or 4 bytes: the integer entries of that width
// (construct, copy, assign, equals and a signed or unsigned less), no arithmetic. Null for any
// other size.
const STypeOperations* GetEnumTypeOperations(uint32_t size, bool isSigned);
// The table of a plain value type of 1, 2, 4 or 8 bytes without order or arithmetic: zero,
// byte copy, byte equality. Null for any other size.
const STypeOperations* GetPlainValueTypeOperations(uint32_t size);

// The interface types (IComponentInterface and every other interface): destruct only, which runs
// the object's virtual destructor without freeing the memory.
template <typename I>
struct TInterfaceTypeOperations {
    static void Destruct(void* value) { static_cast<I*>(value)->~I(); }
    static constexpr STypeOperations s_Operations = {nullptr, nullptr, &Destruct, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr};
};

// ---- template instances ------------------------------------------------------------------------
// Tables built from a type's own C++ members are made with TTypeOperations<T> of
// TypeRegistration.h; the pairs of the maps need their own, since their key is const.

// TPair<const K, V> (the pairs of the maps): both members default-constructed, copied and
// assigned (key first, then value; a ZVariant value through ZVariant's own assignment, which
// uses the held type's assign when the type stays the same), destroyed value first; less orders
// by the keys; no equals.
template <typename K, typename V>
struct TPairTypeOperations {
    using Pair = TPair<const K, V>;
    static void Construct(void* value) { ::new (value) Pair{K(), V()}; }
    static void CopyConstruct(void* destination, const void* source) {
        const Pair& from = *static_cast<const Pair*>(source);
        ::new (destination) Pair{from.m_key, from.m_value};
    }
    static void Destruct(void* value) {
        Pair* pair = static_cast<Pair*>(value);
        pair->m_value.~V();
        pair->m_key.~K();
    }
    static void Assign(void* destination, const void* source) {
        if (destination == source) return;
        Pair& to = *static_cast<Pair*>(destination);
        const Pair& from = *static_cast<const Pair*>(source);
        const_cast<K&>(to.m_key) = from.m_key;
        to.m_value = from.m_value;
    }
    static bool Less(const void* a, const void* b) {
        return static_cast<const Pair*>(a)->m_key < static_cast<const Pair*>(b)->m_key;
    }
    static constexpr STypeOperations s_Operations = {&Construct, &CopyConstruct, &Destruct, &Assign, nullptr,
                                                      &Less,      nullptr,        nullptr,   nullptr, nullptr};
};

// ---- container operations ---------------------------------------------------------------------

namespace type_operations_detail {
// The first element of any TArray: its inline storage when the array is in inline mode, else its
// begin pointer. One body for every element type.
void* ArrayBegin(void* array);
} // namespace type_operations_detail

// Element access of TArray<T>: begin, end, next by the element size, count, set at index (index =
// count appends a copy; a larger index first grows the array with default values; then the
// element is assigned from the referenced value, nothing when it is that value), clear (destroys
// the elements, keeps the buffer), reserve. Elements of type ZVariant are assigned with
// ZVariant::Assign (the type's own assign when the held type stays the same), so any referenced
// value, a variant included, can be stored. Resize grows with default values or destroys the
// surplus.
template <typename T>
struct TArrayContainerOperations {
    using Array = TArray<T>;
    static void* End(void* array) { return static_cast<Array*>(array)->End(); }
    static void* Next(void*, void* element) { return static_cast<T*>(element) + 1; }
    static uint32_t Count(const void* array) { return static_cast<const Array*>(array)->Size(); }
    static void Set(void* container, const ZVariantRef& source, uint32_t index) {
        Array& array = *static_cast<Array*>(container);
        if (index >= array.Size()) {
            // Copy first: the source may be an element that the growth moves.
            T copy = CopyOf(source);
            array.Resize(index + 1);
            array.Data()[index] = std::move(copy);
            return;
        }
        T* slot = array.Data() + index;
        if (static_cast<const void*>(slot) == source.m_pData) return;
        if constexpr (std::is_same_v<T, ZVariant>) {
            slot->Assign(source.m_TypeID, source.m_pData);
        } else {
            *slot = *static_cast<const T*>(source.m_pData);
        }
    }
    static T CopyOf(const ZVariantRef& source) {
        if constexpr (std::is_same_v<T, ZVariant>) {
            return ZVariant(source.m_TypeID, source.m_pData);
        } else {
            return T(*static_cast<const T*>(source.m_pData));
        }
    }
    static void Clear(void* array) { static_cast<Array*>(array)->Reset(); }
    static void Reserve(void* array, uint32_t n) { static_cast<Array*>(array)->Reserve(n); }
    static void Resize(void* array, uint32_t n) { static_cast<Array*>(array)->Resize(n); }

    static constexpr SContainerOperations s_Operations = {&type_operations_detail::ArrayBegin, &End, &Next, &Count,
                                                          &Set, &Clear, &Reserve};
};

// Element access of TMap<K, V>: begin is the first pair in key order, end the map's end
// position, next the in-order successor; set takes a reference to a TPair<const K, V>: an absent
// key inserts a copy of the pair, a present key takes the value; clear frees all nodes; reserve
// does nothing. Maps have no resize.
template <typename K, typename V>
struct TMapContainerOperations {
    using Map = TMap<K, V>;
    using Pair = TPair<const K, V>;
    static void* Begin(void* map) { return static_cast<Map*>(map)->Begin().Get(); }
    static void* End(void* map) { return static_cast<Map*>(map)->End().Get(); }
    static void* Next(void*, void* element) {
        return (++typename Map::iterator(static_cast<Pair*>(element))).Get();
    }
    static uint32_t Count(const void* map) { return uint32_t(static_cast<const Map*>(map)->Count()); }
    static void Set(void* map, const ZVariantRef& source, uint32_t) {
        const Pair& pair = *static_cast<const Pair*>(source.m_pData);
        static_cast<Map*>(map)->Insert(pair.m_key, pair.m_value);
    }
    static void Clear(void* map) { static_cast<Map*>(map)->Clear(); }
    static void Reserve(void*, uint32_t) {}

    static constexpr SContainerOperations s_Operations = {&Begin, &End, &Next, &Count, &Set, &Clear, &Reserve};
};
