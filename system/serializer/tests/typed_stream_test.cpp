#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/ZTypedStreamReader.h"
#include "system/serializer/ZTypedStreamWriter.h"
#include "system/serializer/testing/ZSizeHidingInputStream.h"

// ---- types this test registers ------------------------------------------------------------------

enum ETypedTestMood : int32_t { eTypedTestCalm = 1, eTypedTestAngry = 2, eTypedTestUnnamed = 9 };

// The record as an older build had it ("STypedTestRecA"), and as this build has it
// ("STypedTestRecB"): m_nLevel changed from int32 to float32; m_nExtra and m_sNote are new.
struct STypedTestRecordOld {
    int32_t m_nCount = 0;
    ZString m_sName;
    int32_t m_nLevel = 0;
    ETypedTestMood m_eMood = eTypedTestCalm;
};
struct STypedTestRecordNew {
    int32_t m_nCount = 0;
    ZString m_sName;
    float m_nLevel = 0.0f;
    ETypedTestMood m_eMood = eTypedTestCalm;
    int32_t m_nExtra = 0;
    ZString m_sNote = ZString::FromLiteral("constructed");
};

struct STypedTestItem {
    int32_t m_nId = 0;
    ZString m_sLabel;
    bool operator==(const STypedTestItem& other) const { return m_nId == other.m_nId && m_sLabel == other.m_sLabel; }
};

struct STypedTestBase {
    int64_t m_nSeed = 0;
};
// Described as derived from STypedTestBase (the base part at offset 0).
struct STypedTestSave {
    STypedTestBase m_Base;
    uint8_t m_nSmall = 0;
    bool m_bFlag = false;
    double m_fValue = 0.0;
    ETypedTestMood m_eMood = eTypedTestCalm;
    ZString m_sTitle;
    ZString m_sTitleAgain;
    TArray<STypedTestItem> m_aItems;
    ZVariant m_Held;
    TArray<ZVariant> m_aVariants;
    TypeID m_pType = nullptr;
    TMap<ZString, ZString> m_Map;
    ZDynamicObject m_Data;
};

struct STypedTestEmpty {
    bool operator==(const STypedTestEmpty&) const { return true; }
};

namespace {

const SEnumEntry s_aMoodEntries[] = {{"eTypedTestCalm", eTypedTestCalm}, {"eTypedTestAngry", eTypedTestAngry}};
constinit STypeNameBuffer s_MoodName("ETypedTestMood");
constinit ZEnumTypeInfo s_MoodType = MakeEnumTypeInfo<ETypedTestMood>(s_MoodName, s_aMoodEntries);

constinit STypeNameBuffer s_RecordOldName("STypedTestRecA");
constinit STypeMember s_aRecordOldMembers[] = {
    VANTOR_TYPE_MEMBER(STypedTestRecordOld, m_nCount),
    VANTOR_TYPE_MEMBER(STypedTestRecordOld, m_sName),
    VANTOR_TYPE_MEMBER(STypedTestRecordOld, m_nLevel),
    VANTOR_TYPE_MEMBER(STypedTestRecordOld, m_eMood),
};
constinit ZClassTypeInfo s_RecordOldType = MakeClassTypeInfo<STypedTestRecordOld>(s_RecordOldName, s_aRecordOldMembers);

constinit STypeNameBuffer s_RecordNewName("STypedTestRecB");
constinit STypeMember s_aRecordNewMembers[] = {
    VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_nCount), VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_sName),
    VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_nLevel), VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_eMood),
    VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_nExtra), VANTOR_TYPE_MEMBER(STypedTestRecordNew, m_sNote),
};
ZClassTypeInfo s_RecordNewType = MakeClassTypeInfo<STypedTestRecordNew>(s_RecordNewName, s_aRecordNewMembers);

constinit STypeNameBuffer s_ItemName("STypedTestItem");
constinit STypeMember s_aItemMembers[] = {
    VANTOR_TYPE_MEMBER(STypedTestItem, m_nId),
    VANTOR_TYPE_MEMBER(STypedTestItem, m_sLabel),
};
constinit ZClassTypeInfo s_ItemType = MakeClassTypeInfo<STypedTestItem>(s_ItemName, s_aItemMembers);
constinit TTemplateTypeNameBuffer<1> s_ItemArrayName("TArray", TypeOf<STypedTestItem>());
constinit ZArrayTypeInfo s_ItemArrayType = MakeArrayTypeInfo<STypedTestItem>(s_ItemArrayName);

