// ZDynamicObject: construction, members, elements, paths, text form, reflected values and GUID
// copies.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

namespace {

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }
std::string Text(const ZDynamicObject& value) { return S(value.ToString()); }

ZDynamicObject Number(double n) { return ZDynamicObject::FromNumber(n); }
ZDynamicObject Str(const char* text) { return ZDynamicObject::FromCString(text); }

// ---- reflected test types --------------------------------------------------------------------

enum class ETestColour : int16_t { eRed = 1, eBlue = -2 };

struct STestBase {
    int32_t m_nBase;
};

// The base is described as a base class at offset 0 (kept as a member so the layout is standard).
struct STestRecord {
    STestBase m_Base;
    float m_fScale;
    bool m_bOn;
    ZString m_sName;
    ETestColour m_eColour;
    TArray<uint8_t> m_aBytes;
    const int32_t* m_pCount;
    int64_t m_nSkipped; // no dynamic-object form: left out
};

// Construct, copy, destroy and assign; nothing else.
template <typename T>
struct TValueOperations {
    static void Construct(void* value) { new (value) T(); }
    static void Copy(void* destination, const void* source) { new (destination) T(*static_cast<const T*>(source)); }
    static void Destruct(void* value) { static_cast<T*>(value)->~T(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }
    static constexpr STypeOperations s_Table = {&Construct, &Copy, &Destruct, &Assign, nullptr,
                                                nullptr,    nullptr, nullptr, nullptr, nullptr};
};

STypeNameBuffer s_ColourName("ETestDynColour");
const SEnumEntry s_aColourEntries[] = {{"eRed", 1}, {"eBlue", -2}};
ZEnumTypeInfo s_ColourType =
    MakeEnumTypeInfo<ETestColour>(s_ColourName, s_aColourEntries, &TValueOperations<ETestColour>::s_Table);

STypeNameBuffer s_BaseName("STestDynBase");
STypeMember s_aBaseMembers[] = {VANTOR_TYPE_MEMBER(STestBase, m_nBase)};
ZClassTypeInfo s_BaseType =
    MakeClassTypeInfo<STestBase>(s_BaseName, s_aBaseMembers, &TValueOperations<STestBase>::s_Table);

STypeNameBuffer s_RecordName("STestDynRecord");
STypeMember s_aRecordMembers[] = {
    VANTOR_TYPE_MEMBER(STestRecord, m_fScale),  VANTOR_TYPE_MEMBER(STestRecord, m_bOn),
    VANTOR_TYPE_MEMBER(STestRecord, m_sName),   VANTOR_TYPE_MEMBER(STestRecord, m_eColour),
    VANTOR_TYPE_MEMBER(STestRecord, m_aBytes),  VANTOR_TYPE_MEMBER(STestRecord, m_pCount),
    VANTOR_TYPE_MEMBER(STestRecord, m_nSkipped),
};
const STypeBase s_aRecordBases[] = {{TypeOf<STestBase>(), 0}};
ZClassTypeInfo s_RecordType =
    MakeClassTypeInfo<STestRecord>(s_RecordName, s_aRecordMembers, &TValueOperations<STestRecord>::s_Table);

class DynamicObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_RecordType.m_nBaseCount = 1;
        s_RecordType.m_pBases = s_aRecordBases;
        RegisterTypesOnce({&s_ColourType, &s_BaseType, &s_RecordType});
    }
};

// ---- construction and kinds -------------------------------------------------------------------

TEST_F(DynamicObject, KindsAndTheirText) {
    ZDynamicObject object(4u);
    EXPECT_TRUE(object.IsObject());
    EXPECT_EQ(object.Size(), 0u);
    ZDynamicObject array = ZDynamicObject::MakeArray(2);
    EXPECT_TRUE(array.IsArray());
    array.Append(ZDynamicObject::MakeArray());
    array.Append(ZDynamicObject(0u));
    array.Append(ZDynamicObject());
    array.Append(ZDynamicObject::FromBool(true));
    array.Append(Number(-0.5));
    array.Append(Str("s"));
    EXPECT_EQ(array.Size(), 6u);
    EXPECT_EQ(Text(array), "[[],{},null,true,-0.500000,\"s\"]");
    EXPECT_EQ(Text(ZDynamicObject()), "null");
    EXPECT_TRUE(ZDynamicObject().IsNull());
}

