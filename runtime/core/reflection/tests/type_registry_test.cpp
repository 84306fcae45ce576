#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

namespace {

// A registry of the test's own, so that unnamed-list counts are not disturbed by other tests.
// (Registering still links the test types' identities process-wide.)
struct SPrivateRegistry {
    SPrivateRegistry() : m_pRegistry(NewObject<ZTypeRegistry>()) {}
    ~SPrivateRegistry() { DeleteObject(m_pRegistry); }
    ZTypeRegistry* operator->() { return m_pRegistry; }
    ZTypeRegistry* m_pRegistry;
};

// ---- identities ---------------------------------------------------------------------------------

TEST(TypeID, QualifiedFormsPointAtTheirTargets) {
    const TypeID constCharPointer = TypeOf<const char*>();
    EXPECT_EQ(constCharPointer->m_nKind, STypeID::KIND_POINTER);
    EXPECT_EQ(constCharPointer->m_pTarget, TypeOf<const char>());
    EXPECT_EQ(constCharPointer->m_pTarget->m_nKind, STypeID::KIND_CONST);
    EXPECT_EQ(constCharPointer->m_pTarget->m_pTarget, TypeOf<char>());
    EXPECT_EQ(TypeOf<char>()->m_pTarget, nullptr);
    EXPECT_EQ(UnqualifiedType(TypeOf<const int32_t>()), TypeOf<int32_t>());
    EXPECT_EQ(UnqualifiedType(TypeOf<const char*>()), TypeOf<const char*>()); // one level, and only const
    EXPECT_EQ(TypeOf<long long>(), TypeOf<int64_t>());
    EXPECT_EQ(TypeOf<const unsigned long long*>()->m_pTarget, TypeOf<const uint64_t>());
    EXPECT_EQ(TypeOf<const int32_t&>(), TypeOf<const int32_t>());
}

TEST(TypeID, BasicTypeCodes) {
    const struct {
        TypeID m_pType;
        uint16_t m_nCode;
    } cases[] = {
        {TypeOf<void>(), 1},     {TypeOf<int8_t>(), 2},   {TypeOf<int16_t>(), 3},  {TypeOf<int32_t>(), 4},
        {TypeOf<int64_t>(), 5},  {TypeOf<uint8_t>(), 6},  {TypeOf<uint16_t>(), 7}, {TypeOf<uint32_t>(), 8},
        {TypeOf<uint64_t>(), 9}, {TypeOf<char>(), 10},    {TypeOf<float>(), 11},   {TypeOf<double>(), 12},
        {TypeOf<bool>(), 20},    {TypeOf<TStringLiteral>(), 21}, {TypeOf<ZString>(), 32},
        {TypeOf<ZStringBuilder>(), 34}, {TypeOf<ZVariant>(), 0}, {TypeOf<const int32_t>(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m_pType->m_nBasicType, c.m_nCode);
}

// ---- the singleton ------------------------------------------------------------------------------

TEST(TypeRegistry, IsTheNamedSingletonAndNotCounted) {
    ZTypeRegistry* registry = GetTypeRegistry();
    EXPECT_EQ(FindNamedSingleton("okv_typeinforegistry"), registry);
    EXPECT_EQ(GetTypeRegistryOutOfLine(), registry);
    EXPECT_EQ(registry->AddRef(), -1);
    EXPECT_EQ(registry->Release(), -1);
    ZVariantRef self;
    EXPECT_EQ(registry->GetTypedSelf(&self), &self);
    EXPECT_EQ(self.m_TypeID, TypeOf<ZTypeRegistry>());
    EXPECT_EQ(self.m_pData, registry);
    EXPECT_EQ(registry->QueryInterface(TypeOf<ZTypeRegistry>()), registry);
    EXPECT_EQ(registry->QueryInterface(TypeOf<ZString>()), nullptr);
}

// ---- names ----------------------------------------------------------------------------------------

TEST(TypeRegistry, NamesIgnoreCaseAndBlanks) {
    ZTypeRegistry* registry = GetTypeRegistry();
    ZTypeInfo* expected = TypeOf<TArray<ZString>>()->m_pTypeInfo;
    ASSERT_NE(expected, nullptr);
    for (const char* name : {"TArray<ZString>", "tarray< zstring >", "TArray <ZString>", " T A R R A Y<ZSTRING>"}) {
        EXPECT_EQ(registry->FindType(name), expected) << name;
    }
    EXPECT_EQ(registry->FindType("TArrayZString"), nullptr);
    EXPECT_EQ(registry->FindType("TArray<ZString"), nullptr);
    EXPECT_EQ(registry->FindType(""), nullptr);
    EXPECT_EQ(TypeNameHash("TArray<ZString>"), TypeNameHash("tarray< zstring >"));
    EXPECT_TRUE(TypeNamesEqual("TMap<ZString,ZString>", "tmap < zstring , zstring >"));
    EXPECT_FALSE(TypeNamesEqual("TMap<ZString,ZString>", "TMap<ZString,ZStrin>"));
}

TEST(TypeRegistry, NameHashIsSixtyFourBitFnvOverLowerCasedSignedBytes) {
    uint64_t h = 0x811C9DC5u;
    for (const char c : std::string("ab\xC3")) {
        h = (h ^ uint64_t(int64_t(int8_t(c >= 'A' && c <= 'Z' ? c + 32 : c)))) * 16777619u;
    }
    EXPECT_EQ(TypeNameHash("A b\xC3"), h);
}

TEST(TypeRegistry, PairHashMixesBothIdsThenRunsFnvOverTheirBytes) {
    const TypeID source = TypeOf<int32_t>();
    const TypeID destination = TypeOf<float>();
    auto mix = [](TypeID id) {
        const uint64_t k = reinterpret_cast<uint64_t>(id);
        return uint32_t(k) * 0x13285CD7u - uint32_t(k >> 32) * 0x61C88647u;
    };
    uint32_t h = 0x811C9DC5u;
    for (uint32_t m : {mix(source), mix(destination)}) {
        for (int i = 0; i < 4; ++i, m >>= 8) h = (h ^ uint32_t(int32_t(int8_t(m & 0xFF)))) * 0x01000193u;
    }
    EXPECT_EQ(TypePairHash(source, destination), h);
    EXPECT_NE(TypePairHash(source, destination), TypePairHash(destination, source));
}

// Types of the tests' own.
struct SKeyOfTest {};
struct SValueOfTest {};
struct SNestedOfTest {};

STypeNameBuffer s_KeyOfTestName("SKeyOfTest");
STypeNameBuffer s_ValueOfTestName("SValueOfTest");
TTemplateTypeNameBuffer<2> s_MapOfTestName("TMap", TypeOf<SKeyOfTest>(), TypeOf<SValueOfTest>());
TTemplateTypeNameBuffer<1> s_OuterOfTestName("TArray", TypeOf<TMap<SKeyOfTest, SValueOfTest>>());

ZTypeInfo s_KeyOfTestType = MakeTypeInfo<SKeyOfTest>(s_KeyOfTestName);
ZTypeInfo s_ValueOfTestType = MakeTypeInfo<SValueOfTest>(s_ValueOfTestName);
ZTypeInfo s_MapOfTestType = MakeTypeInfo<TMap<SKeyOfTest, SValueOfTest>>(s_MapOfTestName, nullptr);
ZTypeInfo s_OuterOfTestType = MakeTypeInfo<TArray<TMap<SKeyOfTest, SValueOfTest>>>(s_OuterOfTestName, nullptr);

TEST(TypeRegistry, TemplatesWaitForTheirArgumentsAndAreCompletedByTheNextMiss) {
    SPrivateRegistry registry;
    registry->RegisterType(&s_OuterOfTestType);
    registry->RegisterType(&s_MapOfTestType);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), 2u);
    // Arguments registered but pending themselves: the outer name stays incomplete, unchanged.
    EXPECT_STREQ(s_OuterOfTestType.GetFullName(), "");
    EXPECT_EQ(s_OuterOfTestName.m_nPendingArguments, 1);
    EXPECT_STREQ(s_OuterOfTestName.m_szName, "TArray");

    registry->RegisterType(&s_KeyOfTestType);
    registry->RegisterType(&s_ValueOfTestType);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), 2u); // nothing moves until a name is missed

    // Looking for a name nobody has completes every pending type on the way.
    EXPECT_EQ(registry->FindType("NoSuchType"), nullptr);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), 0u);
    EXPECT_STREQ(s_MapOfTestName.m_szName, "TMap<SKeyOfTest,SValueOfTest>");
    EXPECT_STREQ(s_OuterOfTestName.m_szName, "TArray<TMap<SKeyOfTest,SValueOfTest>>");
    EXPECT_EQ(s_OuterOfTestName.m_nPendingArguments, 0);
    EXPECT_EQ(registry->FindType("tarray<tmap<skeyoftest, svalueoftest>>"), &s_OuterOfTestType);
    EXPECT_EQ(registry->FindType("TMap<SKeyOfTest,SValueOfTest>"), &s_MapOfTestType);
}