constinit STypeNameBuffer s_BaseName("STypedTestBase");
constinit STypeMember s_aBaseMembers[] = {VANTOR_TYPE_MEMBER(STypedTestBase, m_nSeed)};
constinit ZClassTypeInfo s_BaseType = MakeClassTypeInfo<STypedTestBase>(s_BaseName, s_aBaseMembers);

constinit STypeNameBuffer s_SaveName("STypedTestSave");
constinit STypeMember s_aSaveMembers[] = {
    VANTOR_TYPE_MEMBER(STypedTestSave, m_nSmall),      VANTOR_TYPE_MEMBER(STypedTestSave, m_bFlag),
    VANTOR_TYPE_MEMBER(STypedTestSave, m_fValue),      VANTOR_TYPE_MEMBER(STypedTestSave, m_eMood),
    VANTOR_TYPE_MEMBER(STypedTestSave, m_sTitle),      VANTOR_TYPE_MEMBER(STypedTestSave, m_sTitleAgain),
    VANTOR_TYPE_MEMBER(STypedTestSave, m_aItems),      VANTOR_TYPE_MEMBER(STypedTestSave, m_Held),
    VANTOR_TYPE_MEMBER(STypedTestSave, m_aVariants),   VANTOR_TYPE_MEMBER(STypedTestSave, m_pType),
    VANTOR_TYPE_MEMBER(STypedTestSave, m_Map),         VANTOR_TYPE_MEMBER(STypedTestSave, m_Data),
};
const STypeBase s_aSaveBases[] = {{TypeOf<STypedTestBase>(), 0}};
ZClassTypeInfo s_SaveType = MakeClassTypeInfo<STypedTestSave>(s_SaveName, s_aSaveMembers);

constinit STypeNameBuffer s_EmptyName("STypedTestEmpty");
constexpr ZClassTypeInfo MakeEmptyType() {
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) =
        MakeTypeInfo<STypedTestEmpty>(s_EmptyName, &TTypeOperations<STypedTestEmpty>::s_Table, TYPEINFO_CLASS);
    return info;
}
constinit ZClassTypeInfo s_EmptyType = MakeEmptyType();
constinit TTemplateTypeNameBuffer<1> s_EmptyArrayName("TArray", TypeOf<STypedTestEmpty>());
constinit ZArrayTypeInfo s_EmptyArrayType = MakeArrayTypeInfo<STypedTestEmpty>(s_EmptyArrayName);

constinit TTemplateTypeNameBuffer<1> s_IntArrayName("TArray", TypeOf<int32_t>());
constinit ZArrayTypeInfo s_IntArrayType = MakeArrayTypeInfo<int32_t>(s_IntArrayName);

void RegisterTypedStreamTestTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    s_SaveType.m_nBaseCount = 1;
    s_SaveType.m_pBases = s_aSaveBases;
    ZTypeRegistry* registry = GetTypeRegistry();
    for (ZTypeInfo* type : std::initializer_list<ZTypeInfo*>{&s_MoodType, &s_RecordOldType, &s_RecordNewType, &s_ItemType,
                                                            &s_ItemArrayType, &s_BaseType, &s_SaveType, &s_EmptyType,
                                                            &s_EmptyArrayType}) {
        registry->RegisterType(type);
    }
    if (TypeOf<TArray<int32_t>>()->m_pTypeInfo == nullptr) registry->RegisterType(&s_IntArrayType);
}

// ---- helpers --------------------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes Write(const T& value) {
    TArray<uint8_t> out;
    ZMemoryOutputStream stream(&out);
    ZTypedStreamWriter writer(&stream);
    EXPECT_TRUE(writer.WriteTypedValue(ZVariantRef(value)));
    return Bytes(out.Begin(), out.End());
}

struct SReadResult {
    ZVariant m_Value;
    bool m_bError;
    std::string m_Error;
};

