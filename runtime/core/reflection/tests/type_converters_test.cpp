#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/reflection/CoreTypes.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

class TypeConverters : public testing::Test {
protected:
    void SetUp() override {
        m_pRegistry = GetTypeRegistry();
        ASSERT_NE(m_pRegistry, nullptr);
    }

    // Converts source into a To, or fails the test when the pair has no converter.
    template <typename To, typename From>
    To Convert(const From& source) {
        return ConvertReference<To>(ZVariantRef(source));
    }
    template <typename To>
    To ConvertReference(const ZVariantRef& source) {
        alignas(To) unsigned char storage[sizeof(To)];
        EXPECT_TRUE(ConvertValue(storage, TypeOf<To>(), source));
        To result = *reinterpret_cast<To*>(storage);
        if constexpr (!std::is_trivially_destructible_v<To>) reinterpret_cast<To*>(storage)->~To();
        return result;
    }

    ZTypeRegistry* m_pRegistry = nullptr;
};

// ---- numeric converters ----------------------------------------------------------------------

template <typename... T>
struct TTypes {};
using Numbers = TTypes<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>;

template <typename From, typename... To>
void ExpectConvertersFrom(ZTypeRegistry* registry, TTypes<To...>) {
    ([&] { EXPECT_NE(registry->FindConverter(TypeOf<From>(), TypeOf<To>()), nullptr); }(), ...);
}
template <typename... From>
void ExpectAllNumericConverters(ZTypeRegistry* registry, TTypes<From...>) {
    (ExpectConvertersFrom<From>(registry, Numbers{}), ...);
}

TEST_F(TypeConverters, EveryPairOfNumbersHasARegisteredConverter) {
    ExpectAllNumericConverters(m_pRegistry, Numbers{});
    ITypeConverter* identity = m_pRegistry->FindConverter(TypeOf<int32_t>(), TypeOf<int32_t>());
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(m_pRegistry->LookUpConverter(TypeOf<int32_t>(), TypeOf<int32_t>()), identity); // registered, not made
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<const int32_t>(), TypeOf<int32_t>()), identity);
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<bool>(), TypeOf<int32_t>()), nullptr);
}

TEST_F(TypeConverters, NumericConversionsThroughTheRegistry) {
    EXPECT_EQ(Convert<int32_t>(3.9f), 3);
    EXPECT_EQ(Convert<int32_t>(-3.9f), -3);
    EXPECT_EQ(Convert<uint8_t>(300.0f), 44);
    EXPECT_EQ(Convert<int32_t>(1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Convert<double>(uint64_t(0x8000000000000000ull)), 9223372036854775808.0);
    EXPECT_EQ(Convert<uint32_t>(int8_t(-1)), 4294967295u);
    EXPECT_EQ(Convert<int8_t>(uint16_t(65535)), -1);
    EXPECT_EQ(Convert<float>(int64_t(-7)), -7.0f);
    // The converter writes exactly its destination's bytes.
    uint64_t wide = 0xAAAAAAAAAAAAAAAAull;
    const int16_t source = -2;
    ASSERT_TRUE(ConvertValue(&wide, TypeOf<uint8_t>(), ZVariantRef(source)));
    EXPECT_EQ(wide, 0xAAAAAAAAAAAAAAFEull);
}

TEST_F(TypeConverters, MissingPairsAreReportedAndNotRemembered) {
    const ZString text = ZString::FromCString("12");
    int32_t value = 5;
    EXPECT_FALSE(ConvertValue(&value, TypeOf<int32_t>(), ZVariantRef(text)));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<ZString>(), TypeOf<ZTime>()), nullptr);
    EXPECT_EQ(m_pRegistry->LookUpConverter(TypeOf<ZString>(), TypeOf<ZTime>()), nullptr);
    EXPECT_EQ(m_pRegistry->FindConverter(nullptr, TypeOf<int32_t>()), nullptr);
}

// ---- constructor converters of the core classes --------------------------------------------------