struct SPairOfTest {};
TTemplateTypeNameBuffer<2> s_ConstPairOfTestName("TPair", TypeOf<const SKeyOfTest>(), TypeOf<SValueOfTest>());
ZTypeInfo s_ConstPairOfTestType = MakeTypeInfo<SPairOfTest>(s_ConstPairOfTestName, nullptr);

TEST(TypeRegistry, ATemplateWithAConstArgumentNeverGetsAName) {
    SPrivateRegistry registry;
    registry->RegisterType(&s_KeyOfTestType);
    registry->RegisterType(&s_ValueOfTestType);
    registry->RegisterType(&s_ConstPairOfTestType);
    EXPECT_EQ(registry->FindType("TPair<const SKeyOfTest,SValueOfTest>"), nullptr);
    EXPECT_EQ(registry->FindType("TPair<SKeyOfTest,SValueOfTest>"), nullptr);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), 1u);
    // It still has its identity.
    EXPECT_EQ(TypeOf<SPairOfTest>()->m_pTypeInfo, &s_ConstPairOfTestType);
}

// Names of a given length, for the name-buffer limit.
template <size_t N>
struct SLongName {
    char m_szText[N + 1];
};
template <size_t N>
constexpr SLongName<N> MakeLongName(char letter) {
    SLongName<N> name{};
    for (size_t i = 0; i < N; ++i) name.m_szText[i] = letter;
    name.m_szText[N] = '\0';
    return name;
}
constexpr SLongName<246> kName246 = MakeLongName<246>('F');
constexpr SLongName<247> kName247 = MakeLongName<247>('G');
constexpr SLongName<200> kName200 = MakeLongName<200>('H');