SReadResult Read(const Bytes& bytes, bool knowsSize = true) {
    ZSizeHidingInputStream stream(bytes.data(), bytes.data() + bytes.size(), knowsSize);
    ZTypedStreamReader reader(&stream);
    SReadResult result{reader.ReadTypedValue(), reader.HasError(), reader.GetErrorText().CStr()};
    return result;
}

// Little builders for hand-made streams.
void U32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void Text(Bytes& out, const char* text) {
    U32(out, uint32_t(std::strlen(text)) | 0x80000000u);
    out.insert(out.end(), text, text + std::strlen(text));
}
Bytes Header() {
    Bytes out;
    U32(out, 3);
    return out;
}

class TypedStream : public ::testing::Test {
protected:
    void SetUp() override { RegisterTypedStreamTestTypes(); }
};

// ---- the format -----------------------------------------------------------------------------------

TEST_F(TypedStream, Int32RootBytes) {
    Bytes expected = Header();
    expected.push_back(3);
    Text(expected, "int32");
    U32(expected, 7);
    EXPECT_EQ(Write(int32_t(7)), expected);
}

TEST_F(TypedStream, ArrayRootBytes) {
    TArray<int32_t> values;
    values.PushBack(1);
    values.PushBack(2);
    Bytes expected = Header();
    expected.push_back(2);
    Text(expected, "TArray<int32>");
    expected.push_back(3);
    Text(expected, "int32");
    U32(expected, 2);
    U32(expected, 1);
    U32(expected, 2);
    EXPECT_EQ(Write(values), expected);
}

TEST_F(TypedStream, RepeatedStringsAndTypesAreWrittenOnce) {
    TArray<STypedTestItem> items;
    items.PushBack({1, ZString::FromLiteral("same")});
    items.PushBack({2, ZString::FromLiteral("same")});
    const Bytes bytes = Write(items);
    const std::string text(bytes.begin(), bytes.end());
    // "same" appears once; the second element refers to string index 3 (the type names
    // TArray<STypedTestItem>, STypedTestItem and int32, ZString come before it... by order of
    // first use: 0 TArray<..>, 1 STypedTestItem, 2 int32, 3 ZString, 4 same).
    EXPECT_EQ(text.find("same"), text.rfind("same"));
    Bytes tail;
    U32(tail, 2);
    U32(tail, 4);
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), tail);

    const SReadResult read = Read(bytes);
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    const auto* back = read.m_Value.GetValue<TArray<STypedTestItem>>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, items);
}

TEST_F(TypedStream, EverySupportedKindRoundTrips) {
    STypedTestSave save;
    save.m_Base.m_nSeed = -1234567890123;
    save.m_nSmall = 200;
    save.m_bFlag = true;
    save.m_fValue = 2.25;
    save.m_eMood = eTypedTestAngry;
    save.m_sTitle = ZString::FromLiteral("title");
    save.m_sTitleAgain = ZString::FromLiteral("title");
    save.m_aItems.PushBack({5, ZString::FromLiteral("five")});
    save.m_aItems.PushBack({6, ZString()});
    save.m_Held.Set(int32_t(77));
    save.m_aVariants.PushBack(ZVariant(ZString::FromLiteral("v")));
    save.m_aVariants.PushBack(ZVariant());
    save.m_aVariants.PushBack(ZVariant(1.5));
    save.m_pType = TypeOf<STypedTestItem>();
    save.m_Map.Insert(ZString::FromLiteral("k1"), ZString::FromLiteral("v1"));
    save.m_Map.Insert(ZString::FromLiteral("k2"), ZString::FromLiteral("v2"));
    save.m_Data.SetEmptyObject();
    ZDynamicObject number = ZDynamicObject::FromNumber(3);
    save.m_Data.Set(ZString::FromLiteral("n"), number);

    const SReadResult read = Read(Write(save));
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    const auto* back = read.m_Value.GetValue<STypedTestSave>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Base.m_nSeed, save.m_Base.m_nSeed);
    EXPECT_EQ(back->m_nSmall, 200);
    EXPECT_TRUE(back->m_bFlag);
    EXPECT_EQ(back->m_fValue, 2.25);
    EXPECT_EQ(back->m_eMood, eTypedTestAngry);
    EXPECT_EQ(back->m_sTitle, save.m_sTitle);
    EXPECT_EQ(back->m_sTitleAgain, save.m_sTitle);
    EXPECT_EQ(back->m_aItems, save.m_aItems);
    EXPECT_EQ(back->m_Held, save.m_Held);
    ASSERT_EQ(back->m_aVariants.Size(), 3u);
    EXPECT_EQ(back->m_aVariants[0], save.m_aVariants[0]);
    EXPECT_TRUE(back->m_aVariants[1].IsEmpty());
    EXPECT_EQ(back->m_aVariants[2], save.m_aVariants[2]);
    EXPECT_EQ(back->m_pType, TypeOf<STypedTestItem>());
    ASSERT_EQ(back->m_Map.Count(), 2u);
    EXPECT_EQ(*back->m_Map.FindValue(ZString::FromLiteral("k2")), ZString::FromLiteral("v2"));
    const ZDynamicObject* n = back->m_Data.Find(ZString::FromLiteral("n"));
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->GetValue().GetValue<double>(), nullptr);
    EXPECT_EQ(*n->GetValue().GetValue<double>(), 3.0);
}