TEST_F(DynamicObject, MembersKeepTheirOrderAndTheTextHasNoBlanks) {
    ZDynamicObject object(0u);
    object.Set("b"_zs, Number(2));
    object.Set("a"_zs, Number(1));
    EXPECT_EQ(Text(object), "{\"b\":2.000000,\"a\":1.000000}");
    object.Set("b"_zs, Str("two")); // replaces, keeps the place
    EXPECT_EQ(Text(object), "{\"b\":\"two\",\"a\":1.000000}");
    EXPECT_EQ(object.Size(), 2u);
}

// Quotes, backslashes and control characters are escaped in keys and strings, so the text is
// valid JSON; bytes of 0x80 and above (UTF-8) stay as they are.
TEST_F(DynamicObject, StringsAndKeysAreEscaped) {
    ZDynamicObject object(0u);
    object.Set(ZString::FromCString("k\"e\\y"), Str("q\"b\\s\n\r\t\b\f\x01\x1f caf\xC3\xA9"));
    EXPECT_EQ(Text(object), "{\"k\\\"e\\\\y\":\"q\\\"b\\\\s\\n\\r\\t\\b\\f\\u0001\\u001f caf\xC3\xA9\"}");
}

TEST_F(DynamicObject, NumbersKeepTheirFloat64TextInFull) {
    const std::string text = Text(Number(1e300));
    EXPECT_GT(text.size(), 300u);
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
    EXPECT_EQ(text.substr(0, 2), "10");
}

TEST_F(DynamicObject, GuidsPrintQuotedAndOtherTypesAsUnknown) {
    ZGuid guid;
    ASSERT_TRUE(ZGuid::FromString("0123456789abcdef0123456789ABCDEF"_zs, guid));
    EXPECT_EQ(Text(ZDynamicObject::FromTypedValue(TypeOf<ZGuid>(), &guid)), "\"01234567-89ab-cdef-0123-456789abcdef\"");
    const ZGuidString guidString(guid);
    EXPECT_EQ(Text(ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &guidString)),
              "\"01234567-89ab-cdef-0123-456789abcdef\"");
    const STestRecord record{};
    EXPECT_EQ(Text(ZDynamicObject::FromTypedValue(TypeOf<STestRecord>(), &record)),
              "\"ZDynamicObject::ToString() unknown type: STestDynRecord\"");
}

// ---- members ----------------------------------------------------------------------------------

TEST_F(DynamicObject, MemberOperations) {
    ZDynamicObject object(0u);
    ZDynamicObject moved = Str("first");
    object.SetByName("x", moved);
    EXPECT_TRUE(moved.IsNull());
    ZDynamicObject second = Str("second");
    object.AddMember("x", second); // a second member of that name
    object.AddArgs(Number(3));
    object.SetNumberIfPresent("args"_zs, 4);
    object.SetNumberIfPresent("absent"_zs, 5);
    EXPECT_EQ(Text(object), "{\"x\":\"first\",\"x\":\"second\",\"args\":4.000000}");

    EXPECT_TRUE(object.Get("x"_zs).EqualsString("first"));
    EXPECT_FALSE(object.Get("x"_zs).EqualsString("firs"));
    EXPECT_EQ(&object.Get("missing"_zs), &ZDynamicObject::Empty());
    EXPECT_EQ(object.Find("missing"_zs), nullptr);
    ASSERT_NE(object.FindMember("args"_zs), nullptr);
    EXPECT_EQ(S(object.FindMember("args"_zs)->sKey), "args");

    ZDynamicObject out = Str("unchanged");
    EXPECT_FALSE(object.TryGet("missing"_zs, out));
    EXPECT_TRUE(out.EqualsString("unchanged"));
    EXPECT_TRUE(object.TryGet("x"_zs, out));
    EXPECT_TRUE(out.EqualsString("first"));
}

TEST_F(DynamicObject, OperationsOnTheWrongKindChangeNothing) {
    ZDynamicObject number = Number(1);
    number.Set("a"_zs, Number(2));
    ZDynamicObject value = Number(3);
    number.AddMember("b", value);
    number.Append(Number(4));
    EXPECT_EQ(Text(number), "1.000000");
    EXPECT_EQ(&number.Get("a"_zs), &ZDynamicObject::Empty());
    EXPECT_EQ(&number.At(0), &ZDynamicObject::Empty());
    EXPECT_EQ(number.Size(), 0u);
    ZDynamicObject array = ZDynamicObject::MakeArray();
    array.Append(Number(1));
    EXPECT_EQ(&array.Get("a"_zs), &ZDynamicObject::Empty());
    EXPECT_EQ(&array.At(1), &ZDynamicObject::Empty());
    EXPECT_EQ(Text(ZDynamicObject::Empty()), "null");
}

