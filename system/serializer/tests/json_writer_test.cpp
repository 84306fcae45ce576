#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <memory>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/io/ZTextWriter.h"
#include "system/serializer/ZJsonDeserializer.h"
#include "system/serializer/ZJsonSerializer.h"
#include "system/serializer/ZSerializerModule.h"

// ---- types this test registers ------------------------------------------------------------------

struct SJsonTestBase {
    int32_t m_nBase = 1;
};
// Described as derived from SJsonTestBase (the base part at offset 0).
struct SJsonTestDerived {
    SJsonTestBase m_Base;
    int32_t m_nOwn = 2;
    ZString m_sName;
};

namespace {

constinit STypeNameBuffer s_BaseName("SJsonTestBase");
constinit STypeMember s_aBaseMembers[] = {VANTOR_TYPE_MEMBER(SJsonTestBase, m_nBase)};
ZClassTypeInfo s_BaseType = MakeClassTypeInfo<SJsonTestBase>(s_BaseName, s_aBaseMembers);

constinit STypeNameBuffer s_DerivedName("SJsonTestDerived");
constinit STypeMember s_aDerivedMembers[] = {
    VANTOR_TYPE_MEMBER(SJsonTestDerived, m_nOwn),
    VANTOR_TYPE_MEMBER(SJsonTestDerived, m_sName),
};
const STypeBase s_aDerivedBases[] = {{TypeOf<SJsonTestBase>(), 0}};
ZClassTypeInfo s_DerivedType = MakeClassTypeInfo<SJsonTestDerived>(s_DerivedName, s_aDerivedMembers);

constinit STypeNameBuffer s_RepositoryIDName("ZRepositoryID");
const STypeBase s_aRepositoryIDBases[] = {{TypeOf<ZGuid>(), 0}};
constinit STypeMember s_aNoMembers[1] = {};
ZClassTypeInfo s_RepositoryIDType = MakeClassTypeInfo<ZRepositoryID>(s_RepositoryIDName, s_aNoMembers);

using IntBoolMap = TMap<int32_t, bool>;
constinit TTemplateTypeNameBuffer<2> s_IntBoolPairName("TPair", TypeOf<const int32_t>(), TypeOf<bool>());
constinit STypeMember s_aIntBoolPairMembers[] = {
    MakeTypeMember("m_key", TypeOf<const int32_t>(), 0),
    MakeTypeMember("m_value", TypeOf<bool>(), 4),
};
ZClassTypeInfo s_IntBoolPairType = MakeClassTypeInfo<TPair<const int32_t, bool>>(
    s_IntBoolPairName, s_aIntBoolPairMembers, &TPairTypeOperations<int32_t, bool>::s_Operations);
constinit TTemplateTypeNameBuffer<2> s_IntBoolMapName("TMap", TypeOf<int32_t>(), TypeOf<bool>());
ZMapTypeInfo s_IntBoolMapType = MakeMapTypeInfo<int32_t, bool>(s_IntBoolMapName);

constinit TTemplateTypeNameBuffer<1> s_IntArrayName("TArray", TypeOf<int32_t>());
ZArrayTypeInfo s_IntArrayType = MakeArrayTypeInfo<int32_t>(s_IntArrayName);

void RegisterWriterTestTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    s_DerivedType.m_nBaseCount = 1;
    s_DerivedType.m_pBases = s_aDerivedBases;
    s_RepositoryIDType.m_nMemberCount = 0;
    s_RepositoryIDType.m_nBaseCount = 1;
    s_RepositoryIDType.m_pBases = s_aRepositoryIDBases;
    ZTypeRegistry* registry = GetTypeRegistry();
    registry->RegisterType(&s_BaseType);
    registry->RegisterType(&s_DerivedType);
    registry->RegisterType(&s_RepositoryIDType);
    registry->RegisterType(&s_IntBoolPairType);
    registry->RegisterType(&s_IntBoolMapType);
    if (TypeOf<TArray<int32_t>>()->m_pTypeInfo == nullptr) registry->RegisterType(&s_IntArrayType);
}

