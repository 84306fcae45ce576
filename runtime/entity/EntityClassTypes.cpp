// Reflected types of the module's entity classes: the spatial entity with its enumeration and
// typed reference, the bounded entity and the two trigger volumes with their interfaces, and the
// small entity classes (marker aspects, config-variable setter, fixed-axis spatial).
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZDeprecatedAspect.h"
#include "runtime/entity/ZFixedAxisSpatial.h"
#include "runtime/entity/ZNameAspect.h"
#include "runtime/entity/ZSetConfigVarEntity.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"

namespace {

// ---- the accessors of ZSpatialEntity's state properties -----------------------------------------
// Called with the object itself (the properties' storage offset is 0).

ZSpatialEntity* Spatial(void* object) { return static_cast<ZSpatialEntity*>(object); }
const ZSpatialEntity* Spatial(const void* object) { return static_cast<const ZSpatialEntity*>(object); }
bool BoolOf(const void* value) { return *static_cast<const bool*>(value); }

void SetRoomBehaviour(void* object, const void* value, int64_t, bool notify) {
    const uint32_t behaviour = uint32_t(*static_cast<const int32_t*>(value)) & 3u;
    Spatial(object)->SetSpatialFlags(ZSpatialEntity::FLAG_ROOM_BEHAVIOUR_MASK, false);
    Spatial(object)->SetSpatialFlags(behaviour << ZSpatialEntity::kRoomBehaviourShift, true);
    if (notify) Spatial(object)->UpdateInheritedHiddenFlag();
}
void GetRoomBehaviour(const void* object, void* value) {
    *static_cast<int32_t*>(value) = int32_t(Spatial(object)->GetRoomBehaviour());
}

void SetForceVisible(void* object, const void* value, int64_t, bool notify) {
    Spatial(object)->SetSpatialFlags(ZSpatialEntity::FLAG_FORCE_VISIBLE, BoolOf(value));
    if (notify) Spatial(object)->MarkChanged();
}
void GetForceVisible(const void* object, void* value) {
    *static_cast<bool*>(value) = Spatial(object)->HasSpatialFlags(ZSpatialEntity::FLAG_FORCE_VISIBLE);
}

void SetTransform(void* object, const void* value, int64_t, bool notify) {
    Spatial(object)->SetTransformProperty(*static_cast<const SMatrix43*>(value), notify);
}
void GetTransform(const void* object, void* value) { *static_cast<SMatrix43*>(value) = Spatial(object)->GetLocalTransform(); }

void SetVisibleProperty(void* object, const void* value, int64_t, bool notify) {
    const bool previous = Spatial(object)->IsVisible();
    Spatial(object)->SetSpatialFlags(ZSpatialEntity::FLAG_VISIBLE, BoolOf(value));
    if (notify) Spatial(object)->OnVisibleChanged(previous);
}
void GetVisible(const void* object, void* value) { *static_cast<bool*>(value) = Spatial(object)->IsVisible(); }

void SetPrivateProperty(void* object, const void* value, int64_t, bool notify) {
    Spatial(object)->SetSpatialFlags(ZSpatialEntity::FLAG_PRIVATE, BoolOf(value));
    if (notify) Spatial(object)->MarkChanged();
}
void GetPrivate(const void* object, void* value) {
    *static_cast<bool*>(value) = Spatial(object)->HasSpatialFlags(ZSpatialEntity::FLAG_PRIVATE);
}

void SetVisibleInBoxReflection(void* object, const void* value, int64_t, bool notify) {
    const bool previous = Spatial(object)->HasSpatialFlags(ZSpatialEntity::FLAG_VISIBLE_IN_BOX_REFLECTION);
    Spatial(object)->SetSpatialFlags(ZSpatialEntity::FLAG_VISIBLE_IN_BOX_REFLECTION, BoolOf(value));
    if (notify) Spatial(object)->OnVisibleInBoxReflectionChanged(previous);
}
void GetVisibleInBoxReflection(const void* object, void* value) {
    *static_cast<bool*>(value) = Spatial(object)->HasSpatialFlags(ZSpatialEntity::FLAG_VISIBLE_IN_BOX_REFLECTION);
}

void SetViewportVisibility(void*, const void*, int64_t, bool) {} // writes are ignored
void GetViewportVisibility(const void*, void* value) { *static_cast<uint8_t*>(value) = 255; }

// m_eidParent: stored, then the entity is re-linked, with or without notification.
void SetParentProperty(void* storage, const void* value, int64_t context, bool) {
    *static_cast<TEntityRef<ZSpatialEntity>*>(storage) = *static_cast<const TEntityRef<ZSpatialEntity>*>(value);
    Spatial(static_cast<char*>(storage) - context)->UpdateParentLink();
}

constexpr uint32_t kState = PROPERTY_ENTITY | PROPERTY_ACCESSOR_ONLY;

// ---- names --------------------------------------------------------------------------------------

constinit STypeNameBuffer s_SpatialName("ZSpatialEntity");
constinit STypeNameBuffer s_RoomBehaviourName("ZSpatialEntity.ERoomBehaviour");
constinit STypeNameBuffer s_BoundedName("ZBoundedEntity");
constinit STypeNameBuffer s_TriggerVolumeName("ITriggerVolume");
constinit STypeNameBuffer s_BoxVolumeInterfaceName("IBoxVolumeEntity");
constinit STypeNameBuffer s_BoxVolumeName("ZBoxVolumeEntity");
constinit STypeNameBuffer s_SphereVolumeName("ZSphereVolumeEntity");
constinit STypeNameBuffer s_DeprecatedName("ZDeprecatedAspect");
constinit STypeNameBuffer s_NameAspectName("ZNameAspect");
constinit STypeNameBuffer s_SetConfigVarName("ZSetConfigVarEntity");
constinit STypeNameBuffer s_FixedAxisName("ZFixedAxisSpatial");

const SEnumEntry s_aRoomBehaviours[] = {{"ROOM_BEHAVIOUR_DEFAULT", 0}, {"ROOM_BEHAVIOUR_MARKER", 1},
                                        {"ROOM_BEHAVIOUR_IGNORED", 2}};
ZEnumTypeInfo s_RoomBehaviourType =
    MakeEnumTypeInfo<ZSpatialEntity::ERoomBehaviour>(s_RoomBehaviourName, s_aRoomBehaviours);

ZClassTypeInfo s_SpatialType, s_BoundedType, s_TriggerVolumeType, s_BoxVolumeInterfaceType, s_BoxVolumeType,
    s_SphereVolumeType, s_DeprecatedType, s_NameAspectType, s_SetConfigVarType, s_FixedAxisType;

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}

