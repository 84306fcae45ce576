#include "runtime/render/ZCameraEntity.h"

#include <cmath>
#include <mutex>

#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

constinit STypeNameBuffer s_CameraInterfaceName("ICameraEntity");
constinit STypeNameBuffer s_CameraName("ZCameraEntity");
ZClassTypeInfo s_CameraInterfaceType, s_CameraType;

const SInterfaceTableEntry* Interfaces() {
    static const SInterfaceTableEntry s_aTable[] = {
        {TypeOf<ZCameraEntity>(), 0},
        {TypeOf<ICameraEntity>(), intptr_t(BaseOffset<ZCameraEntity, ICameraEntity>())},
        {TypeOf<ZRenderableEntity>(), 0},
        {TypeOf<ZBoundedEntity>(), 0},
        {TypeOf<ZSpatialEntity>(), 0},
        {TypeOf<IEntity>(), 0},
        {nullptr, 0}};
    return s_aTable;
}

void Describe() {
    static const STypeBase s_aComponent[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<ICameraEntity>(s_CameraInterfaceType, s_CameraInterfaceName, s_aComponent, 1);
    static const SEntityPropertyRecord s_aRecords[] = {
        EntityProperty<ZCameraEntity, &ZCameraEntity::m_fFovYDeg>(PROPERTY_ENTITY),
        EntityProperty<ZCameraEntity, &ZCameraEntity::m_fAspectWByH>(PROPERTY_ENTITY),
        EntityProperty<ZCameraEntity, &ZCameraEntity::m_fNearZ>(PROPERTY_ENTITY),
        EntityProperty<ZCameraEntity, &ZCameraEntity::m_fFarZ>(PROPERTY_ENTITY),
        EntityProperty<ZCameraEntity, &ZCameraEntity::m_bOrthographic>(PROPERTY_ENTITY),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_fFovYDeg", s_aRecords[0]), MakeEntityMember("m_fAspectWByH", s_aRecords[1]),
        MakeEntityMember("m_fNearZ", s_aRecords[2]),   MakeEntityMember("m_fFarZ", s_aRecords[3]),
        MakeEntityMember("m_bOrthographic", s_aRecords[4]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZCameraEntity>()};
    static STypeBase s_aBases[] = {{TypeOf<ZRenderableEntity>(), 0}, {TypeOf<ICameraEntity>(), 0}};
    static STypeBase s_aInterfaces[6];
    s_aBases[1].m_nOffset = BaseOffset<ZCameraEntity, ICameraEntity>();
    for (int i = 0; i < 6; ++i) s_aInterfaces[i] = STypeBase{Interfaces()[i].m_Type, int64_t(Interfaces()[i].m_nOffset)};
    DescribeEntityClass<ZCameraEntity>(s_CameraType, s_CameraName,
                                       {s_aMembers, 5, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 6, nullptr, 0});
}

} // namespace

ZCameraEntity::ZCameraEntity(const SEntityConstructionArgs& args) : ZRenderableEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
}

ZVariantRef ZCameraEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZCameraEntity>(), this); }

void* ZCameraEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, Interfaces(), type); }

void ZCameraEntity::SetPerspective(float fieldOfViewRadians, float aspect, float nearPlane, float farPlane) {
    m_bOrthographic = false;
    m_fFovYDeg = fieldOfViewRadians * 180.0f / float(M_PI);
    m_fAspectWByH = aspect;
    m_fNearZ = nearPlane;
    m_fFarZ = farPlane;
    UpdateProjection();
}

void ZCameraEntity::SetFieldOfView(float degrees) {
    if (degrees == m_fFovYDeg) return;
    m_fFovYDeg = degrees;
    UpdateProjection();
}

void ZCameraEntity::SetOrthographic(bool orthographic) {
    if (orthographic == m_bOrthographic) return;
    m_bOrthographic = orthographic;
    UpdateProjection();
}

void ZCameraEntity::UpdateProjection() {
    ++m_nProjectionUpdates;
    MarkRenderStateChanged(1);
}

void RegisterCameraEntityTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        Describe();
        RegisterRenderableEntityTypes();
        RegisterTypesOnce({&s_CameraInterfaceType, &s_CameraType});
        RegisterEntityRefType<ZCameraEntity>();
    });
}
