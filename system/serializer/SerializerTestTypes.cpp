#include "system/serializer/SerializerTestTypes.h"

#include <cstddef>

#include "runtime/core/reflection/TypeRegistration.h"

static_assert(sizeof(STestStruct) == 32 && alignof(STestStruct) == 8);
static_assert(offsetof(STestStruct, stringField) == 0 && offsetof(STestStruct, intField) == 16 &&
              offsetof(STestStruct, floatField) == 20 && offsetof(STestStruct, enumField) == 24);
static_assert(sizeof(STestStruct2) == 40 && alignof(STestStruct2) == 8);
static_assert(offsetof(STestStruct2, arrayField) == 0 && offsetof(STestStruct2, variantField) == 24);
static_assert(sizeof(SSerializedValue) == 1 && alignof(SSerializedValue) == 1);
static_assert(sizeof(STestStruct::ETestEnum) == 4);

static_assert(TypeMemberID("stringField") == 0x707A6524u && TypeMemberID("intField") == 0xBDAA81D7u &&
              TypeMemberID("floatField") == 0x6D8B4921u && TypeMemberID("enumField") == 0x63B01C85u &&
              TypeMemberID("arrayField") == 0xB075FC9Fu && TypeMemberID("variantField") == 0x28E98CD2u);

namespace {

constinit STypeNameBuffer s_TestEnumName("STestStruct.ETestEnum");
constinit STypeNameBuffer s_TestStructName("STestStruct");
constinit STypeNameBuffer s_TestStruct2Name("STestStruct2");
constinit STypeNameBuffer s_SerializedValueName("SSerializedValue");
constinit TTemplateTypeNameBuffer<1> s_TestStructArrayName("TArray", TypeOf<STestStruct>());

const SEnumEntry s_aTestEnumEntries[] = {
    {"eTestValueThree", STestStruct::eTestValueThree},
    {"eTestValueFive", STestStruct::eTestValueFive},
};

constinit STypeMember s_aTestStructMembers[] = {
    VANTOR_TYPE_MEMBER(STestStruct, stringField),
    VANTOR_TYPE_MEMBER(STestStruct, intField),
    VANTOR_TYPE_MEMBER(STestStruct, floatField),
    VANTOR_TYPE_MEMBER(STestStruct, enumField),
};
constinit STypeMember s_aTestStruct2Members[] = {
    VANTOR_TYPE_MEMBER(STestStruct2, arrayField),
    VANTOR_TYPE_MEMBER(STestStruct2, variantField),
};

constexpr ZClassTypeInfo MakeSerializedValueType() {
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<SSerializedValue>(s_SerializedValueName,
                                                                  &TTypeOperations<SSerializedValue>::s_Table,
                                                                  TYPEINFO_CLASS);
    return info;
}

constinit ZEnumTypeInfo s_TestEnumType = MakeEnumTypeInfo<STestStruct::ETestEnum>(s_TestEnumName, s_aTestEnumEntries);
constinit ZClassTypeInfo s_TestStructType = MakeClassTypeInfo<STestStruct>(s_TestStructName, s_aTestStructMembers);
constinit ZClassTypeInfo s_TestStruct2Type = MakeClassTypeInfo<STestStruct2>(s_TestStruct2Name, s_aTestStruct2Members);
constinit ZClassTypeInfo s_SerializedValueType = MakeSerializedValueType();
constinit ZArrayTypeInfo s_TestStructArrayType = MakeArrayTypeInfo<STestStruct>(s_TestStructArrayName);

} // namespace

void RegisterSerializerTestTypes() {
    ZTypeRegistry* registry = GetTypeRegistry();
    registry->RegisterType(&s_TestEnumType);
    registry->RegisterType(&s_TestStructType);
    registry->RegisterType(&s_TestStructArrayType);
    registry->RegisterType(&s_TestStruct2Type);
    registry->RegisterType(&s_SerializedValueType);
}