void DescribeSpatial() {
    static const SEntityPropertyRecord s_aRecords[] = {
        AccessorEntityProperty(TypeOf<ZSpatialEntity::ERoomBehaviour>(), kState, &SetRoomBehaviour, &GetRoomBehaviour),
        AccessorEntityProperty(TypeOf<bool>(), kState, &SetForceVisible, &GetForceVisible),
        AccessorEntityProperty(TypeOf<SMatrix43>(), PROPERTY_ENTITY | PROPERTY_REPLICATED | PROPERTY_TRANSFORM,
                               &SetTransform, &GetTransform),
        AccessorEntityProperty(TypeOf<bool>(), kState, &SetVisibleProperty, &GetVisible),
        AccessorEntityProperty(TypeOf<bool>(), kState, &SetPrivateProperty, &GetPrivate),
        AccessorEntityProperty(TypeOf<bool>(), kState, &SetVisibleInBoxReflection, &GetVisibleInBoxReflection),
        AccessorEntityProperty(TypeOf<uint8_t>(), kState, &SetViewportVisibility, &GetViewportVisibility),
        EntityProperty<ZSpatialEntity, &ZSpatialEntity::m_eidParent>(PROPERTY_ENTITY, &SetParentProperty),
    };
    static STypeMember s_aMembers[] = {
        MakeEntityMember("m_eRoomBehaviour", s_aRecords[0]),
        MakeEntityMember("m_bForceVisible", s_aRecords[1]),
        MakeEntityMember("m_mTransform", s_aRecords[2]),
        MakeEntityMember("m_bVisible", s_aRecords[3]),
        MakeEntityMember("m_bIsPrivate", s_aRecords[4]),
        MakeEntityMember("m_bVisibleInBoxReflection", s_aRecords[5]),
        MakeEntityMember("m_nViewportVisibility", s_aRecords[6]),
        MakeEntityMember("m_eidParent", s_aRecords[7]),
    };
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZSpatialEntity>()};
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(0x26223557u, MakePinHandler(&ZSpatialEntity::OnShowPin)),
        MakeInputPinRecord(0x5295798Au, MakePinHandler(&ZSpatialEntity::OnHidePin)),
        MakeInputPinRecord(0xA7260007u, MakePinHandler(&ZSpatialEntity::OnSetVisiblePin)),
        MakeInputPinRecord(0xD4285636u, MakePinHandler(&ZSpatialEntity::OnDetachPin)),
    };
    DescribeEntityClass<ZSpatialEntity>(s_SpatialType, s_SpatialName,
                                        {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, 1, s_aInterfaces,
                                         2, s_aPins, 4});
}