struct SFits {};
struct STooLong {};
struct SLongA {};
struct SLongB {};
struct SFitsArray {};
struct STooLongArray {};
struct STooLongPair {};
STypeNameBuffer s_FitsName(kName246.m_szText);
STypeNameBuffer s_TooLongName(kName247.m_szText);
STypeNameBuffer s_LongAName(kName200.m_szText);
STypeNameBuffer s_LongBName("SLongB");
ZTypeInfo s_FitsType = MakeTypeInfo<SFits>(s_FitsName);
ZTypeInfo s_TooLongType = MakeTypeInfo<STooLong>(s_TooLongName);
ZTypeInfo s_LongAType = MakeTypeInfo<SLongA>(s_LongAName);
ZTypeInfo s_LongBType = MakeTypeInfo<SLongB>(s_LongBName);

// A name buffer with guard bytes right behind it.
template <uint8_t N>
struct SGuardedName {
    TTemplateTypeNameBuffer<N> m_Name;
    char m_aGuard[64];
};
SGuardedName<1> s_FitsArrayName = {TTemplateTypeNameBuffer<1>("TArray", TypeOf<SFits>()), {}};
SGuardedName<1> s_TooLongArrayName = {TTemplateTypeNameBuffer<1>("TArray", TypeOf<STooLong>()), {}};
SGuardedName<2> s_TooLongPairName = {TTemplateTypeNameBuffer<2>("TPair", TypeOf<SLongA>(), TypeOf<SLongA>()), {}};
ZTypeInfo s_FitsArrayType = MakeTypeInfo<SFitsArray>(s_FitsArrayName.m_Name, nullptr);
ZTypeInfo s_TooLongArrayType = MakeTypeInfo<STooLongArray>(s_TooLongArrayName.m_Name, nullptr);
ZTypeInfo s_TooLongPairType = MakeTypeInfo<STooLongPair>(s_TooLongPairName.m_Name, nullptr);