class JsonWriter : public ::testing::Test {
protected:
    void SetUp() override { RegisterWriterTestTypes(); }
};

std::string Json(const ZVariantRef& value) {
    const ZString text = SerializeToJsonString(value);
    return std::string(text.CStr(), text.Length());
}

ZDynamicObject Str(const char* text) { return ZDynamicObject::FromCString(text); }

TEST_F(JsonWriter, Scalars) {
    EXPECT_EQ(Json(int8_t(-5)), "-5");
    EXPECT_EQ(Json(int16_t(-300)), "-300");
    EXPECT_EQ(Json(int32_t(42)), "42");
    EXPECT_EQ(Json(int64_t(-9000000000)), "-9000000000");
    EXPECT_EQ(Json(uint8_t(200)), "200");
    EXPECT_EQ(Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(Json(true), "true");
    EXPECT_EQ(Json(false), "false");
    EXPECT_EQ(Json('c'), "c"); // a char is its character, unquoted
    EXPECT_EQ(Json(1.5), "1.500000");
    EXPECT_EQ(Json(3.0), "3.000000");
    EXPECT_EQ(Json(0.25f), "0.250000");
}

TEST_F(JsonWriter, FloatTextIsPrintfFixed) {
    const double doubles[] = {0.0, -0.0, 0.1, -2.5, 1e-7, 5e-7, 0.0000005, 123456789.123456789, 2.0 / 3.0,
                              1e15, 9007199254740993.0, 1e300, std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::max()};
    for (const double d : doubles) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%f", d);
        EXPECT_EQ(Json(d), expected);
        const float f = float(d);
        if (std::isfinite(f)) {
            std::snprintf(expected, sizeof expected, "%f", double(f));
            EXPECT_EQ(Json(f), expected);
        }
    }
}

TEST_F(JsonWriter, NonFiniteFloatsBecomeFixedValue) {
    EXPECT_EQ(Json(std::nan("")), "0.047000");
    EXPECT_EQ(Json(std::numeric_limits<double>::infinity()), "0.047000");
    EXPECT_EQ(Json(-std::numeric_limits<float>::infinity()), "0.047000");
}

TEST_F(JsonWriter, HugeNumbersAreWrittenWhole) {
    const std::string text = Json(1e300);
    EXPECT_EQ(text.size(), 301u + 7u);
    EXPECT_EQ(text.substr(0, 4), "1000");
    EXPECT_EQ(Json(-std::numeric_limits<double>::max()).size(), 1u + 309u + 7u);
}

TEST_F(JsonWriter, StringsAreEscaped) {
    EXPECT_EQ(Json(ZString::FromLiteral("a\nb\tc/d")), "\"a\\nb\\tc\\/d\"");
    EXPECT_EQ(Json(ZString::FromLiteral("q\"\\\b\f\r")), "\"q\\\"\\\\\\b\\f\\r\"");
    EXPECT_EQ(Json(ZString::FromLiteral("\x01\xC3\xA9")), "\"\x01\xC3\xA9\""); // other bytes unchanged
    EXPECT_EQ(Json(ZString()), "\"\"");
    EXPECT_EQ(Json(ZVariantRef("lit\"eral")), "\"lit\\\"eral\"");
}

TEST_F(JsonWriter, EscapeJsonString) {
    EXPECT_EQ(std::string(EscapeJsonString(ZString::FromLiteral("a/\"\\")).CStr()), "a\\/\\\"\\\\");
    const ZString plain = ZString::FromCString("plain");
    EXPECT_EQ(EscapeJsonString(plain).CStr(), plain.CStr()); // nothing to escape: shared
    EXPECT_TRUE(EscapeJsonString(ZString()).IsEmpty());
}

TEST_F(JsonWriter, VoidAndNull) {
    EXPECT_EQ(Json(ZVariantRef()), "");
    EXPECT_EQ(Json(ZDynamicObject()), "null");
    EXPECT_EQ(Json(ZVariant()), ""); // a reference to what an empty variant holds: void
    ZDynamicObject object(0);
    ZDynamicObject empty;
    object.Set(ZString::FromLiteral("v"), empty);
    EXPECT_EQ(Json(object), "{\"v\":null}");
}

