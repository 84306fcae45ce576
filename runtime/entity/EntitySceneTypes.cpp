// Reflected types of the scene entity, the shapes and the splines: ZSceneEntity, the primitives
// interfaces, ZTrailShapeEntity and ZVolumeShapeEntity with TArray<SVector3>, and last the spline
// types (ZSplineAttacherAspect, TEntityRef<ZSplineEntity>, ZSplineControlPointEntity with
// EContinuity, ZSplineEntity, TEntityRef<ZSplineControlPointEntity> and its array).
#include <new>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/IPrimitivesProvider.h"
#include "runtime/entity/ZSceneEntity.h"
#include "runtime/entity/ZSplineAttacherAspect.h"
#include "runtime/entity/ZSplineControlPointEntity.h"
#include "runtime/entity/ZSplineEntity.h"
#include "runtime/entity/ZTrailShapeEntity.h"
#include "runtime/entity/ZVolumeShapeEntity.h"

namespace {

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

// ---- setters that need the previous value ---------------------------------------------------------

void SetSplineTime(void* storage, const void* value, int64_t context, bool notify) {
    auto* aspect = reinterpret_cast<ZSplineAttacherAspect*>(static_cast<char*>(storage) - context);
    aspect->m_fTime = *static_cast<const float*>(value);
    aspect->m_fTimeCopy = aspect->m_fTime;
    if (notify) aspect->UpdateAttachment();
}

void SetSplineReference(void* storage, const void* value, int64_t context, bool notify) {
    auto* aspect = reinterpret_cast<ZSplineAttacherAspect*>(static_cast<char*>(storage) - context);
    const TEntityRef<ZSplineEntity> previous = aspect->m_rSplineEntity;
    aspect->m_rSplineEntity = *static_cast<const TEntityRef<ZSplineEntity>*>(value);
    if (notify) aspect->ChangeSpline(previous);
}

void SetControlPoints(void* storage, const void* value, int64_t context, bool notify) {
    auto* spline = reinterpret_cast<ZSplineEntity*>(static_cast<char*>(storage) - context);
    using Points = TArray<TEntityRef<ZSplineControlPointEntity>>;
    const Points previous = spline->m_aControlPointEntities;
    spline->m_aControlPointEntities = *static_cast<const Points*>(value);
    if (notify) spline->ReplaceControlPoints(previous);
}

// TArray<SVector3>: the usual array operations, and equals (equal counts and pairwise equal
// components).
struct SVector3ArrayOperations {
    using Array = TArray<SVector3>;
    static void Construct(void* value) { ::new (value) Array(); }
    static void Copy(void* destination, const void* source) { ::new (destination) Array(*static_cast<const Array*>(source)); }
    static void Destruct(void* value) { static_cast<Array*>(value)->~Array(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<Array*>(destination) = *static_cast<const Array*>(source);
    }
    static bool Equals(const void* a, const void* b) {
        const Array& x = *static_cast<const Array*>(a);
        const Array& y = *static_cast<const Array*>(b);
        if (x.Size() != y.Size()) return false;
        for (uint32_t i = 0; i < x.Size(); ++i) {
            if (x[i].x != y[i].x || x[i].y != y[i].y || x[i].z != y[i].z) return false;
        }
        return true;
    }
};
constexpr STypeOperations kVector3ArrayOperations = {
    &SVector3ArrayOperations::Construct, &SVector3ArrayOperations::Copy, &SVector3ArrayOperations::Destruct,
    &SVector3ArrayOperations::Assign,    &SVector3ArrayOperations::Equals, nullptr, nullptr, nullptr, nullptr, nullptr};

// ---- names ------------------------------------------------------------------------------------------

constinit STypeNameBuffer s_SceneEntityName("ZSceneEntity");
constinit STypeNameBuffer s_PrimitivesProviderName("IPrimitivesProvider");
constinit STypeNameBuffer s_PrimitivesListenerName("IPrimitivesListener");
constinit STypeNameBuffer s_TrailName("ZTrailShapeEntity");
constinit STypeNameBuffer s_VolumeName("ZVolumeShapeEntity");
constinit STypeNameBuffer s_AttacherName("ZSplineAttacherAspect");
constinit STypeNameBuffer s_ControlPointName("ZSplineControlPointEntity");
constinit STypeNameBuffer s_ContinuityName("EContinuity");
constinit STypeNameBuffer s_SplineName("ZSplineEntity");
constinit TTemplateTypeNameBuffer<1> s_Vector3ArrayName("TArray", TypeOf<SVector3>());
constinit TTemplateTypeNameBuffer<1> s_ControlPointArrayName("TArray", TypeOf<TEntityRef<ZSplineControlPointEntity>>());

const SEnumEntry s_aContinuities[] = {
    {"CONTINUITY_POSITION", 0}, {"CONTINUITY_TANGENT", 1}, {"CONTINUITY_CURVATURE", 2}};
ZEnumTypeInfo s_ContinuityType = MakeEnumTypeInfo<EContinuity>(s_ContinuityName, s_aContinuities);
ZArrayTypeInfo s_Vector3ArrayType = MakeArrayTypeInfo<SVector3>(s_Vector3ArrayName, &kVector3ArrayOperations);
ZArrayTypeInfo s_ControlPointArrayType =
    MakeArrayTypeInfo<TEntityRef<ZSplineControlPointEntity>>(s_ControlPointArrayName);

ZClassTypeInfo s_SceneEntityType, s_PrimitivesProviderType, s_PrimitivesListenerType, s_TrailType, s_VolumeType,
    s_AttacherType, s_ControlPointType, s_SplineType;

void DescribeSceneEntity() {
    const int64_t scene = BaseOffset<ZSceneEntity, ISceneEntity>();
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZSceneEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZSpatialEntity>(), 0}, {TypeOf<ISceneEntity>(), scene}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZSceneEntity>(), 0},
                                              {TypeOf<ZSpatialEntity>(), 0},
                                              {TypeOf<IEntity>(), 0},
                                              {TypeOf<ISceneEntity>(), scene}};
    DescribeEntityClass<ZSceneEntity>(s_SceneEntityType, s_SceneEntityName,
                                      {nullptr, 0, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 4, nullptr, 0});
}