// ---- reading into a newer type ------------------------------------------------------------------

// The stream of an old record with its type name changed to the new record's (same length).
Bytes OldRecordAsNew(const STypedTestRecordOld& old) {
    Bytes bytes = Write(old);
    const std::string from = "STypedTestRecA";
    std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    bytes[at + from.size() - 1] = 'B';
    return bytes;
}

TEST_F(TypedStream, NewerTypeGetsFillForWhatTheStreamLacks) {
    STypedTestRecordOld old;
    old.m_nCount = 12;
    old.m_sName = ZString::FromLiteral("kept");
    old.m_nLevel = 3;
    old.m_eMood = eTypedTestAngry;

    const SReadResult read = Read(OldRecordAsNew(old));
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    const auto* record = read.m_Value.GetValue<STypedTestRecordNew>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_nCount, 12);
    EXPECT_EQ(record->m_sName, ZString::FromLiteral("kept"));
    EXPECT_EQ(record->m_eMood, eTypedTestAngry);
    // The new member has no stored value: it keeps the fill the save system looks for.
    EXPECT_EQ(uint32_t(record->m_nExtra), 0xFEFEFEFEu);
    // A stored int32 does not go into what is now a float32: the fill stays.
    uint32_t levelBits;
    std::memcpy(&levelBits, &record->m_nLevel, 4);
    EXPECT_EQ(levelBits, 0xFEFEFEFEu);
    // Members that are not primitive keep their constructed value.
    EXPECT_EQ(record->m_sNote, ZString::FromLiteral("constructed"));
}

TEST_F(TypedStream, UnnamedEnumValueReadsBackAsFill) {
    STypedTestRecordOld old;
    old.m_eMood = eTypedTestUnnamed;
    const Bytes bytes = Write(old);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("[Unknown]"), std::string::npos);
    const SReadResult read = Read(OldRecordAsNew(old));
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    EXPECT_EQ(uint32_t(read.m_Value.GetValue<STypedTestRecordNew>()->m_eMood), 0xFEFEFEFEu);
}

TEST_F(TypedStream, ValuesOfRemovedClassesAreSkipped) {
    // A variant holding a class this build doesn't know, then an int32 after it.
    Bytes bytes = Header();
    bytes.push_back(2);
    Text(bytes, "TArray<ZVariant>");
    bytes.push_back(3);
    Text(bytes, "ZVariant");
    U32(bytes, 2);
    bytes.push_back(1); // a class "SGone": no bases, one int32 property
    Text(bytes, "SGone");
    U32(bytes, 0);
    U32(bytes, 1);
    U32(bytes, 0x1234);
    bytes.push_back(3);
    Text(bytes, "int32");
    U32(bytes, 99);      // SGone's value
    bytes.push_back(0);  // the second element holds an int32 (type index 3)
    U32(bytes, 3);
    U32(bytes, 5);
    const SReadResult read = Read(bytes);
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    const auto* array = read.m_Value.GetValue<TArray<ZVariant>>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Size(), 2u);
    EXPECT_TRUE((*array)[0].IsEmpty());
    ASSERT_NE((*array)[1].GetValue<int32_t>(), nullptr);
    EXPECT_EQ(*(*array)[1].GetValue<int32_t>(), 5);
}