TEST_F(TypeConverters, ConstructorConvertersAreMadeOnceAndKept) {
    const uint32_t before = m_pRegistry->GetConverterCount();
    ITypeConverter* first = m_pRegistry->FindConverter(TypeOf<ZString>(), TypeOf<ZGuid>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_pRegistry->GetConverterCount(), before + 1);
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<const ZString>(), TypeOf<ZGuid>()), first);
    EXPECT_EQ(m_pRegistry->GetConverterCount(), before + 1);

    const ZGuid guid = Convert<ZGuid>(ZString::FromCString("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(guid._a, 0x01234567u);
    EXPECT_EQ(guid._k, 0xEF);
}

TEST_F(TypeConverters, CoreClassConstructors) {
    // ZTime from ticks and from a calendar record (a bad record gives 0).
    uint64_t time = 1;
    const uint64_t ticks = 123456789;
    ASSERT_TRUE(ConvertValue(&time, TypeOf<ZTime>(), ZVariantRef(ticks)));
    EXPECT_EQ(time, ticks);
    const SSystemTime epoch = {1970, 1, 4, 1, 0, 0, 0, 0};
    ASSERT_TRUE(ConvertValue(&time, TypeOf<ZTime>(), ZVariantRef(epoch)));
    EXPECT_EQ(time, 116444736000000000ull);
    const SSystemTime bad = {2023, 2, 0, 30, 0, 0, 0, 0};
    ASSERT_TRUE(ConvertValue(&time, TypeOf<ZTime>(), ZVariantRef(bad)));
    EXPECT_EQ(time, 0u);

    // ZBitArray from a range of bytes: one bit per byte.
    const uint8_t bytes[10] = {1, 0, 0, 7, 0, 0, 0, 0, 0, 255};
    const ZBitArray bits = Convert<ZBitArray>(SByteRange{bytes, bytes + 10});
    EXPECT_EQ(bits.GetBitCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(bits.GetBit(i), bytes[i] != 0) << i;

    // ZPath from text: slashes normalised, one leading and one trailing slash removed.
    alignas(8) unsigned char path[24];
    ASSERT_TRUE(ConvertValue(path, TypeOf<ZPath>(), ZVariantRef(ZString::FromCString("\\\\a\\\\b//c/"))));
    TArray<char>& characters = reinterpret_cast<ZPath*>(path)->m_value;
    EXPECT_EQ(std::string(characters.Data(), characters.Size()), "a/b/c");
    reinterpret_cast<ZPath*>(path)->~ZPath();

    // ZER64 from an entity id: the id and an empty name.
    alignas(8) unsigned char er64[24];
    const uint64_t id = 42;
    ASSERT_TRUE(ConvertValue(er64, TypeOf<ZER64>(), ZVariantRef(id)));
    EXPECT_EQ(*reinterpret_cast<uint64_t*>(er64), 42u);
    EXPECT_TRUE(reinterpret_cast<ZString*>(er64 + 8)->IsEmpty());
    g_ER64Operations.m_pDestruct(er64);

    // ZFilePath from text.
    const ZFilePath file = Convert<ZFilePath>(ZString::FromCString("a\\b\\"));
    EXPECT_TRUE(file == ZFilePath("a/b"));
}

TEST_F(TypeConverters, StringLiteralsUseTheCStringConstructor) {
    ZDynamicObject object = ConvertReference<ZDynamicObject>(ZVariantRef("hello"));
    const ZString* text = object.GetValue().GetValue<ZString>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(*text == "hello");

    // From a variant: the value it holds, unwrapped.
    const ZVariant held(int32_t(12));
    object = ConvertReference<ZDynamicObject>(ZVariantRef(TypeOf<ZVariant>(), &held));
    ASSERT_NE(object.GetValue().GetValue<int32_t>(), nullptr);
    EXPECT_EQ(*object.GetValue().GetValue<int32_t>(), 12);
}

TEST_F(TypeConverters, CoreConstructorFunctionsLieAtEvenAddresses) {
    // An odd method word would be taken for a virtual function.
    for (TypeID type : {TypeOf<ZBitArray>(), TypeOf<ZPath>(), TypeOf<ZStringBuilder>(), TypeOf<ZComponentCreator>(),
                        TypeOf<ZFilePath>(), TypeOf<ZDynamicObject>(), TypeOf<ZEntityPath>(), TypeOf<ZER64>(),
                        TypeOf<ZGuid>(), TypeOf<ZGuidString>(), TypeOf<ZResourceID>(), TypeOf<ZTime>()}) {
        uint16_t count = 0;
        const STypeConstructor* constructors = GetCoreTypeConstructors(type, &count);
        ASSERT_NE(constructors, nullptr);
        ASSERT_GT(count, 0);
        for (uint16_t i = 0; i < count; ++i) {
            EXPECT_EQ(constructors[i].m_nFunction & 1, 0u);
            ASSERT_NE(constructors[i].m_pSignature, nullptr);
            EXPECT_EQ(constructors[i].m_pSignature->m_nParameterCount, 1u);
        }
    }
    uint16_t count = 7;
    EXPECT_EQ(GetCoreTypeConstructors(TypeOf<int32_t>(), &count), nullptr);
    EXPECT_EQ(count, 0);
}

// ---- a class of the test's own, with one constructor per invoker ----------------------------------

struct STestRecord16 {
    uint64_t m_nLow, m_nHigh;
};

struct STestValue {
    int32_t m_nFrom = 0; // which constructor ran
    uint64_t m_nNumber = 0;
    ZString m_sText;

};

// Construct, copy, destroy and assign: what conversion needs of the test's types.
template <typename T>
struct TTestOperations {
    static void Construct(void* value) { ::new (value) T(); }
    static void CopyConstruct(void* destination, const void* source) { ::new (destination) T(*static_cast<const T*>(source)); }
    static void Destruct(void* value) { static_cast<T*>(value)->~T(); }
    static void Assign(void* destination, const void* source) { *static_cast<T*>(destination) = *static_cast<const T*>(source); }
    static constexpr STypeOperations s_Table = {&Construct, &CopyConstruct, &Destruct, &Assign, nullptr,
                                                nullptr,    nullptr,        nullptr,   nullptr, nullptr};
};

VANTOR_CONSTRUCTOR_FUNCTION void TestFromNumber(void* destination, uint64_t number) {
    ::new (destination) STestValue{1, number, ZString()};
}
VANTOR_CONSTRUCTOR_FUNCTION void TestFromText(void* destination, const char* text) {
    ::new (destination) STestValue{2, 0, ZString::FromCString(text)};
}
VANTOR_CONSTRUCTOR_FUNCTION void TestFromString(void* destination, const ZString& text) {
    ::new (destination) STestValue{3, text.Length(), text};
}
VANTOR_CONSTRUCTOR_FUNCTION void TestFromRecord(void* destination, const STestRecord16& record) {
    ::new (destination) STestValue{4, record.m_nLow + record.m_nHigh, ZString()};
}
VANTOR_CONSTRUCTOR_FUNCTION void TestFromVariant(void* destination, const ZVariant& argument) {
    // The argument reference itself, read as a variant: it holds the source value.
    ::new (destination) STestValue{5, 0, argument.ToString()};
}

STypeNameBuffer s_TestValueName("STestValue");
STypeMember s_aTestValueMembers[] = {VANTOR_TYPE_MEMBER(STestValue, m_nFrom)};
ZClassTypeInfo s_TestValueType =
    MakeClassTypeInfo<STestValue>(s_TestValueName, s_aTestValueMembers, &TTestOperations<STestValue>::s_Table);
STypeConstructor s_aTestValueConstructors[5];

TTemplateTypeNameBuffer<1> s_TestValueArrayName("TArray", TypeOf<STestValue>());
TTemplateTypeNameBuffer<1> s_Int32ArrayName("TArray", TypeOf<int32_t>());
TTemplateTypeNameBuffer<1> s_Float32ArrayName("TArray", TypeOf<float>());
ZArrayTypeInfo s_TestValueArrayType, s_Int32ArrayType, s_Float32ArrayType;

template <typename T, typename TBuffer>
void DescribeArray(ZArrayTypeInfo& info, TBuffer& name) {
    static_cast<ZTypeInfo&>(info) =
        MakeTypeInfo<TArray<T>>(name, &TTestOperations<TArray<T>>::s_Table, TYPEINFO_CONTAINER | TYPEINFO_ARRAY);
    info.m_pElementType = TypeOf<T>();
    info.m_pContainerOperations = &TArrayContainerOperations<T>::s_Operations;
    info.m_pResize = &TArrayContainerOperations<T>::Resize;
}

void RegisterTestTypes() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    s_aTestValueConstructors[0] = MakeTypeConstructor<uint64_t>(&TestFromNumber);
    s_aTestValueConstructors[1] = MakeTypeConstructor<const char*>(&TestFromText);
    s_aTestValueConstructors[2] = MakeTypeConstructor<ZString>(&TestFromString);
    s_aTestValueConstructors[3] = MakeTypeConstructor<STestRecord16>(&TestFromRecord);
    s_aTestValueConstructors[4] = MakeTypeConstructor<ZVariant>(&TestFromVariant);
    s_TestValueType.m_nConstructorCount = 5;
    s_TestValueType.m_pConstructors = s_aTestValueConstructors;
    DescribeArray<STestValue>(s_TestValueArrayType, s_TestValueArrayName);
    DescribeArray<int32_t>(s_Int32ArrayType, s_Int32ArrayName);
    DescribeArray<float>(s_Float32ArrayType, s_Float32ArrayName);
    ZTypeRegistry* registry = GetTypeRegistry();
    registry->RegisterType(&s_TestValueType);
    registry->RegisterType(&s_TestValueArrayType);
    registry->RegisterType(&s_Int32ArrayType);
    registry->RegisterType(&s_Float32ArrayType);
}

class ConstructorConversion : public TypeConverters {
protected:
    void SetUp() override {
        TypeConverters::SetUp();
        RegisterTestTypes();
    }
};

TEST_F(ConstructorConversion, EachInvokerPassesTheArgumentItsWay) {
    const uint64_t number = 0x1234567890ull;
    STestValue value = Convert<STestValue>(number);
    EXPECT_EQ(value.m_nFrom, 1);
    EXPECT_EQ(value.m_nNumber, number);

    const char* text = "pointer";
    value = Convert<STestValue>(text);
    EXPECT_EQ(value.m_nFrom, 2);
    EXPECT_TRUE(value.m_sText == "pointer");

    value = ConvertReference<STestValue>(ZVariantRef("literal")); // a literal matches const char*
    EXPECT_EQ(value.m_nFrom, 2);
    EXPECT_TRUE(value.m_sText == "literal");

    value = Convert<STestValue>(ZString::FromCString("string"));
    EXPECT_EQ(value.m_nFrom, 3);
    EXPECT_EQ(value.m_nNumber, 6u);

    value = Convert<STestValue>(STestRecord16{40, 2});
    EXPECT_EQ(value.m_nFrom, 4);
    EXPECT_EQ(value.m_nNumber, 42u);

    const ZVariant variant(int32_t(-17));
    value = ConvertReference<STestValue>(ZVariantRef(TypeOf<ZVariant>(), &variant));
    EXPECT_EQ(value.m_nFrom, 5);
    EXPECT_TRUE(value.m_sText == "-17");

    // No constructor takes an int32.
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<int32_t>(), TypeOf<STestValue>()), nullptr);
}

