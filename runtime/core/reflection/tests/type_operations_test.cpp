#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

// Variants copy their values through the registered descriptions of the core types.
class VariantTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(GetTypeRegistry(), nullptr); }
};

template <typename T>
T Arithmetic(void (*operation)(const void*, const void*, void*), T a, T b) {
    T result{};
    operation(&a, &b, &result);
    return result;
}

TEST(TypeOperations, IntegerArithmeticWrapsModulo2PowN) {
    EXPECT_EQ(Arithmetic<int32_t>(g_Int32Operations.m_pSubtract, INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(Arithmetic<int32_t>(g_Int32Operations.m_pAdd, INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(Arithmetic<int32_t>(g_Int32Operations.m_pMultiply, 65536, 65536), 0);
    EXPECT_EQ(Arithmetic<uint32_t>(g_UInt32Operations.m_pSubtract, 0u, 1u), 0xFFFFFFFFu);
    EXPECT_EQ(Arithmetic<int64_t>(g_Int64Operations.m_pAdd, INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(Arithmetic<int64_t>(g_Int64Operations.m_pMultiply, INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(Arithmetic<uint64_t>(g_UInt64Operations.m_pMultiply, 1ull << 32, 1ull << 32), 0u);
    // 8- and 16-bit integers, bool and char have no arithmetic.
    for (const STypeOperations* table : {&g_Int8Operations, &g_UInt8Operations, &g_Int16Operations,
                                         &g_UInt16Operations, &g_BoolOperations, &g_CharOperations}) {
        EXPECT_EQ(table->m_pAdd, nullptr);
        EXPECT_EQ(table->m_pDivide, nullptr);
    }
}

// A zero divisor gives 0; the most negative value divided by -1 gives the most negative value.
// Neither traps.
TEST(TypeOperations, IntegerDivideIsDefinedForEveryOperand) {
    struct Case32 { int32_t a, b, expected; };
    for (const Case32& c : {Case32{7, 2, 3}, Case32{-7, 2, -3}, Case32{7, -2, -3}, Case32{-7, -2, 3},
                            Case32{7, 0, 0}, Case32{INT32_MIN, 0, 0}, Case32{INT32_MIN, -1, INT32_MIN},
                            Case32{INT32_MAX, -1, -INT32_MAX}, Case32{INT32_MIN, 1, INT32_MIN}}) {
        EXPECT_EQ(Arithmetic<int32_t>(g_Int32Operations.m_pDivide, c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    struct Case64 { int64_t a, b, expected; };
    for (const Case64& c : {Case64{-9, 4, -2}, Case64{5, 0, 0}, Case64{INT64_MIN, -1, INT64_MIN},
                            Case64{INT64_MIN, 2, INT64_MIN / 2}}) {
        EXPECT_EQ(Arithmetic<int64_t>(g_Int64Operations.m_pDivide, c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    EXPECT_EQ(Arithmetic<uint32_t>(g_UInt32Operations.m_pDivide, 0xFFFFFFFFu, 2u), 0x7FFFFFFFu);
    EXPECT_EQ(Arithmetic<uint32_t>(g_UInt32Operations.m_pDivide, 0xFFFFFFFFu, 0u), 0u);
    EXPECT_EQ(Arithmetic<uint64_t>(g_UInt64Operations.m_pDivide, ~0ull, ~0ull), 1u);
    EXPECT_EQ(Arithmetic<uint64_t>(g_UInt64Operations.m_pDivide, ~0ull, 0ull), 0u);
}

TEST(TypeOperations, IntegerOrderFollowsSignedness) {
    const uint32_t big = 0xFFFFFFFF, zero = 0;
    EXPECT_FALSE(g_UInt32Operations.m_pLess(&big, &zero));
    const int32_t minusOne = -1, z = 0;
    EXPECT_TRUE(g_Int32Operations.m_pLess(&minusOne, &z));
    const uint8_t b200 = 200, b1 = 1;
    EXPECT_TRUE(g_UInt8Operations.m_pLess(&b1, &b200));
    EXPECT_TRUE(g_Int8Operations.m_pLess(&b200, &b1)); // -56 < 1
    EXPECT_EQ(g_BoolOperations.m_pLess, nullptr);

    // Enumerations use the integer bodies of their width.
    EXPECT_TRUE(GetEnumTypeOperations(4, true)->m_pLess(&minusOne, &z));
    EXPECT_FALSE(GetEnumTypeOperations(4, false)->m_pLess(&minusOne, &z));
    EXPECT_EQ(GetEnumTypeOperations(4, true)->m_pAdd, nullptr);
    EXPECT_EQ(GetEnumTypeOperations(1, false), &g_UInt8Operations);
    EXPECT_EQ(GetEnumTypeOperations(3, true), nullptr);
    EXPECT_EQ(GetPlainValueTypeOperations(16), nullptr);
    ASSERT_NE(GetPlainValueTypeOperations(8), nullptr);
    EXPECT_EQ(GetPlainValueTypeOperations(8)->m_pLess, nullptr);
}

TEST(TypeOperations, PlainConstructZeroesAndCopies) {
    uint64_t value = 0x1122334455667788ull;
    g_UInt16Operations.m_pConstruct(&value);
    EXPECT_EQ(value, 0x1122334455660000ull); // only its own two bytes
    g_UInt16Operations.m_pConstruct(nullptr); // accepted
    const int64_t source = -42;
    int64_t copy = 0;
    g_Int64Operations.m_pAssign(&copy, &source);
    EXPECT_EQ(copy, -42);
    EXPECT_TRUE(g_Int64Operations.m_pEquals(&copy, &source));
    EXPECT_NE(g_VoidOperations.m_pAssign, nullptr);
    EXPECT_EQ(g_VoidOperations.m_pConstruct, nullptr);
}

TEST(TypeOperations, FloatComparisonsTreatNaNAsEqualAndLess) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), one = 1.0f, two = 2.0f;
    EXPECT_TRUE(g_Float32Operations.m_pEquals(&nan, &one));
    EXPECT_TRUE(g_Float32Operations.m_pLess(&nan, &one));
    EXPECT_TRUE(g_Float32Operations.m_pLess(&one, &nan));
    EXPECT_TRUE(g_Float32Operations.m_pLess(&one, &two));
    EXPECT_FALSE(g_Float32Operations.m_pLess(&two, &one));
    EXPECT_FALSE(g_Float32Operations.m_pEquals(&one, &two));
    const double dnan = std::numeric_limits<double>::quiet_NaN(), d = 3.0;
    EXPECT_TRUE(g_Float64Operations.m_pEquals(&d, &dnan));
    EXPECT_EQ(Arithmetic<double>(g_Float64Operations.m_pDivide, 1.0, 0.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Arithmetic<float>(g_Float32Operations.m_pSubtract, 1.5f, 0.25f), 1.25f);
}

TEST(TypeOperations, FourLaneValues) {
    alignas(16) float a[4] = {1, 2, 3, 4};
    alignas(16) float b[4] = {1, 2, 3, 4};
    EXPECT_TRUE(g_Float4Operations.m_pEquals(a, b));
    b[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(g_Float4Operations.m_pEquals(a, b)); // a NaN lane is not equal
    EXPECT_EQ(g_Float4Operations.m_pLess, nullptr);

    alignas(16) float one[4] = {1, 1, 1, 1};
    alignas(16) float three[4] = {3, 3, 3, 3};
    alignas(16) float quotient[4];
    g_Float4Operations.m_pDivide(one, three, quotient);
    for (float lane : quotient) EXPECT_NEAR(lane, 1.0f / 3.0f, 1e-3f); // the reciprocal estimate

    // float1: less only when every lane is below.
    EXPECT_TRUE(g_Float1Operations.m_pLess(one, three));
    alignas(16) float mixed[4] = {0, 0, 5, 0};
    EXPECT_FALSE(g_Float1Operations.m_pLess(mixed, three));
    alignas(16) float sum[4];
    g_Float1Operations.m_pAdd(one, three, sum);
    EXPECT_EQ(sum[3], 4.0f);
}

TEST(TypeOperations, VectorAndMatrixRecords) {
    float v[3] = {1, 2, 3}, w[3] = {1, 2, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(g_Vector3Operations.m_pEquals(v, w)); // component-wise float32 equals
    w[1] = 2.5f;
    EXPECT_FALSE(g_Vector3Operations.m_pEquals(v, w));
    EXPECT_EQ(g_Vector4Operations.m_pEquals, nullptr);

    // SMatrix43 compares bytes: 0.0 and -0.0 differ, identical NaN patterns are equal.
    float m[12] = {}, n[12] = {};
    n[5] = -0.0f;
    EXPECT_FALSE(g_Matrix43Operations.m_pEquals(m, n));
    m[5] = n[5] = std::bit_cast<float>(0x7FC01234u);
    EXPECT_TRUE(g_Matrix43Operations.m_pEquals(m, n));

    // SMatrix multiply: result = b × a, b applied first (a translation then a scale).
    SMatrix translate{}, scale{};
    g_MatrixOperations.m_pConstruct(&translate);
    g_MatrixOperations.m_pConstruct(&scale);
    for (int i = 0; i < 4; ++i) {
        translate[i][i] = 1;
        scale[i][i] = i < 3 ? 2.0f : 1.0f;
    }
    translate.Trans = float4(5, 6, 7, 1);
    SMatrix product;
    g_MatrixOperations.m_pMultiply(&scale, &translate, &product); // translate first, then scale
    EXPECT_EQ(product.Trans[0], 10.0f);
    EXPECT_EQ(product.XAxis[0], 2.0f);
    g_MatrixOperations.m_pMultiply(&translate, &scale, &product); // scale first, then translate
    EXPECT_EQ(product.Trans[0], 5.0f);
    g_MatrixOperations.m_pMultiply(&scale, &translate, &translate); // result may be an operand
    EXPECT_EQ(translate.Trans[2], 14.0f);
    EXPECT_EQ(g_MatrixOperations.m_pAdd, nullptr);
}

TEST(TypeOperations, ZStringOrderEqualityAndConcatenation) {
    const ZString a = "a"_zs, b = ZString::FromCString("b"), empty;
    EXPECT_TRUE(g_ZStringOperations.m_pLess(&a, &b));
    EXPECT_FALSE(g_ZStringOperations.m_pLess(&a, &a));
    EXPECT_TRUE(g_ZStringOperations.m_pLess(&empty, &a));
    const ZString high = ZString::FromCString("\xC3\xA9"); // compared as unsigned bytes
    EXPECT_TRUE(g_ZStringOperations.m_pLess(&b, &high));
    const ZString a2 = ZString::FromCString("a");
    EXPECT_TRUE(g_ZStringOperations.m_pEquals(&a, &a2));
    EXPECT_FALSE(g_ZStringOperations.m_pEquals(&a, &b));

    ZString result = ZString::FromCString("old"); // the result holds a string: it is assigned
    g_ZStringOperations.m_pAdd(&a, &b, &result);
    EXPECT_TRUE(result == "ab");
    EXPECT_EQ(g_ZStringOperations.m_pSubtract, nullptr);

    alignas(ZString) unsigned char storage[sizeof(ZString)];
    g_ZStringOperations.m_pCopyConstruct(storage, &result);
    ZString* copy = reinterpret_cast<ZString*>(storage);
    EXPECT_TRUE(*copy == "ab");
    g_ZStringOperations.m_pDestruct(copy);
}

TEST(TypeOperations, GuidOrderIsFieldByFieldUnsigned) {
    const uint8_t zeros[8] = {}, high[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    const ZGuid small(1, 0xFFFF, 0xFFFF, high), large(0x80000000u, 0, 0, zeros);
    EXPECT_TRUE(g_GuidOperations.m_pLess(&small, &large));
    EXPECT_FALSE(g_GuidOperations.m_pLess(&large, &small));
    const ZGuid c1(7, 1, 2, zeros), c2(7, 2, 1, zeros), c3(7, 2, 1, high);
    EXPECT_TRUE(g_GuidOperations.m_pLess(&c1, &c2)); // the first 16-bit field decides
    EXPECT_TRUE(g_GuidOperations.m_pLess(&c2, &c3)); // then the bytes
    EXPECT_FALSE(g_GuidOperations.m_pLess(&c3, &c3));
    EXPECT_TRUE(g_GuidOperations.m_pEquals(&c3, &c3));
    EXPECT_FALSE(g_GuidOperations.m_pEquals(&c2, &c3));
}

TEST(TypeOperations, ResourceIDsCompareIgnoringCase) {
    // The URIs are set as stored (the registered member "m_uri" at offset 0), in mixed case.
    ZResourceID a, b;
    const ZString upper = ZString::FromCString("[ASSEMBLY:/A.B].pc_x"), lower = ZString::FromCString("[assembly:/b]");
    *reinterpret_cast<ZString*>(&a) = upper;
    *reinterpret_cast<ZString*>(&b) = ZString::FromCString("[assembly:/a.b].PC_X");
    EXPECT_TRUE(g_ResourceIDOperations.m_pEquals(&a, &b));
    *reinterpret_cast<ZString*>(&b) = lower;
    EXPECT_FALSE(g_ResourceIDOperations.m_pEquals(&a, &b));
    EXPECT_TRUE(g_ResourceIDOperations.m_pLess(&a, &b)); // "a.b" before "b" ignoring case
}

TEST(TypeOperations, RecordsOfTheSecondGroup) {
    // ZRuntimePinConDesc constructs as all -1 and compares all four fields.
    uint8_t pin[24], other[24];
    g_RuntimePinConDescOperations.m_pConstruct(pin);
    for (uint8_t byte : pin) EXPECT_EQ(byte, 0xFF);
    g_RuntimePinConDescOperations.m_pCopyConstruct(other, pin);
    EXPECT_TRUE(g_RuntimePinConDescOperations.m_pEquals(pin, other));
    other[20] = 0;
    EXPECT_FALSE(g_RuntimePinConDescOperations.m_pEquals(pin, other));

    // ZER64: id -1 and an empty name.
    alignas(8) uint8_t er[24], er2[24];
    g_ER64Operations.m_pConstruct(er);
    uint64_t id;
    std::memcpy(&id, er, 8);
    EXPECT_EQ(id, ~0ull);
    g_ER64Operations.m_pCopyConstruct(er2, er);
    EXPECT_TRUE(g_ER64Operations.m_pEquals(er, er2));
    *reinterpret_cast<ZString*>(er2 + 8) = ZString::FromCString("exposed");
    EXPECT_FALSE(g_ER64Operations.m_pEquals(er, er2));
    g_ER64Operations.m_pDestruct(er);
    g_ER64Operations.m_pDestruct(er2);

    // ZEntityPath: root -1, no entries.
    alignas(8) uint8_t path[96];
    std::memset(path, 0xAB, sizeof path);
    g_EntityPathOperations.m_pConstruct(path);
    int64_t root;
    std::memcpy(&root, path, 8);
    EXPECT_EQ(root, -1);
    EXPECT_EQ(path[88], 0);

    // ZScopedER64: equal only when every scope-path entry is equal.
    alignas(8) uint8_t s1[48], s2[48];
    g_ScopedER64Operations.m_pConstruct(s1);
    reinterpret_cast<TArray<uint64_t>*>(s1 + 24)->PushBack(5);
    g_ScopedER64Operations.m_pCopyConstruct(s2, s1);
    EXPECT_TRUE(g_ScopedER64Operations.m_pEquals(s1, s2));
    reinterpret_cast<TArray<uint64_t>*>(s2 + 24)->PushBack(6);
    EXPECT_FALSE(g_ScopedER64Operations.m_pEquals(s1, s2));
    g_ScopedER64Operations.m_pAssign(s1, s2);
    EXPECT_TRUE(g_ScopedER64Operations.m_pEquals(s1, s2));
    g_ScopedER64Operations.m_pDestruct(s1);
    g_ScopedER64Operations.m_pDestruct(s2);
}

TEST_F(VariantTest, ComponentCreatorsAreNeverEqual) {
    alignas(8) uint8_t creator[40], copy[40];
    g_ComponentCreatorOperations.m_pConstruct(creator);
    *reinterpret_cast<ZString*>(creator) = ZString::FromCString("game.ui.Hud");
    reinterpret_cast<TArray<ZVariant>*>(creator + 16)->EmplaceBack()->Set(int32_t(3));
    g_ComponentCreatorOperations.m_pCopyConstruct(copy, creator);
    EXPECT_TRUE(*reinterpret_cast<ZString*>(copy) == "game.ui.Hud");
    EXPECT_EQ(reinterpret_cast<TArray<ZVariant>*>(copy + 16)->Size(), 1u);
    EXPECT_FALSE(g_ComponentCreatorOperations.m_pEquals(creator, copy));
    EXPECT_FALSE(g_ComponentCreatorOperations.m_pEquals(creator, creator));
    g_ComponentCreatorOperations.m_pDestruct(creator);
    g_ComponentCreatorOperations.m_pDestruct(copy);
}

TEST(TypeOperations, CharacterBuffersReserveAndCompare) {
    alignas(8) uint8_t a[24], b[24];
    g_PathOperations.m_pConstruct(a);
    TArray<char>& chars = *reinterpret_cast<TArray<char>*>(a);
    EXPECT_GE(chars.Capacity(), 256u);
    chars.AppendRange("ab", 2);
    g_PathOperations.m_pCopyConstruct(b, a);
    EXPECT_TRUE(g_PathOperations.m_pEquals(a, b));
    reinterpret_cast<TArray<char>*>(b)->PushBack('c');
    EXPECT_TRUE(g_PathOperations.m_pLess(a, b)); // a prefix orders first
    EXPECT_FALSE(g_PathOperations.m_pLess(b, a));
    EXPECT_EQ(g_StringBuilderOperations.m_pEquals, nullptr);
    g_PathOperations.m_pDestruct(a);
    g_PathOperations.m_pDestruct(b);
}

struct CountingInterface : IComponentInterface {
    explicit CountingInterface(int* destroyed) : m_pDestroyed(destroyed) {}
    ~CountingInterface() override { ++*m_pDestroyed; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    int* m_pDestroyed;
};

TEST(TypeOperations, InterfaceDestructRunsTheVirtualDestructorWithoutFreeing) {
    int destroyed = 0;
    alignas(CountingInterface) unsigned char storage[sizeof(CountingInterface)];
    IComponentInterface* object = ::new (storage) CountingInterface(&destroyed);
    g_ComponentInterfaceOperations.m_pDestruct(object);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(g_ComponentInterfaceOperations.m_pConstruct, nullptr);
    EXPECT_EQ(g_ComponentInterfaceOperations.m_pCopyConstruct, nullptr);
}

TEST_F(VariantTest, ArrayTablesCopyAndCompareElementWise) {
    TArray<ZString> a;
    a.PushBack(ZString::FromCString("x"));
    a.PushBack("y"_zs);
    alignas(8) uint8_t storage[24];
    g_ZStringArrayOperations.m_pCopyConstruct(storage, &a);
    TArray<ZString>& copy = *reinterpret_cast<TArray<ZString>*>(storage);
    EXPECT_TRUE(g_ZStringArrayOperations.m_pEquals(&a, &copy));
    copy[1] = "z"_zs;
    EXPECT_FALSE(g_ZStringArrayOperations.m_pEquals(&a, &copy));
    g_ZStringArrayOperations.m_pAssign(&copy, &a);
    EXPECT_TRUE(g_ZStringArrayOperations.m_pEquals(&a, &copy));
    g_ZStringArrayOperations.m_pDestruct(storage);

    TArray<ZVariant> v, w;
    v.EmplaceBack()->Set(int32_t(1));
    w.EmplaceBack()->Set(int32_t(1));
    EXPECT_TRUE(g_VariantArrayOperations.m_pEquals(&v, &w));
    w[0].Set(1.0);
    EXPECT_FALSE(g_VariantArrayOperations.m_pEquals(&v, &w));
    EXPECT_EQ(g_KeyValuePairArrayOperations.m_pEquals, nullptr);
}

// Setting element 5 of an empty array grows it to six elements, the first five default values.
TEST(ContainerOperations, ArraySetBeyondTheEndGrowsTheArray) {
    TArray<uint64_t> array;
    const uint64_t value = 77;
    g_UInt64ArrayContainerOperations.m_pSet(&array, ZVariantRef(value), 5);
    ASSERT_EQ(array.Size(), 6u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(array[i], 0u);
    EXPECT_EQ(array[5], 77u);
    EXPECT_EQ(g_UInt64ArrayContainerOperations.m_pCount(&array), 6u);

    // Walking begin/next/end visits every element.
    uint32_t visited = 0;
    for (void* p = g_UInt64ArrayContainerOperations.m_pBegin(&array); p != g_UInt64ArrayContainerOperations.m_pEnd(&array);
         p = g_UInt64ArrayContainerOperations.m_pNext(&array, p)) {
        ++visited;
    }
    EXPECT_EQ(visited, 6u);

    g_UInt64ArrayContainerOperations.m_pClear(&array);
    EXPECT_EQ(array.Size(), 0u);
    g_UInt64ArrayResize(&array, 3);
    EXPECT_EQ(array.Size(), 3u);
    EXPECT_EQ(array[2], 0u);
}

TEST(ContainerOperations, InlineArraysBeginInsideTheArray) {
    TArray<char> chars;
    chars.PushBack('a');
    ASSERT_TRUE(chars.IsInline());
    EXPECT_EQ(g_CharArrayContainerOperations.m_pBegin(&chars), static_cast<void*>(chars.Data()));
    EXPECT_EQ(g_CharArrayContainerOperations.m_pBegin(&chars), static_cast<void*>(&chars));
    TArray<ZString> strings;
    strings.PushBack("s"_zs);
    EXPECT_EQ(g_ZStringArrayContainerOperations.m_pBegin(&strings), static_cast<void*>(strings.Data()));
}

TEST(ContainerOperations, AppendingAnElementOfTheSameArraySurvivesTheGrowth) {
    TArray<ZString> strings;
    strings.PushBack(ZString::FromCString("first"));
    while (strings.Size() < strings.Capacity()) strings.PushBack("fill"_zs);
    // The source is element 0, which the growth moves.
    g_ZStringArrayContainerOperations.m_pSet(&strings, ZVariantRef(strings[0]), strings.Size());
    EXPECT_TRUE(strings.Back() == "first");
    // Setting a slot to itself changes nothing.
    g_ZStringArrayContainerOperations.m_pSet(&strings, ZVariantRef(strings[0]), 0);
    EXPECT_TRUE(strings[0] == "first");
}

TEST_F(VariantTest, VariantArraysStoreAnyReferencedValue) {
    TArray<ZVariant> array;
    const int32_t i = 4;
    const double d = 2.5;
    g_VariantArrayContainerOperations.m_pSet(&array, ZVariantRef(i), 0);
    g_VariantArrayContainerOperations.m_pSet(&array, ZVariantRef(d), 2);
    ASSERT_EQ(array.Size(), 3u);
    ASSERT_NE(array[0].GetValue<int32_t>(), nullptr);
    EXPECT_EQ(*array[0].GetValue<int32_t>(), 4);
    EXPECT_TRUE(array[1].IsEmpty());
    EXPECT_EQ(*array[2].GetValue<double>(), 2.5);
    // A variant source gives the value it holds, not a nested variant.
    const ZVariant held(ZString::FromCString("text"));
    g_VariantArrayContainerOperations.m_pSet(&array, ZVariantRef(TypeOf<ZVariant>(), &held), 0);
    ASSERT_NE(array[0].GetValue<ZString>(), nullptr);
    EXPECT_TRUE(*array[0].GetValue<ZString>() == "text");
    g_VariantArrayResize(&array, 1);
    EXPECT_EQ(array.Size(), 1u);
}

TEST_F(VariantTest, DynamicObjectArraysStoreTheHeldValueOfADynamicObject) {
    TArray<ZDynamicObject> array;
    const ZDynamicObject number = ZDynamicObject::FromNumber(1.5);
    g_DynamicObjectArrayContainerOperations.m_pSet(&array, ZVariantRef(number), 1);
    ASSERT_EQ(array.Size(), 2u);
    EXPECT_TRUE(array[0].IsNull());
    ASSERT_NE(array[1].GetValue().GetValue<double>(), nullptr); // not a dynamic object nested in it
    EXPECT_EQ(*array[1].GetValue().GetValue<double>(), 1.5);
    const int32_t plain = 3;
    g_DynamicObjectArrayContainerOperations.m_pSet(&array, ZVariantRef(plain), 1);
    EXPECT_EQ(*array[1].GetValue().GetValue<int32_t>(), 3);
}

TEST(ContainerOperations, MapsInsertOrAssignAndWalkInKeyOrder) {
    TMap<ZString, ZString> map;
    using Pair = TPair<const ZString, ZString>;
    const Pair b{ZString::FromCString("b"), "2"_zs}, a{"a"_zs, "1"_zs}, b2{"b"_zs, "22"_zs};
    g_StringMapContainerOperations.m_pSet(&map, ZVariantRef(TypeOf<Pair>(), &b), 0);
    g_StringMapContainerOperations.m_pSet(&map, ZVariantRef(TypeOf<Pair>(), &a), 0);
    g_StringMapContainerOperations.m_pSet(&map, ZVariantRef(TypeOf<Pair>(), &b2), 0);
    EXPECT_EQ(g_StringMapContainerOperations.m_pCount(&map), 2u);
    const char* expected[] = {"1", "22"};
    uint32_t n = 0;
    for (void* p = g_StringMapContainerOperations.m_pBegin(&map); p != g_StringMapContainerOperations.m_pEnd(&map);
         p = g_StringMapContainerOperations.m_pNext(&map, p), ++n) {
        ASSERT_LT(n, 2u);
        EXPECT_TRUE(static_cast<Pair*>(p)->m_value == expected[n]);
    }
    EXPECT_EQ(n, 2u);

    alignas(8) uint8_t storage[40];
    g_StringMapOperations.m_pCopyConstruct(storage, &map);
    EXPECT_EQ((reinterpret_cast<TMap<ZString, ZString>*>(storage)->Count()), 2);
    g_StringMapOperations.m_pAssign(storage, storage); // self-assignment keeps the map
    EXPECT_EQ((reinterpret_cast<TMap<ZString, ZString>*>(storage)->Count()), 2);
    g_StringMapOperations.m_pDestruct(storage);

    g_StringMapContainerOperations.m_pClear(&map);
    EXPECT_EQ(map.Count(), 0);
}

TEST_F(VariantTest, PairsCopyKeyAndValueAndOrderByKey) {
    using Pair = TPair<const ZString, ZVariant>;
    alignas(8) uint8_t first[32], second[32];
    g_VariantPairOperations.m_pConstruct(first);
    g_VariantPairOperations.m_pConstruct(second);
    Pair& p = *reinterpret_cast<Pair*>(first);
    const_cast<ZString&>(p.m_key) = "b"_zs;
    p.m_value.Set(int32_t(9));
    EXPECT_TRUE(g_VariantPairOperations.m_pLess(second, first)); // "" before "b"
    g_VariantPairOperations.m_pAssign(second, first);
    Pair& q = *reinterpret_cast<Pair*>(second);
    EXPECT_TRUE(q.m_key == "b");
    EXPECT_EQ(*q.m_value.GetValue<int32_t>(), 9);
    EXPECT_FALSE(g_VariantPairOperations.m_pLess(first, second));
    EXPECT_EQ(g_VariantPairOperations.m_pEquals, nullptr);
    g_VariantPairOperations.m_pDestruct(first);
    g_VariantPairOperations.m_pDestruct(second);
}

} // namespace