TEST_F(JsonWriter, DynamicObjects) {
    ZDynamicObject object(2);
    ZDynamicObject one = ZDynamicObject::FromNumber(1);
    ZDynamicObject text = Str("a\"b");
    object.Set(ZString::FromLiteral("name"), text);
    object.Set(ZString::FromLiteral("value"), one);
    EXPECT_EQ(Json(object), "{\"name\":\"a\\\"b\",\"value\":1.000000}");

    ZDynamicObject array = ZDynamicObject::MakeArray();
    array.Append(ZDynamicObject::FromBool(true));
    array.Append(ZDynamicObject::FromNumber(2));
    array.Append(Str("x"));
    EXPECT_EQ(Json(array), "[true,2.000000,\"x\"]");

    EXPECT_EQ(Json(ZDynamicObject(0)), "{}");
    EXPECT_EQ(Json(ZDynamicObject::MakeArray()), "[]");
}

TEST_F(JsonWriter, ObjectKeysAreEscaped) {
    ZDynamicObject object(0);
    ZDynamicObject one = ZDynamicObject::FromNumber(1);
    object.Set(ZString::FromLiteral("say \"hi\"\n/"), one);
    EXPECT_EQ(Json(object), "{\"say \\\"hi\\\"\\n\\/\":1.000000}");
}

TEST_F(JsonWriter, GuidsAreQuotedText) {
    const uint8_t bytes[8] = {0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67};
    const ZGuid guid(0x01234567u, 0x89ab, 0xcdef, bytes);
    const char* expected = "\"01234567-89ab-cdef-89ab-cdef01234567\"";
    EXPECT_EQ(Json(guid), expected);
    EXPECT_EQ(Json(ZRepositoryID(guid)), expected);
    ZDynamicObject object(0);
    const ZGuidString guidString(guid);
    ZDynamicObject held = ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &guidString);
    object.Set(ZString::FromLiteral("id"), held);
    EXPECT_EQ(Json(object), std::string("{\"id\":") + expected + "}");
}

TEST_F(JsonWriter, Vectors) {
    EXPECT_EQ(Json(SVector3{1.0f, 0.0f, -2.5f}), "{\"x\":1.000000,\"y\":0.000000,\"z\":-2.500000}");
    EXPECT_EQ(Json(float4(1.0f, 2.0f, 3.0f, 4.0f)), "{\"x\":1.000000,\"y\":2.000000,\"z\":3.000000,\"w\":4.000000}");
}

TEST_F(JsonWriter, Containers) {
    TArray<int32_t> numbers;
    numbers.PushBack(1);
    numbers.PushBack(-2);
    EXPECT_EQ(Json(numbers), "[1,-2]");
    EXPECT_EQ(Json(TArray<int32_t>()), "[]");

    TMap<ZString, ZString> strings;
    strings.Insert(ZString::FromLiteral("k\"ey"), ZString::FromLiteral("v"));
    EXPECT_EQ(Json(strings), "{\"k\\\"ey\":\"v\"}");

    IntBoolMap flags;
    flags.Insert(7, true);
    flags.Insert(9, false);
    EXPECT_EQ(Json(flags), "{\"7\":true,\"9\":false}");
}

TEST_F(JsonWriter, ReflectedClassesUseTheFixedKey) {
    SJsonTestDerived value;
    value.m_sName = ZString::FromLiteral("n");
    EXPECT_EQ(Json(value), "{{\"GetPropertyName_not_available_in_GameRelease\":1}"
                           "\"GetPropertyName_not_available_in_GameRelease\":2,"
                           "\"GetPropertyName_not_available_in_GameRelease\":\"n\"}");
}

