#include "runtime/reasoninggrid/ReasoningGridTypes.h"

#include <cstddef>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/reasoninggrid/ZGridFloatField.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"
#include "runtime/resource/ResourceTypes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

// ---- value types ----

constinit TTemplateTypeNameBuffer<1> s_UInt16ArrayName("TArray", TypeOf<uint16_t>());
constinit ZArrayTypeInfo s_UInt16ArrayType = MakeArrayTypeInfo<uint16_t>(s_UInt16ArrayName);
constinit TTemplateTypeNameBuffer<1> s_FloatArrayName("TArray", TypeOf<float>());
constinit ZArrayTypeInfo s_FloatArrayType = MakeArrayTypeInfo<float>(s_FloatArrayName);

constinit STypeNameBuffer s_FieldName("ZGridFloatField");
STypeMember s_aFieldMembers[] = {VANTOR_TYPE_MEMBER(ZGridFloatField, m_fInitialValue),
                                 VANTOR_TYPE_MEMBER(ZGridFloatField, m_field)};
VANTOR_CONSTRUCTOR_FUNCTION void FieldFromFloat(void* destination, const float& value) { new (destination) ZGridFloatField(value); }
const STypeConstructor s_aFieldConstructors[] = {MakeTypeConstructor<float>(&FieldFromFloat)};
ZClassTypeInfo s_FieldType = [] {
    ZClassTypeInfo info = MakeClassTypeInfo<ZGridFloatField>(s_FieldName, s_aFieldMembers);
    info.m_nConstructorCount = 1;
    info.m_pConstructors = s_aFieldConstructors;
    return info;
}();

constinit STypeNameBuffer s_CompressedName("SCompressedGridFloatField");
STypeMember s_aCompressedMembers[] = {
    VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_bIsSparse),  VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_nFieldSize),
    VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_fInitialValue), VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_nGridCRC),
    VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_aIndices),   VANTOR_TYPE_MEMBER(SCompressedGridFloatField, m_aValues),
};
ZClassTypeInfo s_CompressedType = MakeClassTypeInfo<SCompressedGridFloatField>(s_CompressedName, s_aCompressedMembers);

constinit STypeNameBuffer s_ExactName("SExactCompressedGridFloatField");
STypeMember s_aExactMembers[] = {
    VANTOR_TYPE_MEMBER(SExactCompressedGridFloatField, m_fInitialValue),
    VANTOR_TYPE_MEMBER(SExactCompressedGridFloatField, m_nFieldSize),
    VANTOR_TYPE_MEMBER(SExactCompressedGridFloatField, m_nGridCRC),
    VANTOR_TYPE_MEMBER(SExactCompressedGridFloatField, m_aIndices),
    VANTOR_TYPE_MEMBER(SExactCompressedGridFloatField, m_aValues),
};
ZClassTypeInfo s_ExactType = MakeClassTypeInfo<SExactCompressedGridFloatField>(s_ExactName, s_aExactMembers);

// The grid manager as a component type: no value operations (it is never made by the registry).
constinit STypeNameBuffer s_ManagerName("ZGridManager");
constexpr STypeOperations kNoOperations{};
ZClassTypeInfo s_ManagerType = [] {
    ZClassTypeInfo info{};
    static_cast<ZTypeInfo&>(info) = MakeTypeInfo<ZGridManager>(s_ManagerName, &kNoOperations, TYPEINFO_CLASS);
    return info;
}();

// ---- entities ----

constinit STypeNameBuffer s_ConfigName("ZReasoningGridConfigEntity");
constinit STypeNameBuffer s_GuideName("ZGridGuideEntity");
ZClassTypeInfo s_ConfigType, s_GuideType;

void DescribeEntities() {
    using C = ZReasoningGridConfigEntity;
    static const SEntityPropertyRecord s_aConfigRecords[] = {
        EntityProperty<C, &C::m_pGrid>(PROPERTY_ENTITY, &C::SetGrid),
    };
    static STypeMember s_aConfigMembers[] = {MakeEntityMember("m_pGrid", s_aConfigRecords[0])};
    static const STypeBase s_aConfigBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aConfigInterfaces[] = {{TypeOf<C>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aConfigConstructors[] = {MakeEntityConstructor<C>()};
    DescribeEntityClass<C>(s_ConfigType, s_ConfigName,
                           {s_aConfigMembers, CountOf(s_aConfigMembers), s_aConfigConstructors, 1, s_aConfigBases, 1,
                            s_aConfigInterfaces, 2, nullptr, 0});

    using G = ZGridGuideEntity;
    static const SEntityPropertyRecord s_aGuideRecords[] = {
        EntityProperty<G, &G::m_fLength>(PROPERTY_ENTITY),
        EntityProperty<G, &G::m_fCellIntersectMargin>(PROPERTY_ENTITY),
        EntityProperty<G, &G::m_nPriority>(PROPERTY_ENTITY),
        EntityProperty<G, &G::m_bMarkAsDeadEnd>(PROPERTY_ENTITY),
    };
    static STypeMember s_aGuideMembers[] = {
        MakeEntityMember("m_fLength", s_aGuideRecords[0]),
        MakeEntityMember("m_fCellIntersectMargin", s_aGuideRecords[1]),
        MakeEntityMember("m_nPriority", s_aGuideRecords[2]),
        MakeEntityMember("m_bMarkAsDeadEnd", s_aGuideRecords[3]),
    };
    static const STypeBase s_aGuideBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aGuideInterfaces[] = {{TypeOf<G>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aGuideConstructors[] = {MakeEntityConstructor<G>()};
    DescribeEntityClass<G>(s_GuideType, s_GuideName,
                           {s_aGuideMembers, CountOf(s_aGuideMembers), s_aGuideConstructors, 1, s_aGuideBases, 1,
                            s_aGuideInterfaces, 3, nullptr, 0});
}

} // namespace

#pragma GCC diagnostic pop

ZClassTypeInfo& GetReasoningGridConfigTypeInfo() {
    static const bool s_bDescribed = (DescribeEntities(), true);
    (void)s_bDescribed;
    return s_ConfigType;
}

ZClassTypeInfo& GetGridGuideTypeInfo() {
    GetReasoningGridConfigTypeInfo();
    return s_GuideType;
}

void RegisterReasoningGridModuleTypes() {
    RegisterReasoningGridTypes();
    RegisterResourceTypes();
    RegisterEntityModuleTypes();
    RegisterResourcePtrType<SReasoningGrid>();
    GetReasoningGridConfigTypeInfo();
    RegisterTypesOnce({&s_UInt16ArrayType, &s_FloatArrayType, &s_FieldType, &s_CompressedType, &s_ExactType,
                       &s_ManagerType, &s_ConfigType, &s_GuideType});
}