// The five properties of both shapes, in order.
template <typename C>
const STypeMember* ShapeMembers() {
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<C, &C::m_aControlPoints, &C::RebuildShape>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_pHelper>(PROPERTY_ENTITY, &StoringSetter<C, &C::m_pHelper>),
        NotifyingEntityProperty<C, &C::m_fExtrusionHeight, &C::RebuildShape>(PROPERTY_ENTITY),
        NotifyingEntityProperty<C, &C::m_bFlipSurfaceNormal, &C::RebuildShape>(PROPERTY_ENTITY),
        EntityProperty<C, &C::m_bIsControlPointsPathClosed>(0),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_aControlPoints", s_aRecords[0]),
        MakeEntityMember("m_pHelper", s_aRecords[1]),
        MakeEntityMember("m_fExtrusionHeight", s_aRecords[2]),
        MakeEntityMember("m_bFlipSurfaceNormal", s_aRecords[3]),
        MakeEntityMember("m_bIsControlPointsPathClosed", s_aRecords[4]),
    };
    return s_aMembers;
}
constexpr uint16_t kShapeMemberCount = 5;

void DescribeShapes() {
    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<IPrimitivesProvider>(s_PrimitivesProviderType, s_PrimitivesProviderName, s_aComponentBase, 1);
    DescribeEntityInterface<IPrimitivesListener>(s_PrimitivesListenerType, s_PrimitivesListenerName, s_aComponentBase, 1);

    const int64_t trailPrimitives = BaseOffset<ZTrailShapeEntity, IPrimitivesProvider>();
    static const STypeConstructor s_aTrailConstructors[] = {MakeEntityConstructor<ZTrailShapeEntity>()};
    static const STypeBase s_aTrailBases[] = {{TypeOf<ZBoundedEntity>(), 0},
                                              {TypeOf<IPrimitivesProvider>(), trailPrimitives}};
    static const STypeBase s_aTrailInterfaces[] = {
        {TypeOf<ZTrailShapeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
        {TypeOf<ZSpatialEntity>(), 0},    {TypeOf<IEntity>(), 0},
        {TypeOf<IPrimitivesProvider>(), trailPrimitives}};
    DescribeEntityClass<ZTrailShapeEntity>(s_TrailType, s_TrailName,
                                           {ShapeMembers<ZTrailShapeEntity>(), kShapeMemberCount, s_aTrailConstructors, 1,
                                            s_aTrailBases, 2, s_aTrailInterfaces, 5, nullptr, 0});

    const int64_t volumeTrigger = BaseOffset<ZVolumeShapeEntity, ITriggerVolume>();
    const int64_t volumePrimitives = BaseOffset<ZVolumeShapeEntity, IPrimitivesProvider>();
    static const STypeConstructor s_aVolumeConstructors[] = {MakeEntityConstructor<ZVolumeShapeEntity>()};
    static const STypeBase s_aVolumeBases[] = {{TypeOf<ZBoundedEntity>(), 0},
                                               {TypeOf<ITriggerVolume>(), volumeTrigger},
                                               {TypeOf<IPrimitivesProvider>(), volumePrimitives}};
    static const STypeBase s_aVolumeInterfaces[] = {
        {TypeOf<ZVolumeShapeEntity>(), 0},         {TypeOf<ZBoundedEntity>(), 0},
        {TypeOf<ZSpatialEntity>(), 0},             {TypeOf<IEntity>(), 0},
        {TypeOf<ITriggerVolume>(), volumeTrigger}, {TypeOf<IPrimitivesProvider>(), volumePrimitives}};
    DescribeEntityClass<ZVolumeShapeEntity>(s_VolumeType, s_VolumeName,
                                            {ShapeMembers<ZVolumeShapeEntity>(), kShapeMemberCount, s_aVolumeConstructors,
                                             1, s_aVolumeBases, 3, s_aVolumeInterfaces, 6, nullptr, 0});
}

void DescribeSplines() {
    using A = ZSplineAttacherAspect;
    static const SEntityPropertyRecord s_aAttacherRecords[] = {
        EntityProperty<A, &A::m_fTime>(PROPERTY_ENTITY, &SetSplineTime),
        EntityProperty<A, &A::m_rSplineEntity>(PROPERTY_ENTITY, &SetSplineReference),
        NotifyingEntityProperty<A, &A::m_bPositionOnly, &A::UpdateAttachment>(PROPERTY_ENTITY),
        NotifyingEntityProperty<A, &A::m_bRelativeRotation, &A::UpdateAttachment>(PROPERTY_ENTITY),
        EntityProperty<A, &A::m_bPreviewInStopMode>(PROPERTY_ENTITY, &StoringSetter<A, &A::m_bPreviewInStopMode>),
    };
    static STypeMember s_aAttacherMembers[] = {
        MakeEntityMember("m_fTime", s_aAttacherRecords[0]),
        MakeEntityMember("m_rSplineEntity", s_aAttacherRecords[1]),
        MakeEntityMember("m_bPositionOnly", s_aAttacherRecords[2]),
        MakeEntityMember("m_bRelativeRotation", s_aAttacherRecords[3]),
        MakeEntityMember("m_bPreviewInStopMode", s_aAttacherRecords[4]),
    };
    static const STypeConstructor s_aAttacherConstructors[] = {MakeEntityConstructor<A>()};
    static const STypeBase s_aImplBase[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aAttacherInterfaces[] = {{TypeOf<A>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<A>(s_AttacherType, s_AttacherName,
                           {s_aAttacherMembers, CountOf(s_aAttacherMembers), s_aAttacherConstructors, 1, s_aImplBase, 1,
                            s_aAttacherInterfaces, 2, nullptr, 0});

    using P = ZSplineControlPointEntity;
    static const SEntityPropertyRecord s_aPointRecords[] = {
        NotifyingEntityProperty<P, &P::m_fTime, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_eContinuity, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_vVelocityIn, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_vVelocityOut, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_vAngularVelocityInAxis, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_fAngularVelocityInAngle, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_vAngularVelocityOutAxis, &P::NotifyChanged>(PROPERTY_ENTITY),
        NotifyingEntityProperty<P, &P::m_fAngularVelocityOutAngle, &P::NotifyChanged>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_pControlPointGizmo>(PROPERTY_ENTITY, &StoringSetter<P, &P::m_pControlPointGizmo>),
    };
    static STypeMember s_aPointMembers[] = {
        MakeEntityMember("m_fTime", s_aPointRecords[0]),
        MakeEntityMember("m_eContinuity", s_aPointRecords[1]),
        MakeEntityMember("m_vVelocityIn", s_aPointRecords[2]),
        MakeEntityMember("m_vVelocityOut", s_aPointRecords[3]),
        MakeEntityMember("m_vAngularVelocityInAxis", s_aPointRecords[4]),
        MakeEntityMember("m_fAngularVelocityInAngle", s_aPointRecords[5]),
        MakeEntityMember("m_vAngularVelocityOutAxis", s_aPointRecords[6]),
        MakeEntityMember("m_fAngularVelocityOutAngle", s_aPointRecords[7]),
        MakeEntityMember("m_pControlPointGizmo", s_aPointRecords[8]),
    };
    static const STypeConstructor s_aPointConstructors[] = {MakeEntityConstructor<P>()};
    static const STypeBase s_aSpatialBase[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aPointInterfaces[] = {{TypeOf<P>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<P>(s_ControlPointType, s_ControlPointName,
                           {s_aPointMembers, CountOf(s_aPointMembers), s_aPointConstructors, 1, s_aSpatialBase, 1,
                            s_aPointInterfaces, 3, nullptr, 0});

    using S = ZSplineEntity;
    static const SEntityPropertyRecord s_aSplineRecords[] = {
        EntityProperty<S, &S::m_aControlPointEntities>(PROPERTY_ENTITY, &SetControlPoints),
        NotifyingEntityProperty<S, &S::m_bLoopControlPoints, &S::RebuildSpline>(PROPERTY_ENTITY),
        NotifyingEntityProperty<S, &S::m_bUseControlPointTime, &S::RebuildSpline>(PROPERTY_ENTITY),
        NotifyingEntityProperty<S, &S::m_SplineDebugColor, &S::UpdateDebugColor>(PROPERTY_ENTITY),
        EntityProperty<S, &S::m_fSplineDebugThickness>(PROPERTY_ENTITY),
        EntityProperty<S, &S::m_pSplineGizmo>(PROPERTY_ENTITY, &StoringSetter<S, &S::m_pSplineGizmo>),
        EntityProperty<S, &S::m_pMarkerGizmo>(PROPERTY_ENTITY, &StoringSetter<S, &S::m_pMarkerGizmo>),
    };
    static STypeMember s_aSplineMembers[] = {
        MakeEntityMember("m_aControlPointEntities", s_aSplineRecords[0]),
        MakeEntityMember("m_bLoopControlPoints", s_aSplineRecords[1]),
        MakeEntityMember("m_bUseControlPointTime", s_aSplineRecords[2]),
        MakeEntityMember("m_SplineDebugColor", s_aSplineRecords[3]),
        MakeEntityMember("m_fSplineDebugThickness", s_aSplineRecords[4]),
        MakeEntityMember("m_pSplineGizmo", s_aSplineRecords[5]),
        MakeEntityMember("m_pMarkerGizmo", s_aSplineRecords[6]),
    };
    static const STypeConstructor s_aSplineConstructors[] = {MakeEntityConstructor<S>()};
    static const STypeBase s_aBoundedBase[] = {{TypeOf<ZBoundedEntity>(), 0}};
    static const STypeBase s_aSplineInterfaces[] = {
        {TypeOf<S>(), 0}, {TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<S>(s_SplineType, s_SplineName,
                           {s_aSplineMembers, CountOf(s_aSplineMembers), s_aSplineConstructors, 1, s_aBoundedBase, 1,
                            s_aSplineInterfaces, 4, nullptr, 0});
}

} // namespace

void RegisterEntitySceneTypes() {
    static const bool s_bDescribed = (DescribeSceneEntity(), DescribeShapes(), DescribeSplines(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_SceneEntityType, &s_PrimitivesProviderType, &s_PrimitivesListenerType, &s_TrailType,
                       &s_VolumeType});
    GetTypeRegistry()->RegisterTypeOnce(&s_Vector3ArrayType);
    GetTypeRegistry()->RegisterTypeOnce(&s_AttacherType);
    RegisterEntityRefType<ZSplineEntity>();
    GetTypeRegistry()->RegisterTypeOnce(&s_ContinuityType);
    RegisterTypesOnce({&s_ControlPointType, &s_SplineType});
    RegisterEntityRefType<ZSplineControlPointEntity>();
    GetTypeRegistry()->RegisterTypeOnce(&s_ControlPointArrayType);
}