TEST_F(ConstructorConversion, FindConstructorMatchesTypesAfterUnqualifying) {
    const TypeID constString[] = {TypeOf<const ZString>()};
    EXPECT_EQ(FindConstructor(&s_TestValueType, constString, 1), 2);
    const TypeID literal[] = {TypeOf<TStringLiteral>()};
    EXPECT_EQ(FindConstructor(&s_TestValueType, literal, 1), 1);
    const TypeID twoArguments[] = {TypeOf<uint64_t>(), TypeOf<uint64_t>()};
    EXPECT_EQ(FindConstructor(&s_TestValueType, twoArguments, 2), -1);
    const TypeID number[] = {TypeOf<uint64_t>()};
    EXPECT_EQ(FindConstructor(GetTypeInfo(TypeOf<int32_t>()), number, 1), -1); // not a class
}

// ---- array converters --------------------------------------------------------------------------

TEST_F(ConstructorConversion, ArraysConvertElementByElement) {
    ITypeConverter* converter = m_pRegistry->FindConverter(TypeOf<TArray<int32_t>>(), TypeOf<TArray<float>>());
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<TArray<int32_t>>(), TypeOf<TArray<float>>()), converter);

    TArray<int32_t> numbers;
    for (int32_t i : {1, -2, 16777217}) numbers.PushBack(i);
    TArray<float> floats = Convert<TArray<float>>(numbers);
    ASSERT_EQ(floats.Size(), 3u);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], -2.0f);
    EXPECT_EQ(floats[2], 16777216.0f);

    const TArray<int32_t> empty;
    EXPECT_EQ(Convert<TArray<float>>(empty).Size(), 0u);
}