void DescribeBoundedAndVolumes() {
    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<ITriggerVolume>(s_TriggerVolumeType, s_TriggerVolumeName, s_aComponentBase, 1);
    static const STypeBase s_aTriggerBase[] = {{TypeOf<ITriggerVolume>(), 0}};
    DescribeEntityInterface<IBoxVolumeEntity>(s_BoxVolumeInterfaceType, s_BoxVolumeInterfaceName, s_aTriggerBase, 1);

    static const STypeConstructor s_aBoundedConstructors[] = {MakeEntityConstructor<ZBoundedEntity>()};
    static const STypeBase s_aBoundedBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aBoundedInterfaces[] = {
        {TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZBoundedEntity>(s_BoundedType, s_BoundedName,
                                        {nullptr, 0, s_aBoundedConstructors, 1, s_aBoundedBases, 1, s_aBoundedInterfaces, 3,
                                         nullptr, 0});

    // The box.
    const int64_t boxVolume = BaseOffset<ZBoxVolumeEntity, IBoxVolumeEntity>();
    static const SEntityPropertyRecord s_aBoxRecords[] = {
        NotifyingEntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_vGlobalSize, &ZBoxVolumeEntity::OnSizeChanged>(
            PROPERTY_ENTITY),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bPositiveX>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bNegativeX>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bPositiveY>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bNegativeY>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bPositiveZ>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_bNegativeZ>(PROPERTY_ENTITY_ALT),
        EntityProperty<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_pHelper>(
            PROPERTY_ENTITY, &StoringSetter<ZBoxVolumeEntity, &ZBoxVolumeEntity::m_pHelper>),
    };
    static STypeMember s_aBoxMembers[] = {
        MakeEntityMember("m_vGlobalSize", s_aBoxRecords[0]), MakeEntityMember("m_bPositiveX", s_aBoxRecords[1]),
        MakeEntityMember("m_bNegativeX", s_aBoxRecords[2]),  MakeEntityMember("m_bPositiveY", s_aBoxRecords[3]),
        MakeEntityMember("m_bNegativeY", s_aBoxRecords[4]),  MakeEntityMember("m_bPositiveZ", s_aBoxRecords[5]),
        MakeEntityMember("m_bNegativeZ", s_aBoxRecords[6]),  MakeEntityMember("m_pHelper", s_aBoxRecords[7]),
    };
    static const STypeConstructor s_aBoxConstructors[] = {MakeEntityConstructor<ZBoxVolumeEntity>()};
    static const STypeBase s_aBoxBases[] = {{TypeOf<ZBoundedEntity>(), 0}, {TypeOf<IBoxVolumeEntity>(), boxVolume}};
    static const STypeBase s_aBoxInterfaces[] = {{TypeOf<ZBoxVolumeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
                                                 {TypeOf<ZSpatialEntity>(), 0},   {TypeOf<IEntity>(), 0},
                                                 {TypeOf<IBoxVolumeEntity>(), boxVolume},
                                                 {TypeOf<ITriggerVolume>(), boxVolume}};
    DescribeEntityClass<ZBoxVolumeEntity>(s_BoxVolumeType, s_BoxVolumeName,
                                          {s_aBoxMembers, CountOf(s_aBoxMembers), s_aBoxConstructors, 1, s_aBoxBases, 2,
                                           s_aBoxInterfaces, 6, nullptr, 0});

    // The sphere.
    const int64_t sphereVolume = BaseOffset<ZSphereVolumeEntity, ITriggerVolume>();
    static const SEntityPropertyRecord s_aSphereRecords[] = {
        NotifyingEntityProperty<ZSphereVolumeEntity, &ZSphereVolumeEntity::m_fRadius,
                                &ZSphereVolumeEntity::OnRadiusChanged>(PROPERTY_ENTITY),
        EntityProperty<ZSphereVolumeEntity, &ZSphereVolumeEntity::m_pHelper>(
            PROPERTY_ENTITY, &StoringSetter<ZSphereVolumeEntity, &ZSphereVolumeEntity::m_pHelper>),
    };
    static STypeMember s_aSphereMembers[] = {MakeEntityMember("m_fRadius", s_aSphereRecords[0]),
                                             MakeEntityMember("m_pHelper", s_aSphereRecords[1])};
    static const STypeConstructor s_aSphereConstructors[] = {MakeEntityConstructor<ZSphereVolumeEntity>()};
    static const STypeBase s_aSphereBases[] = {{TypeOf<ZBoundedEntity>(), 0}, {TypeOf<ITriggerVolume>(), sphereVolume}};
    static const STypeBase s_aSphereInterfaces[] = {{TypeOf<ZSphereVolumeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
                                                    {TypeOf<ZSpatialEntity>(), 0},      {TypeOf<IEntity>(), 0},
                                                    {TypeOf<ITriggerVolume>(), sphereVolume}};
    DescribeEntityClass<ZSphereVolumeEntity>(s_SphereVolumeType, s_SphereVolumeName,
                                             {s_aSphereMembers, CountOf(s_aSphereMembers), s_aSphereConstructors, 1,
                                              s_aSphereBases, 2, s_aSphereInterfaces, 5, nullptr, 0});
}

void DescribeSmallClasses() {
    static const STypeBase s_aImplBase[] = {{TypeOf<ZEntityImpl>(), 0}};

    static const SEntityPropertyRecord s_DeprecatedMessage =
        EntityProperty<ZDeprecatedAspect, &ZDeprecatedAspect::m_sMessage>(PROPERTY_ENTITY);
    static STypeMember s_aDeprecatedMembers[] = {MakeEntityMember("m_sMessage", s_DeprecatedMessage)};
    static const STypeConstructor s_aDeprecatedConstructors[] = {MakeEntityConstructor<ZDeprecatedAspect>()};
    static const STypeBase s_aDeprecatedInterfaces[] = {{TypeOf<ZDeprecatedAspect>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZDeprecatedAspect>(s_DeprecatedType, s_DeprecatedName,
                                           {s_aDeprecatedMembers, 1, s_aDeprecatedConstructors, 1, s_aImplBase, 1,
                                            s_aDeprecatedInterfaces, 2, nullptr, 0});

    static const SEntityPropertyRecord s_NameRecord = EntityProperty<ZNameAspect, &ZNameAspect::m_sName>(PROPERTY_ENTITY);
    static STypeMember s_aNameMembers[] = {MakeEntityMember("m_sName", s_NameRecord)};
    static const STypeConstructor s_aNameConstructors[] = {MakeEntityConstructor<ZNameAspect>()};
    static const STypeBase s_aNameInterfaces[] = {{TypeOf<ZNameAspect>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZNameAspect>(s_NameAspectType, s_NameAspectName,
                                     {s_aNameMembers, 1, s_aNameConstructors, 1, s_aImplBase, 1, s_aNameInterfaces, 2,
                                      nullptr, 0});

    static const SEntityPropertyRecord s_Identifier =
        NotifyingEntityProperty<ZSetConfigVarEntity, &ZSetConfigVarEntity::m_identifier,
                                &ZSetConfigVarEntity::ResolveVariable>(PROPERTY_ENTITY);
    static STypeMember s_aConfigMembers[] = {MakeEntityMember("m_identifier", s_Identifier)};
    static const STypeConstructor s_aConfigConstructors[] = {MakeEntityConstructor<ZSetConfigVarEntity>()};
    static const STypeBase s_aConfigInterfaces[] = {{TypeOf<ZSetConfigVarEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aConfigPins[] = {
        MakeInputPinRecord(ZSetConfigVarEntity::kIntegerPin, MakePinHandler(&ZSetConfigVarEntity::OnIntegerPin)),
        MakeInputPinRecord(ZSetConfigVarEntity::kFloatPin, MakePinHandler(&ZSetConfigVarEntity::OnFloatPin)),
        MakeInputPinRecord(ZSetConfigVarEntity::kStringPin, MakePinHandler(&ZSetConfigVarEntity::OnStringPin)),
    };
    DescribeEntityClass<ZSetConfigVarEntity>(s_SetConfigVarType, s_SetConfigVarName,
                                             {s_aConfigMembers, 1, s_aConfigConstructors, 1, s_aImplBase, 1,
                                              s_aConfigInterfaces, 2, s_aConfigPins, 3});

    static const SEntityPropertyRecord s_aFixedRecords[] = {
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_rControlledSpatial>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_bFixXAxis>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_vFixedXAxis>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_bFixYAxis>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_vFixedYAxis>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_bFixZAxis>(PROPERTY_ENTITY),
        EntityProperty<ZFixedAxisSpatial, &ZFixedAxisSpatial::m_vFixedZAxis>(PROPERTY_ENTITY),
    };
    static STypeMember s_aFixedMembers[] = {
        MakeEntityMember("m_rControlledSpatial", s_aFixedRecords[0]), MakeEntityMember("m_bFixXAxis", s_aFixedRecords[1]),
        MakeEntityMember("m_vFixedXAxis", s_aFixedRecords[2]),        MakeEntityMember("m_bFixYAxis", s_aFixedRecords[3]),
        MakeEntityMember("m_vFixedYAxis", s_aFixedRecords[4]),        MakeEntityMember("m_bFixZAxis", s_aFixedRecords[5]),
        MakeEntityMember("m_vFixedZAxis", s_aFixedRecords[6]),
    };
    static const STypeConstructor s_aFixedConstructors[] = {MakeEntityConstructor<ZFixedAxisSpatial>()};
    static const STypeBase s_aFixedBases[] = {{TypeOf<ZSpatialEntity>(), 0}};
    static const STypeBase s_aFixedInterfaces[] = {
        {TypeOf<ZFixedAxisSpatial>(), 0}, {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZFixedAxisSpatial>(s_FixedAxisType, s_FixedAxisName,
                                           {s_aFixedMembers, CountOf(s_aFixedMembers), s_aFixedConstructors, 1,
                                            s_aFixedBases, 1, s_aFixedInterfaces, 3, nullptr, 0});
}

} // namespace

void RegisterEntityClassTypes() {
    static const bool s_bDescribed = (DescribeSpatial(), DescribeBoundedAndVolumes(), DescribeSmallClasses(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_BoundedType, &s_BoxVolumeType, &s_DeprecatedType, &s_FixedAxisType, &s_TriggerVolumeType,
                       &s_BoxVolumeInterfaceType, &s_NameAspectType, &s_SetConfigVarType, &s_SpatialType,
                       &s_SphereVolumeType});
    RegisterEntityRefType<ZSpatialEntity>();
    GetTypeRegistry()->RegisterTypeOnce(&s_RoomBehaviourType);
}