TEST_F(TypedStream, UnsupportedVersionGivesVoid) {
    Bytes bytes = Write(int32_t(7));
    bytes[0] = 4;
    const SReadResult read = Read(bytes);
    EXPECT_TRUE(read.m_Value.IsEmpty());
    EXPECT_TRUE(read.m_bError);
    EXPECT_NE(read.m_Error.find("version"), std::string::npos);
}

// ---- malformed streams ----------------------------------------------------------------------------

TEST_F(TypedStream, EveryTruncationFailsCleanly) {
    STypedTestSave save;
    save.m_sTitle = ZString::FromLiteral("t");
    save.m_aItems.PushBack({1, ZString::FromLiteral("a")});
    save.m_Held.Set(ZString::FromLiteral("h"));
    save.m_Map.Insert(ZString::FromLiteral("k"), ZString::FromLiteral("v"));
    const Bytes bytes = Write(save);
    for (size_t length = 0; length < bytes.size(); ++length) {
        for (const bool knowsSize : {true, false}) {
            const SReadResult read = Read(Bytes(bytes.begin(), bytes.begin() + length), knowsSize);
            EXPECT_TRUE(read.m_Value.IsEmpty()) << length;
            EXPECT_TRUE(read.m_bError) << length;
        }
    }
}

struct SMalformedCase {
    const char* m_pName;
    Bytes m_Bytes;
    const char* m_pError; // part of the error text
};
void PrintTo(const SMalformedCase& c, std::ostream* out) { *out << c.m_pName; }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }
Bytes W(uint32_t value) {
    Bytes out;
    U32(out, value);
    return out;
}
Bytes T(const char* text) {
    Bytes out;
    Text(out, text);
    return out;
}
Bytes NestedContainers(uint32_t depth) {
    Bytes out = Header();
    for (uint32_t i = 0; i < depth; ++i) {
        out.push_back(2);
        if (i == 0) {
            Text(out, "TArray<int32>");
        } else {
            U32(out, 0);
        }
    }
    return out;
}

std::vector<SMalformedCase> MalformedCases() {
    return {
        {"TypeIndexBeyondTable", Concat({Header(), B({0}), W(5)}), "type index 5"},
        {"UnknownKind", Concat({Header(), B({7})}), "unknown type description kind 7"},
        {"StringIndexBeyondTable", Concat({Header(), B({3}), W(3)}), "string index 3"},
        {"StringLongerThanStream", Concat({Header(), B({3}), W(0x80001000u), B({'a', 'b'})}), "past the end"},
        {"UnregisteredLeaf", Concat({Header(), B({3}), T("SNoSuchType")}), "SNoSuchType"},
        {"UnregisteredLeafInVariant", Concat({Header(), B({3}), T("ZVariant"), B({3}), T("SNoSuchType"), W(1)}),
         "SNoSuchType"},
        {"CountBeyondStream", Concat({Header(), B({2}), T("TArray<int32>"), B({3}), T("int32"), W(0xFFFFFFFFu), W(1)}),
         "element count"},
        {"BaseCountBeyondStream", Concat({Header(), B({1}), T("SX"), W(0x7FFFFFFF)}), "base class count"},
        {"PropertyCountBeyondStream", Concat({Header(), B({1}), T("SX"), W(0), W(0x10000000)}), "property count"},
        {"DescriptorsNestedTooDeeply", NestedContainers(100000), "nested too deeply"},
        // A class that holds itself: its value would never end.
        {"SelfContainingClass", Concat({Header(), B({1}), T("SLoop"), W(0), W(2), W(1), B({0}), W(0), W(2), B({0}), W(0)}),
         "nested too deeply"},
        {"TypeIDOfUnregisteredType", Concat({Header(), B({3}), T("TypeID"), B({3}), T("SNoSuchType")}), "SNoSuchType"},
    };
}

class TypedStreamMalformed : public ::testing::TestWithParam<SMalformedCase> {
protected:
    void SetUp() override { RegisterTypedStreamTestTypes(); }
};