TEST_F(ConstructorConversion, VariantArraysConvertEachHeldValueByItsType) {
    TArray<ZVariant> variants;
    variants.EmplaceBack()->Set(int32_t(3));
    variants.EmplaceBack()->Set(2.5);
    variants.EmplaceBack();                               // empty: stays the default value
    variants.EmplaceBack()->Set(ZString::FromCString("x")); // no converter: stays the default value
    TArray<float> floats = Convert<TArray<float>>(variants);
    ASSERT_EQ(floats.Size(), 4u);
    EXPECT_EQ(floats[0], 3.0f);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(floats[2], 0.0f);
    EXPECT_EQ(floats[3], 0.0f);
}

TEST_F(ConstructorConversion, ArraysUseElementConstructorConverters) {
    TArray<ZString> strings;
    strings.PushBack(ZString::FromCString("ab"));
    strings.PushBack(ZString::FromCString("abcd"));
    TArray<STestValue> values = Convert<TArray<STestValue>>(strings);
    ASSERT_EQ(values.Size(), 2u);
    EXPECT_EQ(values[0].m_nFrom, 3);
    EXPECT_TRUE(values[1].m_sText == "abcd");

    // No element converter: no array converter.
    EXPECT_EQ(m_pRegistry->FindConverter(TypeOf<TArray<ZString>>(), TypeOf<TArray<int32_t>>()), nullptr);
}

} // namespace