TEST_F(DynamicObject, StringReads) {
    EXPECT_EQ(S(Str("held").GetString("default")), "held");
    EXPECT_EQ(S(Number(1).GetString("default")), "default");
    ZGuid guid;
    ZGuid::FromString("0123456789abcdef0123456789abcdef"_zs, guid);
    const ZGuidString guidString(guid);
    EXPECT_EQ(S(ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &guidString).GetString("")),
              "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_FALSE(ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &guidString).EqualsString(""));
}

TEST_F(DynamicObject, ValuesThatAreElementsOfTheirOwnTargetAreCopiedSafely) {
    ZDynamicObject array = ZDynamicObject::MakeArray();
    array.Append(Str("v"));
    for (int i = 0; i < 40; ++i) array.Append(array.At(0)); // every append may move the elements
    EXPECT_EQ(array.Size(), 41u);
    for (uint32_t i = 0; i < array.Size(); ++i) EXPECT_TRUE(array.At(i).EqualsString("v")) << i;

    ZDynamicObject object(0u);
    object.Set("k0"_zs, Str("w"));
    for (int i = 1; i < 40; ++i) object.Set(ZString::FromCString(("k" + std::to_string(i)).c_str()), object.Get("k0"_zs));
    EXPECT_EQ(object.Size(), 40u);
    EXPECT_TRUE(object.Get("k39"_zs).EqualsString("w"));
}

TEST_F(DynamicObject, CopiesAreIndependent) {
    ZDynamicObject original(0u);
    original.Set("a"_zs, Number(1));
    ZDynamicObject copy(original);
    copy.Set("b"_zs, Number(2));
    ZDynamicObject assigned;
    assigned = original;
    assigned.Set("a"_zs, Number(9));
    EXPECT_EQ(Text(original), "{\"a\":1.000000}");
    EXPECT_EQ(Text(copy), "{\"a\":1.000000,\"b\":2.000000}");
    EXPECT_EQ(Text(assigned), "{\"a\":9.000000}");
    ZVariant nested;
    nested.Assign(TypeOf<ZDynamicObject>(), &original);
    EXPECT_EQ(Text(ZDynamicObject::CopyConstruct(nested)), "{\"a\":1.000000}");
}

// ---- paths ------------------------------------------------------------------------------------

TEST_F(DynamicObject, Paths) {
    ZDynamicObject object(0u);
    EXPECT_EQ(object.GetByPath(""_zs), &object);
    EXPECT_TRUE(object.SetByPath("x.y.z"_zs, Number(5)));
    EXPECT_EQ(Text(object), "{\"x\":{\"y\":{\"z\":5.000000}}}");
    EXPECT_TRUE(object.SetByPath("x.y.w"_zs, Number(6)));
    EXPECT_TRUE(object.SetByPath("a."_zs, Str("dot")));
    EXPECT_EQ(object.GetByPath("a."_zs), object.Find("a"_zs));
    EXPECT_EQ(object.GetByPath("x.y"_zs), object.Get("x"_zs).Find("y"_zs));
    EXPECT_EQ(object.GetByPath("x.q"_zs), nullptr);
    EXPECT_EQ(object.GetByPath("x.y.z.deeper"_zs), nullptr); // z is a number
    EXPECT_FALSE(object.SetByPath("x.y.z.deeper"_zs, Number(1)));

    ZDynamicObject found;
    EXPECT_TRUE(object.TryGetByPath("x.y.w"_zs, found));
    EXPECT_EQ(Text(found), "6.000000");

    // A value taken from the tree itself.
    EXPECT_TRUE(object.SetByPath("x"_zs, *object.GetByPath("x.y"_zs)));
    EXPECT_EQ(Text(object), "{\"x\":{\"z\":5.000000,\"w\":6.000000},\"a\":\"dot\"}");

    int visits = 0;
    EXPECT_TRUE(object.VisitPath("x.w"_zs, [&](ZDynamicObject& value) {
        ++visits;
        value = Number(7);
        return true;
    }));
    EXPECT_FALSE(object.VisitPath("x.none"_zs, [&](ZDynamicObject&) { return ++visits > 0; }));
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(Text(object.Get("x"_zs)), "{\"z\":5.000000,\"w\":7.000000}");

    ZDynamicObject whole = Number(1);
    EXPECT_TRUE(whole.SetByPath(""_zs, Str("replaced")));
    EXPECT_TRUE(whole.EqualsString("replaced"));
}