TEST_P(TypedStreamMalformed, FailsWithClearError) {
    for (const bool knowsSize : {true, false}) {
        const SReadResult read = Read(GetParam().m_Bytes, knowsSize);
        EXPECT_TRUE(read.m_Value.IsEmpty());
        EXPECT_TRUE(read.m_bError);
        if (knowsSize) {
            EXPECT_NE(read.m_Error.find(GetParam().m_pError), std::string::npos) << read.m_Error;
        }
        EXPECT_EQ(read.m_Error.rfind("typed value stream: ", 0), 0u) << read.m_Error;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedStreamMalformed, ::testing::ValuesIn(MalformedCases()),
                         [](const ::testing::TestParamInfo<SMalformedCase>& info) { return info.param.m_pName; });

TEST_F(TypedStream, CountsOfEmptyElementsAreBounded) {
    // Elements that take no bytes can't be checked against the stream's size: the value budget
    // stops the read instead of four billion empty elements.
    const Bytes bytes = Concat({Header(), B({2}), T("TArray<STypedTestEmpty>"), B({1}), T("STypedTestEmpty"), W(0), W(0),
                                W(0xFFFFFFFFu)});
    for (const bool knowsSize : {true, false}) {
        const SReadResult read = Read(bytes, knowsSize);
        EXPECT_TRUE(read.m_Value.IsEmpty());
        EXPECT_NE(read.m_Error.find("more values than"), std::string::npos) << read.m_Error;
    }
}

TEST_F(TypedStream, LongChainsOfClassReferencesDoNotExhaustTheStack) {
    // A TypeID value describes a class whose properties form a chain of 200,000 classes, each
    // holding the one described before it; then an array of the last one is read.
    constexpr uint32_t kChain = 200000;
    Bytes bytes = Concat({Header(), B({2}), T("TArray<ZVariant>"), B({3}), T("ZVariant"), W(2)});
    bytes.push_back(3);
    Text(bytes, "TypeID");
    bytes.push_back(1);
    Text(bytes, "STypedTestItem");
    U32(bytes, 0);
    U32(bytes, kChain + 1);
    for (uint32_t i = 0; i <= kChain; ++i) {
        U32(bytes, 100 + i); // property id
        bytes.push_back(1);  // class C_i, unnamed, no bases, one property
        if (i == 0) {
            Text(bytes, "");
        } else {
            U32(bytes, 4); // the empty name
        }
        U32(bytes, 0);
        U32(bytes, 1);
        U32(bytes, 1);
        if (i == 0) {
            bytes.push_back(3);
            Text(bytes, "int32"); // type index 5
        } else {
            bytes.push_back(0);
            U32(bytes, i == 1 ? 4 : 4 + i); // C_0 is type 4, C_i (i > 0) is type 5 + i
        }
    }
    bytes.push_back(2); // the second variant holds an array of the last class
    Text(bytes, "TArray<SChain>");
    bytes.push_back(0);
    U32(bytes, 5 + kChain);
    U32(bytes, 3);
    const SReadResult read = Read(bytes);
    EXPECT_TRUE(read.m_bError);
    EXPECT_NE(read.m_Error.find("nested too deeply"), std::string::npos) << read.m_Error;
}

TEST_F(TypedStream, ContainerWithForeignElementTypeIsDropped) {
    // TArray<int32> claiming ZString elements: read as strings and dropped, never stored into
    // the int32 slots.
    const Bytes bytes = Concat({Header(), B({2}), T("TArray<int32>"), B({3}), T("ZString"), W(2), T("abc"), T("def")});
    const SReadResult read = Read(bytes);
    ASSERT_FALSE(read.m_bError) << read.m_Error;
    const auto* array = read.m_Value.GetValue<TArray<int32_t>>();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Size(), 0u);
}

TEST_F(TypedStream, StoredBoolIsZeroOrOne) {
    const SReadResult read = Read(Concat({Header(), B({3}), T("bool"), B({0x05})}));
    ASSERT_NE(read.m_Value.GetValue<bool>(), nullptr);
    uint8_t raw;
    std::memcpy(&raw, read.m_Value.GetData(), 1);
    EXPECT_EQ(raw, 1);
}

} // namespace