TEST(TypeRegistry, TemplateNamesLongerThanTheBufferFailClearlyWithoutOverflow) {
    for (auto* guarded : {&s_FitsArrayName.m_aGuard[0], &s_TooLongArrayName.m_aGuard[0], &s_TooLongPairName.m_aGuard[0]}) {
        std::memset(guarded, 0x5A, 64);
    }
    platform::DebugOutputCapture capture;
    SPrivateRegistry registry;
    for (ZTypeInfo* type : {&s_FitsType, &s_TooLongType, &s_LongAType, &s_LongBType, &s_FitsArrayType,
                            &s_TooLongArrayType, &s_TooLongPairType}) {
        registry->RegisterType(type);
    }

    // "TArray<" + 246 + ">" is 254 characters: the longest name the buffer holds.
    const std::string fits = std::string("TArray<") + kName246.m_szText + ">";
    EXPECT_EQ(fits.size(), 254u);
    EXPECT_EQ(s_FitsArrayType.GetFullName(), std::string(fits));
    EXPECT_EQ(registry->FindType(fits.c_str()), &s_FitsArrayType);

    // One more character, and a pair of two 200-character names: no name, nothing cut short.
    for (ZTypeInfo* type : {&s_TooLongArrayType, &s_TooLongPairType}) {
        EXPECT_STREQ(type->GetFullName(), "");
        EXPECT_EQ(uint8_t(type->m_pName[-1]), kTypeNameUnrepresentable);
    }
    EXPECT_STREQ(s_TooLongArrayName.m_Name.m_szName, "TArray");
    EXPECT_STREQ(s_TooLongPairName.m_Name.m_szName, "TPair");
    EXPECT_EQ(registry->FindType("TArray"), nullptr);
    EXPECT_EQ(registry->FindType("TPair"), nullptr);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), 2u);
    EXPECT_NE(capture.Text().find("longer than 254 characters"), std::string::npos) << capture.Text();

    for (const char* guard : {s_FitsArrayName.m_aGuard, s_TooLongArrayName.m_aGuard, s_TooLongPairName.m_aGuard}) {
        for (int i = 0; i < 64; ++i) ASSERT_EQ(guard[i], 0x5A);
    }
}

struct SFirstOfTest {};
struct SSecondOfTest {};
STypeNameBuffer s_SameName1("SSameNameOfTest");
STypeNameBuffer s_SameName2("ssamenameoftest");
ZTypeInfo s_FirstOfTestType = MakeTypeInfo<SFirstOfTest>(s_SameName1);
ZTypeInfo s_SecondOfTestType = MakeTypeInfo<SSecondOfTest>(s_SameName2);

