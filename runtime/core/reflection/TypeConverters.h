#pragma once
// The value converters kept by the type registry (ITypeConverter.h), and the call-signature
// invokers that constructor conversion and the reflected one-parameter functions use.
//
//  - TSimpleTypeConverter<From, To>: one for each ordered pair of the ten arithmetic types,
//    registered at start-up by RegisterNumericConverters; converts by ConvertNumber
//    (NumericConversion.h).
//  - ZConstructorTypeConverter: made on demand by ZTypeRegistry::FindConverter when the
//    destination class has a constructor that takes the source type; runs that constructor on
//    the destination storage.
//  - ZArrayTypeConverter: made on demand between two array types whose element types convert;
//    converts element by element.
//
// ZTypeRegistry::FindConverter (source, destination), under the registry lock:
//  1. both ids unqualified; a converter in the map for the pair is returned;
//  2. a destination class with a constructor that takes the source (FindConstructor) gets a
//     constructor converter;
//  3. two array types get an array converter when their element types have one (found the same
//     way). An array of ZVariant or ZVariantRef elements converts each element by the type it
//     holds, so it gets an array converter for every destination element type (an element
//     whose held type has no converter becomes a default value);
//  4. otherwise null (not remembered: the search is repeated on the next call).
// Made converters come from the registry's pools (then its heap) and live as long as it does.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/NumericConversion.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariantRef.h"

// Converts a From at the source to a To in the destination storage.
template <typename From, typename To>
class TSimpleTypeConverter final : public ITypeConverter {
public:
    void Convert(void* destination, const ZVariantRef& source) override {
        From value;
        std::memcpy(&value, source.m_pData, sizeof value);
        const To result = ConvertNumber<To>(value);
        std::memcpy(destination, &result, sizeof result);
    }
};

// Constructs the destination class from the source with constructor number m_nConstructorIndex
// of its description.
class ZConstructorTypeConverter final : public ITypeConverter {
public:
    ZConstructorTypeConverter(const ZClassTypeInfo* destinationType, int32_t constructorIndex)
        : m_pDestinationType(destinationType), m_nConstructorIndex(constructorIndex) {}

    void Convert(void* destination, const ZVariantRef& source) override;

    const ZClassTypeInfo* m_pDestinationType;
    int32_t m_nConstructorIndex = -1;
};
static_assert(sizeof(ZConstructorTypeConverter) <= kConstructorConverterSlotSize);

// Converts an array element by element: the destination is constructed, resized to the source's
// count, and each element is converted by the element converter (for a source array of ZVariant
// or ZVariantRef, by the converter of the type each element holds).
class ZArrayTypeConverter final : public ITypeConverter {
public:
    ZArrayTypeConverter(const ZArrayTypeInfo* sourceType, const ZArrayTypeInfo* destinationType,
                        ITypeConverter* elementConverter)
        : m_pSourceType(sourceType), m_pDestinationType(destinationType), m_pElementConverter(elementConverter) {}

    void Convert(void* destination, const ZVariantRef& source) override;

    const ZArrayTypeInfo* m_pSourceType;
    const ZArrayTypeInfo* m_pDestinationType;
    ITypeConverter* m_pElementConverter; // null for a source of variant elements
};
static_assert(sizeof(ZArrayTypeConverter) <= kArrayConverterSlotSize);

// The index of the first constructor in [first, last) whose signature takes exactly count
// arguments of the given types (each equal to its parameter after unqualifying both, or a
// TStringLiteral argument for a const char* parameter), or -1.
int32_t FindConstructor(const STypeConstructor* first, const STypeConstructor* last, const TypeID* arguments,
                        uint32_t count);
// The same over a class description's constructors; -1 for null or a type without the class flag.
int32_t FindConstructor(const ZTypeInfo* type, const TypeID* arguments, uint32_t count);

// Finds the converter for the pair (source, destination) (ZTypeRegistry::FindConverter) and
// constructs the destination value from the source with it. False, with the destination left
// untouched, when there is no converter.
bool ConvertValue(void* destination, TypeID destinationType, const ZVariantRef& source);

// ---- call-signature invokers --------------------------------------------------------------------
// Each calls the callable (laid out as a ZDelegate: method, adjustment, function, object; with
// an object the method runs on object + adjustment, else the function is called) with the first
// argument of [first, last), passed as the signature's parameter needs it, and leaves result as
// the empty variant. Nothing is called when the range is empty.

