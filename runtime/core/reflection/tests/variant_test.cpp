#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/memory/testing/ZPlainPageAllocator.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/reflection/tests/ReflectionTestSupport.h"
#include "runtime/core/string/ZString.h"

namespace {

using reflection_test::VariantPoolTest;

static_assert(sizeof(ZVariant) == 16 && sizeof(ZVariantRef) == 16);

class ZVariantValueTest : public VariantPoolTest {
protected:
    void SetUp() override {
        VariantPoolTest::SetUp();
        GetTypeRegistry();
    }
};

TEST_F(ZVariantValueTest, EmptyAfterConstructionAndReset) {
    ZVariant variant;
    EXPECT_TRUE(variant.IsEmpty());
    EXPECT_EQ(variant.GetTypeID(), TypeOf<void>());
    EXPECT_EQ(variant.GetData(), nullptr);
    variant.Set(int32_t(3));
    variant.Clear();
    EXPECT_EQ(variant.GetTypeID(), TypeOf<int32_t>()); // Clear keeps the type
    EXPECT_EQ(variant.GetData(), nullptr);
    variant.Reset();
    EXPECT_TRUE(variant.IsEmpty());
}

TEST_F(ZVariantValueTest, AssigningAVariantCopiesTheValueItHolds) {
    const ZVariant inner(ZString::FromCString("inner text"));
    ZVariant outer;
    outer.Assign(TypeOf<ZVariant>(), &inner);
    EXPECT_EQ(outer.GetTypeID(), TypeOf<ZString>());
    ASSERT_NE(outer.GetValue<ZString>(), nullptr);
    EXPECT_STREQ(outer.GetValue<ZString>()->CStr(), "inner text");
    EXPECT_NE(outer.GetData(), inner.GetData());
}

TEST_F(ZVariantValueTest, AConstTypeIsStoredUnqualified) {
    const int32_t value = 42;
    ZVariant variant(TypeOf<const int32_t>(), &value);
    EXPECT_EQ(variant.GetTypeID(), TypeOf<int32_t>());
    EXPECT_EQ(*variant.GetValue<int32_t>(), 42);
}

TEST_F(ZVariantValueTest, TheSameTypeReusesItsBlockAndAnotherTypeTakesANewOne) {
    ZVariant variant(int32_t(5));
    void* block = variant.GetData();
    EXPECT_TRUE(GetVariantValuePool8().Owns(block));
    variant.Set(int32_t(7));
    EXPECT_EQ(variant.GetData(), block);
    EXPECT_EQ(*variant.GetValue<int32_t>(), 7);

    variant.Set(2.5);
    EXPECT_TRUE(GetVariantValuePool8().Owns(variant.GetData()));
    EXPECT_EQ(*variant.GetValue<double>(), 2.5);
    // The int32's block went back to the pool: the next 8-byte value takes it.
    ZVariant other(int64_t(9));
    EXPECT_EQ(other.GetData(), block);
}

TEST_F(ZVariantValueTest, StorageComesFromThePoolThatFitsOrTheDefaultAllocator) {
    ZScopedCountingAllocator counter;
    {
        ZVariant literal("a literal");
        EXPECT_EQ(literal.GetTypeID(), TypeOf<TStringLiteral>());
        EXPECT_STREQ(static_cast<const char*>(literal.GetData()), "a literal");
        ZVariant copy(literal);
        EXPECT_EQ(copy.GetData(), literal.GetData());
    }
    EXPECT_EQ(counter->m_nAllocations, 0);
    EXPECT_EQ(counter->m_nFrees, 0);

    {
        ZVariant vector(float4(1, 2, 3, 4));
        EXPECT_TRUE(GetVariantValuePool32().Owns(vector.GetData()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(vector.GetData()) % 16, 0u);
        const ZGuid guid(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
        ZVariant guidValue(guid);
        EXPECT_TRUE(GetVariantValuePool32().Owns(guidValue.GetData()));
    }
    EXPECT_EQ(counter->m_nAllocations, 0);

    {
        ZVariant matrix(SMatrix::Identity());
        EXPECT_EQ(counter->m_nAllocations, 1);
        EXPECT_EQ(counter->m_nLastAlignment, 16u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(matrix.GetData()) % 16, 0u);
    }
    EXPECT_EQ(counter->m_nFrees, 1);
}

TEST_F(ZVariantValueTest, PointerTypesHoldThePointerValue) {
    const TypeID id = TypeOf<ZString>();
    ZVariant variant(id);
    EXPECT_EQ(variant.GetTypeID(), TypeOf<TypeID>());
    EXPECT_TRUE(TypeOf<TypeID>()->IsPointer());
    EXPECT_EQ(*variant.GetValue<TypeID>(), id);
    ZVariant copy(variant);
    EXPECT_NE(copy.GetData(), variant.GetData());
    EXPECT_TRUE(copy == variant);
}

TEST_F(ZVariantValueTest, Equality) {
    const SMatrix identity = SMatrix::Identity();
    const struct {
        ZVariant m_A;
        ZVariant m_B;
        bool m_bEqual;
    } cases[] = {
        {ZVariant(), ZVariant(), true},
        {ZVariant(), ZVariant(int32_t(0)), false},
        {ZVariant(int32_t(0)), ZVariant(), false},
        {ZVariant(ZString::FromCString("text")), ZVariant("text"_zs), true},
        {ZVariant(ZString::FromCString("text")), ZVariant("texts"_zs), false},
        {ZVariant(int32_t(1)), ZVariant(uint32_t(1)), false},
        {ZVariant(identity), ZVariant(identity), false}, // SMatrix has no equals operation
        {ZVariant("same text"), ZVariant("same text"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.m_A.Equals(c.m_B), c.m_bEqual) << c.m_A.ToString().CStr() << " / " << c.m_B.ToString().CStr();
    }
}

TEST_F(ZVariantValueTest, CopyMoveAndAssignment) {
    ZVariant text("some text"_zs);
    ZVariant copy(text);
    EXPECT_TRUE(copy == text);
    EXPECT_NE(copy.GetData(), text.GetData());

    ZVariant moved(std::move(copy));
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_TRUE(moved == text);

    ZVariant number(int32_t(4));
    number = text; // another type: the value is copied in
    EXPECT_TRUE(number == text);
    void* block = number.GetData();
    const ZVariant other("other"_zs);
    number = other; // the same type: assigned in place
    EXPECT_EQ(number.GetData(), block);
    number = ZVariant("moved"_zs); // a move takes the other's storage
    EXPECT_NE(number.GetData(), block);
    number = other;
    EXPECT_STREQ(number.GetValue<ZString>()->CStr(), "other");
    number = number;
    EXPECT_STREQ(number.GetValue<ZString>()->CStr(), "other");
}

TEST_F(ZVariantValueTest, AssigningFromAValueInsideTheHeldValueIsSafe) {
    TArray<ZVariant> elements;
    elements.PushBack(ZVariant("first element"_zs));
    elements.PushBack(ZVariant(int32_t(2)));
    ZVariant variant(elements);
    const TArray<ZVariant>* held = variant.GetValue<TArray<ZVariant>>();
    ASSERT_NE(held, nullptr);
    // The source lies in the storage the assignment releases.
    variant.Assign(TypeOf<ZVariant>(), &(*held)[0]);
    EXPECT_EQ(variant.GetTypeID(), TypeOf<ZString>());
    EXPECT_STREQ(variant.GetValue<ZString>()->CStr(), "first element");
}

TEST_F(ZVariantValueTest, SetDefaultConstructsTheType) {
    ZVariant variant(int32_t(5));
    variant.SetDefault(TypeOf<ZString>());
    ASSERT_NE(variant.GetValue<ZString>(), nullptr);
    EXPECT_TRUE(variant.GetValue<ZString>()->IsEmpty());
    variant.SetDefault(TypeOf<uint64_t>());
    EXPECT_EQ(*variant.GetValue<uint64_t>(), 0u);
}

struct SUnregisteredOfTest {
    int32_t m_nValue;
};

TEST_F(ZVariantValueTest, AnUnregisteredTypeLeavesTheVariantEmpty) {
    platform::DebugOutputCapture capture;
    const SUnregisteredOfTest value{3};
    ZVariant variant(int32_t(1));
    variant.Assign(TypeOf<SUnregisteredOfTest>(), &value);
    EXPECT_TRUE(variant.IsEmpty());
    EXPECT_EQ(variant.GetData(), nullptr);
    variant.SetDefault(TypeOf<SUnregisteredOfTest>());
    EXPECT_TRUE(variant.IsEmpty());
    EXPECT_NE(capture.Text().find("ZVariant"), std::string::npos);
}

TEST(VariantWithoutPools, ValuesComeFromTheDefaultAllocatorAndMixWithPooledOnes) {
    ASSERT_FALSE(IsVariantValuePool8Ready());
    GetTypeRegistry();
    ZScopedCountingAllocator counter;
    IPageAllocator* previous = GetMemoryManager()->m_pSecondPageAllocator;
    ZPlainPageAllocator pages;
    GetMemoryManager()->m_pSecondPageAllocator = &pages;
    {
        ZVariant early(int32_t(1));
        EXPECT_EQ(counter->m_nAllocations, 1);
        ASSERT_TRUE(InitVariantValuePools());
        ZVariant late(int32_t(2));
        EXPECT_EQ(counter->m_nAllocations, 1);
        EXPECT_TRUE(GetVariantValuePool8().Owns(late.GetData()));
        EXPECT_FALSE(GetVariantValuePool8().Owns(early.GetData()));
        early = ZVariant(2.0); // a new type: the early block goes back to its own allocator
        EXPECT_EQ(counter->m_nFrees, 1);
        EXPECT_TRUE(GetVariantValuePool8().Owns(early.GetData()));
    }
    ResetVariantValuePools();
    EXPECT_FALSE(IsVariantValuePool8Ready());
    EXPECT_FALSE(IsVariantValuePool32Ready());
    GetMemoryManager()->m_pSecondPageAllocator = previous;
}

TEST_F(ZVariantValueTest, PoolsAreSetUpAsTheSystemMemoryModuleAsks) {
    EXPECT_EQ(GetVariantValuePool8().GetBlockSize(), 8u);
    EXPECT_EQ(GetVariantValuePool8().GetMaxBlocks(), 8388608u);
    EXPECT_EQ(GetVariantValuePool8().GetGrowthStep(), 16384u);
    EXPECT_EQ(GetVariantValuePool32().GetBlockSize(), 32u);
    EXPECT_EQ(GetVariantValuePool32().GetMaxBlocks(), 8388608u);
    EXPECT_EQ(GetVariantValuePool32().GetGrowthStep(), 4096u);
    EXPECT_GE(GetVariantValuePool32().GetRange().m_nReserved, 32u * 8388608u);
    // Setting up again changes nothing.
    EXPECT_TRUE(InitVariantValuePools());
}

// ---- references ------------------------------------------------------------------------------------

TEST_F(ZVariantValueTest, ReferencesTryGetByCompatibility) {
    const int32_t number = 12;
    int32_t asInt = 0;
    EXPECT_TRUE(ZVariantRef(number).TryGet(asInt));
    EXPECT_EQ(asInt, 12);
    float asFloat = 0;
    EXPECT_FALSE(ZVariantRef(number).TryGet(asFloat));
    EXPECT_FALSE(ZVariantRef().TryGet(asInt));

    char* text = nullptr;
    EXPECT_TRUE(ZVariantRef("literal").TryGet(text));
    EXPECT_STREQ(text, "literal");

    ZVariant anything;
    EXPECT_TRUE(ZVariantRef(number).TryGet(anything));
    EXPECT_EQ(*anything.GetValue<int32_t>(), 12);

    const ZVariant held(ZString::FromCString("held"));
    const ZVariantRef reference(held);
    EXPECT_EQ(reference.GetTypeID(), TypeOf<ZString>());
    EXPECT_EQ(reference.GetData(), held.GetData());
}

TEST_F(ZVariantValueTest, ReferencesTryGetString) {
    ZString out;
    const ZString text = ZString::FromCString("a text");
    EXPECT_TRUE(ZVariantRef(text).TryGetString(out));
    EXPECT_EQ(out, text);

    const ZGuidString guid(ZGuid(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(ZVariantRef(guid).TryGetString(out));
    EXPECT_EQ(out, guid.m_sText);

    const char storage[] = "borrowed";
    const ZString borrowed = ZString::FromBorrowed(storage, 8);
    EXPECT_TRUE(ZVariantRef(borrowed).TryGetString(out));
    EXPECT_TRUE(out.IsOwned()); // interned, no longer pointing at storage
    EXPECT_STREQ(out.CStr(), "borrowed");

    const int32_t number = 1;
    EXPECT_FALSE(ZVariantRef(number).TryGetString(out));
    EXPECT_FALSE(ZVariantRef("literal").TryGetString(out));
}

} // namespace
