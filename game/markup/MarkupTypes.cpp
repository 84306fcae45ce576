#include "game/markup/MarkupTypes.h"

#include "game/markup/ZCoverPlane.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

const SEnumEntry s_aCoverTypes[] = {{"COVERTYPE_STANDARD", ZCoverPlane::COVERTYPE_STANDARD},
                                    {"COVERTYPE_ALTERNATIVE", ZCoverPlane::COVERTYPE_ALTERNATIVE},
                                    {"COVERTYPE_HERO_ONLY", ZCoverPlane::COVERTYPE_HERO_ONLY}};
const SEnumEntry s_aCoverSizes[] = {{"COVERSIZE_LOW", ZCoverPlane::COVERSIZE_LOW},
                                    {"COVERSIZE_MEDIUM", ZCoverPlane::COVERSIZE_MEDIUM},
                                    {"COVERSIZE_HIGH", ZCoverPlane::COVERSIZE_HIGH}};
constinit STypeNameBuffer s_CoverTypeName("ZCoverPlane.ECoverType");
constinit STypeNameBuffer s_CoverSizeName("ZCoverPlane.ECoverSize");
ZEnumTypeInfo s_CoverTypeType = MakeEnumTypeInfo<ZCoverPlane::ECoverType>(s_CoverTypeName, s_aCoverTypes);
ZEnumTypeInfo s_CoverSizeType = MakeEnumTypeInfo<ZCoverPlane::ECoverSize>(s_CoverSizeName, s_aCoverSizes);

constinit STypeNameBuffer s_CoverPlaneName("ZCoverPlane");
ZClassTypeInfo s_CoverPlaneType;

void DescribeCoverPlane() {
    using C = ZCoverPlane;
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<C, &C::m_eCoverType>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_eCoverSize>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_fCoverLength>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bCornerRightEnabled>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bCornerLeftEnabled>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bForceCoverSpot>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bStartEnabled>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bRailStartEnabled>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bNPCUseCover>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bNPCShootOverCover>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_eCoverType", s_aRecords[0]),         MakeEntityMember("m_eCoverSize", s_aRecords[1]),
        MakeEntityMember("m_fCoverLength", s_aRecords[2]),       MakeEntityMember("m_bCornerRightEnabled", s_aRecords[3]),
        MakeEntityMember("m_bCornerLeftEnabled", s_aRecords[4]), MakeEntityMember("m_bForceCoverSpot", s_aRecords[5]),
        MakeEntityMember("m_bStartEnabled", s_aRecords[6]),      MakeEntityMember("m_bRailStartEnabled", s_aRecords[7]),
        MakeEntityMember("m_bNPCUseCover", s_aRecords[8]),       MakeEntityMember("m_bNPCShootOverCover", s_aRecords[9]),
    };
    static const STypeBase s_aBases[] = {{TypeOf<ZBoundedEntity>(), 0}};
    static const STypeBase s_aInterfaces[] = {
        {TypeOf<C>(), 0}, {TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    DescribeEntityClass<C>(s_CoverPlaneType, s_CoverPlaneName,
                           {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 4, nullptr, 0});
}

} // namespace

ZClassTypeInfo& GetCoverPlaneTypeInfo() {
    static const bool s_bDescribed = (DescribeCoverPlane(), true);
    (void)s_bDescribed;
    return s_CoverPlaneType;
}

void RegisterGameMarkupModuleTypes() {
    RegisterEntityModuleTypes();
    GetCoverPlaneTypeInfo();
    RegisterTypesOnce({&s_CoverTypeType, &s_CoverSizeType, &s_CoverPlaneType});
}