// ---- reflected values -------------------------------------------------------------------------

TEST_F(DynamicObject, FromValueConvertsClassesEnumerationsAndContainers) {
    STestRecord record{};
    record.m_Base.m_nBase = -3;
    record.m_fScale = 0.25f;
    record.m_bOn = true;
    record.m_sName = "rec"_zs;
    record.m_eColour = ETestColour::eBlue;
    record.m_aBytes.PushBack(7);
    record.m_aBytes.PushBack(200);
    record.m_pCount = nullptr;
    record.m_nSkipped = 1;
    ZDynamicObject out;
    ASSERT_TRUE(ZDynamicObject::FromValue(TypeOf<STestRecord>(), &record, out));
    EXPECT_EQ(Text(out), "{\"m_nBase\":-3.000000,\"m_fScale\":0.250000,\"m_bOn\":true,\"m_sName\":\"rec\","
                         "\"m_eColour\":-2.000000,\"m_aBytes\":[7.000000,200.000000],\"m_pCount\":null}");

    const int32_t count = 12;
    record.m_pCount = &count;
    const STestRecord* pointer = &record;
    ASSERT_TRUE(ZDynamicObject::FromValue(TypeOf<const STestRecord*>(), &pointer, out));
    EXPECT_EQ(Text(out.Get("m_pCount"_zs)), "12.000000");

    const ZVariant variant(uint16_t(65535));
    ASSERT_TRUE(ZDynamicObject::FromValue(TypeOf<ZVariant>(), &variant, out));
    EXPECT_EQ(Text(out), "65535.000000");
}

TEST_F(DynamicObject, FromValueRefusesTypesWithoutADynamicForm) {
    const int64_t wide = 5;
    ZDynamicObject out = Str("kept");
    EXPECT_FALSE(ZDynamicObject::FromValue(TypeOf<int64_t>(), &wide, out));
    EXPECT_FALSE(ZDynamicObject::FromValue(nullptr, &wide, out));
    EXPECT_TRUE(out.EqualsString("kept"));
}

// ---- GUID copies ------------------------------------------------------------------------------

TEST_F(DynamicObject, CopyWithGuidsTurnsGuidTextsIntoGuidStrings) {
    ZGuid guid;
    ZGuid::FromString("fedcba98-7654-3210-fedc-ba9876543210"_zs, guid);
    ZDynamicObject source(0u);
    source.Set("id"_zs, Str("0123456789abcdef0123456789ABCDEF"));
    source.Set("name"_zs, Str("plain"));
    ZDynamicObject list = ZDynamicObject::MakeArray();
    list.Append(Str("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    list.Append(Number(3));
    source.Set("list"_zs, list);
    ZDynamicObject inner(0u);
    inner.Set("g"_zs, ZDynamicObject::FromTypedValue(TypeOf<ZGuid>(), &guid));
    source.Set("inner"_zs, inner);

    ZDynamicObject destination(0u);
    ZDynamicObject::CopyWithGuids(source, destination);
    EXPECT_EQ(destination.Get("id"_zs).GetTypeID(), TypeOf<ZGuidString>());
    EXPECT_EQ(S(destination.Get("id"_zs).GetString("")), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(destination.Get("name"_zs).GetTypeID(), TypeOf<ZString>());
    EXPECT_EQ(destination.Get("list"_zs).At(0).GetTypeID(), TypeOf<ZGuidString>());
    EXPECT_EQ(Text(destination.Get("list"_zs).At(1)), "3.000000");
    EXPECT_EQ(S(destination.GetByPath("inner.g"_zs)->GetString("")), "fedcba98-7654-3210-fedc-ba9876543210");
    EXPECT_EQ(Text(destination), "{\"id\":\"01234567-89ab-cdef-0123-456789abcdef\",\"name\":\"plain\","
                                 "\"list\":[\"01234567-89ab-cdef-0123-456789abcdef\",3.000000],"
                                 "\"inner\":{\"g\":\"fedcba98-7654-3210-fedc-ba9876543210\"}}");
    // The source is left as it was.
    EXPECT_EQ(source.Get("id"_zs).GetTypeID(), TypeOf<ZString>());

    // Into itself.
    ZDynamicObject::CopyWithGuids(source, source);
    EXPECT_EQ(source.Get("id"_zs).GetTypeID(), TypeOf<ZGuidString>());
}

} // namespace