TEST(TypeRegistry, ALaterRegistrationTakesTheNameOver) {
    SPrivateRegistry registry;
    registry->RegisterType(&s_FirstOfTestType);
    EXPECT_EQ(registry->FindType("SSameNameOfTest"), &s_FirstOfTestType);
    const uint32_t named = registry->GetNamedTypeCount();
    registry->RegisterType(&s_SecondOfTestType);
    EXPECT_EQ(registry->FindType("SSameNameOfTest"), &s_SecondOfTestType);
    EXPECT_EQ(registry->GetNamedTypeCount(), named);
    // Registering the same type again changes nothing.
    registry->RegisterType(&s_SecondOfTestType);
    EXPECT_EQ(registry->GetNamedTypeCount(), named);
    EXPECT_EQ(TypeOf<SSecondOfTest>()->m_pTypeInfo, &s_SecondOfTestType);
}

// A module that describes an identity someone described first leaves the first description.
struct SSharedOfTest {};
STypeNameBuffer s_SharedName1("SSharedOfTest");
STypeNameBuffer s_SharedName2("SSharedOfTestAgain");
ZTypeInfo s_SharedFirstType = MakeTypeInfo<SSharedOfTest>(s_SharedName1);
ZTypeInfo s_SharedSecondType = MakeTypeInfo<SSharedOfTest>(s_SharedName2);

TEST(TypeRegistry, RegisterTypeOnceKeepsTheFirstDescriptionOfAnIdentity) {
    SPrivateRegistry registry;
    EXPECT_TRUE(registry->RegisterTypeOnce(&s_SharedFirstType));
    EXPECT_FALSE(registry->RegisterTypeOnce(&s_SharedSecondType));
    EXPECT_EQ(TypeOf<SSharedOfTest>()->m_pTypeInfo, &s_SharedFirstType);
    EXPECT_EQ(registry->FindType("SSharedOfTestAgain"), nullptr);
    const uint32_t named = registry->GetNamedTypeCount();
    EXPECT_TRUE(registry->RegisterTypeOnce(&s_SharedFirstType)); // the same description again
    EXPECT_EQ(registry->GetNamedTypeCount(), named);
    EXPECT_EQ(registry->FindType("ssharedoftest"), &s_SharedFirstType);
    EXPECT_FALSE(registry->RegisterTypeOnce(nullptr));
}

// ---- compatibility ----------------------------------------------------------------------------