TEST_F(JsonWriter, ComponentArgumentsAndInterface) {
    TArray<uint8_t> bytes;
    ZMemoryOutputStream stream(&bytes);
    ZTextWriter writer(&stream);
    ITextWriter* asInterface = &writer;
    const ZVariantRef arguments[] = {ZVariantRef(asInterface)};
    ZJsonSerializer serializer(SComponentArguments{1, arguments});
    EXPECT_EQ(serializer.QueryInterface(ISerializer::StaticTypeID()), static_cast<ISerializer*>(&serializer));
    EXPECT_FALSE(serializer.SetTarget(&stream));
    EXPECT_TRUE(serializer.Serialize(int32_t(12)));
    EXPECT_EQ(std::string(bytes.Begin(), bytes.End()), "12");

    ZJsonSerializer detached(SComponentArguments{0, nullptr});
    EXPECT_FALSE(detached.Serialize(int32_t(1)));
    EXPECT_FALSE(detached.GetErrorText().IsEmpty());

    // Arguments that are no text writer are refused, and a pointer to something that is not a
    // component is never called into.
    int32_t number = 5;
    int32_t* notAComponent = &number;
    IComponentInterface* notAWriter = &stream;
    const ZVariantRef wrong[][1] = {{ZVariantRef(notAComponent)}, {ZVariantRef(notAWriter)}, {ZVariantRef(number)}};
    for (const auto& argument : wrong) {
        ZJsonSerializer refused(SComponentArguments{1, argument});
        EXPECT_FALSE(refused.Serialize(int32_t(1)));
    }
    // A writer reached through its component interface is taken.
    IComponentInterface* asComponent = &writer;
    const ZVariantRef component[] = {ZVariantRef(asComponent)};
    ZJsonSerializer throughComponent(SComponentArguments{1, component});
    EXPECT_TRUE(throughComponent.Serialize(int32_t(3)));
    EXPECT_EQ(std::string(bytes.Begin(), bytes.End()), "123");
}

TEST_F(JsonWriter, ComponentMadeByName) {
    auto manager = std::make_unique<ZModuleManager>();
    ZSerializerModule module;
    ASSERT_TRUE(module.Initialize());
    ASSERT_TRUE(manager->RegisterModule(&module));
    TArray<uint8_t> bytes;
    ZMemoryOutputStream stream(&bytes);
    ITextWriter* writer = ZTextWriter::Create(&stream);
    const ZVariantRef arguments[] = {ZVariantRef(writer)};
    auto* serializer = static_cast<ISerializer*>(
        manager->FindComponent(ZString::FromLiteral("System.Serializer.JsonSerializer"), ISerializer::StaticTypeID(), 1,
                               arguments));
    ASSERT_NE(serializer, nullptr);
    TArray<int32_t> numbers;
    numbers.PushBack(4);
    EXPECT_TRUE(serializer->Serialize(numbers));
    EXPECT_EQ(serializer->Release(), 0);
    writer->Release();
    EXPECT_EQ(std::string(bytes.Begin(), bytes.End()), "[4]");
    module.Shutdown();
}

TEST_F(JsonWriter, DeepValuesFailWithoutOverflow) {
    ZDynamicObject root = ZDynamicObject::MakeArray();
    for (uint32_t i = 0; i < 2000; ++i) {
        ZDynamicObject outer = ZDynamicObject::MakeArray();
        outer.AppendMoved(root);
        root = std::move(outer);
    }
    TArray<uint8_t> bytes;
    ZMemoryOutputStream stream(&bytes);
    ZTextWriter writer(&stream);
    ZJsonSerializer serializer(&writer);
    EXPECT_FALSE(serializer.Serialize(root));
    EXPECT_FALSE(serializer.GetErrorText().IsEmpty());
    const std::string text(bytes.Begin(), bytes.End());
    EXPECT_EQ(text.substr(0, 3), "[[[");
    EXPECT_NE(text.find("null"), std::string::npos);
}

TEST_F(JsonWriter, WhatTheReaderReadsTheWriterWritesBack) {
    const char* texts[] = {
        R"({"a":[1.500000,true,null,{"b\"c":"d\\e\/"}],"e":{},"f":[]})",
        "{\"\xC3\xBC\\n\":\"\xE2\x82\xAC\"}",
    };
    for (const char* text : texts) {
        const ZDynamicObject value = ParseJsonText(ZString::FromCString(text));
        EXPECT_EQ(Json(value), text);
    }
}

} // namespace