// The address of the argument's value (const class references).
void InvokeWithReference(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last);
// The 8-byte value read from the argument's value (uint64 and other 8-byte values).
void InvokeWithValue8(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last);
// A string literal's character pointer, else the const char* read from the argument's value.
void InvokeWithCString(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last);
// The address of the argument reference itself, read as a ZVariant (same layout):
// const ZVariant& and const ZVariantRef& parameters.
void InvokeWithVariant(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last);
// The address of a temporary copy of the argument's 16 bytes (16-byte records by value).
void InvokeWithValue16(ZVariant* result, const void* callable, const ZVariantRef* first, const ZVariantRef* last);

// ---- constructor records -----------------------------------------------------------------------
// A class description lists the constructors (from one argument) that constructor conversion may
// use. MakeTypeConstructor<A>(function) makes the record of a function that constructs the class
// in the destination storage from an argument of type A, with the signature and invoker that
// pass A the way the function takes it:
//   - 8-byte integers, enumerations and pointers by value (const char* by InvokeWithCString, so a
//     string literal is accepted too);
//   - ZVariant and ZVariantRef as the argument reference itself (InvokeWithVariant);
//   - 16-byte records as the address of a copy (InvokeWithValue16);
//   - everything else as a const reference (InvokeWithReference).
// The record's method word is the function's address, and a method word with bit 0 set means a
// virtual function: declare the functions VANTOR_CONSTRUCTOR_FUNCTION so that they lie at even
// addresses in every build (unoptimised builds otherwise pack free functions at any address).
#define VANTOR_CONSTRUCTOR_FUNCTION __attribute__((aligned(2)))

namespace type_converters_detail {
template <typename A>
constexpr bool ArgumentByValue() {
    if constexpr (std::is_integral_v<A> || std::is_enum_v<A> || std::is_pointer_v<A>) {
        return sizeof(A) == 8;
    } else {
        return false; // also for classes that are only declared here
    }
}
} // namespace type_converters_detail

template <typename A>
inline constexpr bool kConstructorArgumentByValue = type_converters_detail::ArgumentByValue<A>();

template <typename A>
using TConstructorArgument = std::conditional_t<kConstructorArgumentByValue<A>, A, const A&>;

template <typename A>
constexpr CallInvoker SelectConstructorInvoker() {
    if constexpr (std::is_same_v<A, const char*>) {
        return &InvokeWithCString;
    } else if constexpr (kConstructorArgumentByValue<A>) {
        return &InvokeWithValue8;
    } else if constexpr (std::is_same_v<A, ZVariant> || std::is_same_v<A, ZVariantRef>) {
        return &InvokeWithVariant;
    } else if constexpr (sizeof(A) == 16 && std::is_trivially_copyable_v<A>) {
        return &InvokeWithValue16;
    } else {
        return &InvokeWithReference;
    }
}

// The signature of a constructor from one A: no result, one parameter (A by value, else const A).
template <typename A, CallInvoker Invoker>
struct TConstructorSignature {
    static constexpr TCallSignature<1> s_Signature = {
        {1, Invoker, TypeOf<void>()}, {kConstructorArgumentByValue<A> ? TypeOf<A>() : TypeOf<const A>()}};
};

template <typename A>
using TConstructorFunction = void (*)(void* destination, TConstructorArgument<A> argument);

template <typename A>
STypeConstructor MakeTypeConstructor(TConstructorFunction<A> function) {
    return STypeConstructor{reinterpret_cast<uintptr_t>(function), 0,
                            &TConstructorSignature<A, SelectConstructorInvoker<A>()>::s_Signature.m_Header};
}
// The same for a class A that is only declared where the record is made: the function receives
// the address of the argument (a const A&).
template <typename A>
STypeConstructor MakeTypeConstructorByReference(void (*function)(void* destination, const void* argument)) {
    return STypeConstructor{reinterpret_cast<uintptr_t>(function), 0,
                            &TConstructorSignature<A, &InvokeWithReference>::s_Signature.m_Header};
}

// Argument records of the core constructors.
// A range of bytes, passed by value (ZBitArray: one bit per byte).
struct SByteRange {
    const uint8_t* m_pBegin;
    const uint8_t* m_pEnd;
};
static_assert(sizeof(SByteRange) == 16);
// A calendar time in the system-time layout (ZTime): eight 16-bit fields.
struct SSystemTime {
    uint16_t m_nYear;
    uint16_t m_nMonth;
    uint16_t m_nDayOfWeek; // ignored when converting
    uint16_t m_nDay;
    uint16_t m_nHour;
    uint16_t m_nMinute;
    uint16_t m_nSecond;
    uint16_t m_nMilliseconds;
};
static_assert(sizeof(SSystemTime) == 16);