TEST(TypeRegistry, Compatibility) {
    const struct {
        TypeID m_pSource;
        TypeID m_pExpected;
        bool m_bCompatible;
    } cases[] = {
        {TypeOf<char*>(), TypeOf<const char*>(), true},
        {TypeOf<const char*>(), TypeOf<char*>(), false},
        {TypeOf<TStringLiteral>(), TypeOf<char*>(), true},
        {TypeOf<TStringLiteral>(), TypeOf<const char*>(), false},
        {TypeOf<int32_t>(), TypeOf<ZVariant>(), true},
        {TypeOf<ZString*>(), TypeOf<const ZVariantRef>(), true},
        {TypeOf<ZGuid>(), TypeOf<ZRepositoryID>(), true},
        {TypeOf<ZRepositoryID>(), TypeOf<const ZGuid>(), true},
        {TypeOf<ZString>(), TypeOf<ZGuid>(), false},
        {TypeOf<ZGuidString>(), TypeOf<ZString>(), true},
        {TypeOf<ZString>(), TypeOf<ZGuidString>(), false},
        {TypeOf<int32_t>(), TypeOf<const int32_t>(), true},
        {TypeOf<const int32_t>(), TypeOf<int32_t>(), true},
        {TypeOf<int32_t>(), TypeOf<uint32_t>(), false},
        {TypeOf<int32_t**>(), TypeOf<int32_t**>(), true},
        {TypeOf<int32_t*>(), TypeOf<int32_t**>(), false},
        {TypeOf<const int32_t*>(), TypeOf<const int32_t*>(), true},
        {TypeOf<int32_t>(), TypeOf<int32_t*>(), false},
        {nullptr, TypeOf<int32_t>(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTypeCompatible(c.m_pSource, c.m_pExpected), c.m_bCompatible)
            << static_cast<const void*>(c.m_pSource) << " -> " << static_cast<const void*>(c.m_pExpected);
    }
}

// ---- classes --------------------------------------------------------------------------------------

struct IBarOfTest {};
struct IFooOfTest {};
struct SBaseOfTest {
    int32_t m_nA;
    int32_t m_nShadow;
};
struct SDerivedOfTest {};

STypeNameBuffer s_BaseOfTestName("SBaseOfTest");
STypeNameBuffer s_DerivedOfTestName("SDerivedOfTest");
STypeMember s_aBaseOfTestMembers[] = {
    MakeTypeMember("m_nA", TypeOf<int32_t>(), 0, kTypeMemberFlagCollected),
    MakeTypeMember("m_nShadow", TypeOf<int32_t>(), 4),
};
STypeMember s_aDerivedOfTestMembers[] = {
    MakeTypeMember("m_nShadow", TypeOf<float>(), 0, kTypeMemberFlagCollected),
    MakeTypeMember("m_nOwn", TypeOf<float>(), 4),
};
const STypeBase s_aBaseOfTestInterfaces[] = {{TypeOf<IBarOfTest>(), 4}};
const STypeBase s_aDerivedOfTestBases[] = {{TypeOf<const SBaseOfTest>(), 8}};
const STypeBase s_aDerivedOfTestInterfaces[] = {{TypeOf<IFooOfTest>(), 16}};
const STypeHandler s_aBaseOfTestHandlers[] = {{1, {}}};
const STypeHandler s_aDerivedOfTestHandlers[] = {{2, {}}, {3, {}}};

ZClassTypeInfo MakeBaseOfTest() {
    ZClassTypeInfo info = MakeClassTypeInfo<SBaseOfTest>(s_BaseOfTestName, s_aBaseOfTestMembers);
    info.m_nInterfaceCount = 1;
    info.m_pInterfaces = s_aBaseOfTestInterfaces;
    info.m_nHandlerCount = 1;
    info.m_pHandlers = s_aBaseOfTestHandlers;
    return info;
}
ZClassTypeInfo MakeDerivedOfTest() {
    ZClassTypeInfo info = MakeClassTypeInfo<SDerivedOfTest>(s_DerivedOfTestName, s_aDerivedOfTestMembers);
    info.m_nBaseCount = 1;
    info.m_pBases = s_aDerivedOfTestBases;
    info.m_nInterfaceCount = 1;
    info.m_pInterfaces = s_aDerivedOfTestInterfaces;
    info.m_nHandlerCount = 2;
    info.m_pHandlers = s_aDerivedOfTestHandlers;
    return info;
}
ZClassTypeInfo s_BaseOfTestType = MakeBaseOfTest();
ZClassTypeInfo s_DerivedOfTestType = MakeDerivedOfTest();

class TypeClassTest : public testing::Test {
protected:
    void SetUp() override {
        GetTypeRegistry()->RegisterType(&s_BaseOfTestType);
        GetTypeRegistry()->RegisterType(&s_DerivedOfTestType);
    }
};

TEST_F(TypeClassTest, FindMemberLooksIntoBasesAndOwnMembersShadowThem) {
    const SFoundTypeMember inBase = s_DerivedOfTestType.FindMember(100, "m_nA");
    EXPECT_EQ(inBase.m_nBaseOffset, 108);
    EXPECT_EQ(inBase.m_pMember, &s_aBaseOfTestMembers[0]);
    const SFoundTypeMember own = s_DerivedOfTestType.FindMember(0, "m_nShadow");
    EXPECT_EQ(own.m_nBaseOffset, 0);
    EXPECT_EQ(own.m_pMember, &s_aDerivedOfTestMembers[0]);
    const SFoundTypeMember missing = s_DerivedOfTestType.FindMember(0, "M_NA");
    EXPECT_EQ(missing.m_pMember, nullptr);
    EXPECT_EQ(missing.m_nBaseOffset, 0);
    EXPECT_EQ(s_aBaseOfTestMembers[0].m_nID, TypeMemberID("m_nA"));
}

TEST_F(TypeClassTest, InterfaceOffsetsAddTheBaseOffset) {
    EXPECT_EQ(s_DerivedOfTestType.FindInterfaceOffset(TypeOf<IFooOfTest>()), 16);
    EXPECT_EQ(s_DerivedOfTestType.FindInterfaceOffset(TypeOf<IBarOfTest>()), 12);
    EXPECT_EQ(s_DerivedOfTestType.FindInterfaceOffset(TypeOf<const SBaseOfTest>()), 8); // ids as they stand
    EXPECT_EQ(s_DerivedOfTestType.FindInterfaceOffset(TypeOf<SBaseOfTest>()), -1);
    EXPECT_EQ(s_DerivedOfTestType.FindInterfaceOffset(TypeOf<ZString>()), -1);
    EXPECT_EQ(s_DerivedOfTestType.GetBaseClass(0), &s_BaseOfTestType);
    EXPECT_EQ(s_DerivedOfTestType.GetBaseClass(1), nullptr);
}

TEST_F(TypeClassTest, CollectionsListBaseRecordsFirst) {
    TArray<const STypeMember*> members;
    s_DerivedOfTestType.CollectFlaggedMembers(members);
    ASSERT_EQ(members.Size(), 2u);
    EXPECT_EQ(members[0], &s_aBaseOfTestMembers[0]);
    EXPECT_EQ(members[1], &s_aDerivedOfTestMembers[0]);

    TArray<const STypeHandler*> handlers;
    s_DerivedOfTestType.CollectHandlers(handlers);
    ASSERT_EQ(handlers.Size(), 3u);
    EXPECT_EQ(handlers[0]->m_nID, 1u);
    EXPECT_EQ(handlers[1]->m_nID, 2u);
    EXPECT_EQ(handlers[2]->m_nID, 3u);
}

// ---- static registration ----------------------------------------------------------------------------

struct SStaticOfTest {
    int32_t m_nValue;
};
constinit STypeNameBuffer s_StaticOfTestName("SStaticOfTest");
constinit STypeMember s_aStaticOfTestMembers[] = {VANTOR_TYPE_MEMBER(SStaticOfTest, m_nValue)};
constinit ZClassTypeInfo s_StaticOfTestType = MakeClassTypeInfo<SStaticOfTest>(s_StaticOfTestName, s_aStaticOfTestMembers);
ZTypeRegistrar s_StaticOfTestRegistrar(&s_StaticOfTestType);

TEST(TypeRegistry, StaticRegistrarsRegisterBeforeMain) {
    ZTypeInfo* found = GetTypeRegistry()->FindType("SStaticOfTest");
    ASSERT_EQ(found, &s_StaticOfTestType);
    EXPECT_EQ(found->m_nSize, sizeof(SStaticOfTest));
    // Registering before the registry existed did not keep the core types out.
    EXPECT_NE(GetTypeRegistry()->FindType("int32"), nullptr);
    ASSERT_NE(found->AsClass(), nullptr);
    EXPECT_EQ(found->AsClass()->m_pMembers[0].m_pType, TypeOf<int32_t>());
    EXPECT_EQ(found->AsClass()->m_pMembers[0].m_nID, TypeMemberID("m_nValue"));
}

constinit TTemplateTypeNameBuffer<1> s_StaticArrayOfTestName("TArray", TypeOf<SStaticOfTest>());
constinit ZArrayTypeInfo s_StaticArrayOfTestType = MakeArrayTypeInfo<SStaticOfTest>(s_StaticArrayOfTestName);

TEST(TypeRegistry, ArrayDescriptionsOfAModulesOwnTypes) {
    GetTypeRegistry()->RegisterType(&s_StaticArrayOfTestType);
    ZTypeInfo* found = GetTypeRegistry()->FindType("TArray<SStaticOfTest>");
    ASSERT_EQ(found, &s_StaticArrayOfTestType);
    const ZArrayTypeInfo* array = found->AsArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(found->m_nFlags, uint32_t(TYPEINFO_CONTAINER | TYPEINFO_ARRAY));
    EXPECT_EQ(array->m_pElementType, TypeOf<SStaticOfTest>());

    TArray<SStaticOfTest> values;
    array->m_pResize(&values, 3);
    EXPECT_EQ(array->m_pContainerOperations->m_pCount(&values), 3u);
    const SStaticOfTest seven{7};
    array->m_pContainerOperations->m_pSet(&values, ZVariantRef(seven), 5);
    ASSERT_EQ(values.Size(), 6u);
    EXPECT_EQ(values[5].m_nValue, 7);
    EXPECT_EQ(values[4].m_nValue, 0);
}

// ---- converter storage -------------------------------------------------------------------------

class CountedConverter final : public ITypeConverter {
public:
    explicit CountedConverter(int* destroyed) : m_pDestroyed(destroyed) {}
    ~CountedConverter() override { ++*m_pDestroyed; }
    void Convert(void*, const ZVariantRef&) override {}
    int* m_pDestroyed;
};
static_assert(sizeof(CountedConverter) <= kConstructorConverterSlotSize);

TEST(TypeRegistry, ConvertersAndPoolSlotsDieWithTheRegistry) {
    int destroyed = 0;
    {
        SPrivateRegistry registry;
        ITypeConverter* first = NewObject<CountedConverter>(&destroyed);
        ITypeConverter* second = NewObject<CountedConverter>(&destroyed);
        registry->RegisterConverter(TypeOf<const int32_t>(), TypeOf<float>(), first);
        EXPECT_EQ(registry->LookUpConverter(TypeOf<int32_t>(), TypeOf<float>()), first);
        registry->RegisterConverter(TypeOf<int32_t>(), TypeOf<float>(), second); // the later one wins
        EXPECT_EQ(registry->LookUpConverter(TypeOf<int32_t>(), TypeOf<float>()), second);
        EXPECT_EQ(registry->LookUpConverter(TypeOf<float>(), TypeOf<int32_t>()), nullptr);
        EXPECT_EQ(registry->GetOwnedConverterCount(), 2u);

        // The array pool hands out 256 distinct slots, then none. A taken slot holds a converter.
        void* previous = nullptr;
        for (uint32_t i = 0; i < kArrayConverterSlots; ++i) {
            void* slot = registry->TakeArrayConverterSlot();
            ASSERT_NE(slot, nullptr);
            ASSERT_NE(slot, previous);
            new (slot) CountedConverter(&destroyed);
            previous = slot;
        }
        EXPECT_EQ(registry->TakeArrayConverterSlot(), nullptr);
        new (registry->TakeConstructorConverterSlot()) CountedConverter(&destroyed);
        EXPECT_EQ(destroyed, 0);
    }
    // Both heap converters, every taken array slot and the one constructor slot; free slots are
    // left alone.
    EXPECT_EQ(destroyed, int(2 + kArrayConverterSlots + 1));
}

// ---- scrambled names ---------------------------------------------------------------------------

TEST(TypeRegistry, ScrambledNameBlocksUnscrambleToTheirText) {
    const char text[] = "eItemType_Weapon\0eItemType_Gadget";
    char block[sizeof text];
    std::memcpy(block, text, sizeof text);
    const uint32_t scrambledState = ScrambleInPlace(block, sizeof text);
    EXPECT_NE(std::memcmp(block, text, sizeof text), 0);
    const ZString copy = UnscrambleToString(block, sizeof text);
    EXPECT_EQ(copy.Length(), sizeof text);
    EXPECT_EQ(std::memcmp(copy.CStr(), text, sizeof text), 0);
    EXPECT_EQ(UnscrambleInPlace(block, sizeof text), scrambledState); // same state: it follows the stored bytes
    EXPECT_EQ(std::memcmp(block, text, sizeof text), 0);
}

} // namespace
