#include "runtime/morpheme/RuntimeMorphemeTypes.h"

#include <cstddef>
#include <mutex>

#include "game/main/heroanimation/IMorphemeEventConsumer.h"
#include "runtime/animation/BoneAnimatorTypes.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/morpheme/ZChildNetworkEntity.h"
#include "runtime/morpheme/ZEventConsumerCollection.h"
#include "runtime/morpheme/ZMorphemeEntity.h"
#include "runtime/morpheme/ZVariationResourceEntity.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/testlogic/IValueIntGet.h"

namespace {

template <uint16_t N>
constexpr uint16_t CountOf(const STypeMember (&)[N]) {
    return N;
}
template <uint16_t N>
constexpr uint16_t CountOf(const STypeBase (&)[N]) {
    return N;
}

// ---- names ----------------------------------------------------------------------------------------

constinit STypeNameBuffer s_MorphemeInterfaceName("IMorphemeEntity");
constinit STypeNameBuffer s_VariationInterfaceName("IVariationResourceEntity");
constinit STypeNameBuffer s_ChildNetworkInterfaceName("IChildNetworkEntity");
constinit STypeNameBuffer s_ConsumerCollectionInterfaceName("IEventConsumerCollection");
constinit STypeNameBuffer s_ConsumerInterfaceName("IMorphemeEventConsumer");
constinit STypeNameBuffer s_ValueIntGetName("IValueIntGet");
constinit STypeNameBuffer s_BaseEntityName("ZMorphemeBaseEntity");
constinit STypeNameBuffer s_MorphemeEntityName("ZMorphemeEntity");
constinit STypeNameBuffer s_VariationResourceName("ZVariationResourceEntity");
constinit STypeNameBuffer s_VariationListName("ZVariationListEntity");
constinit STypeNameBuffer s_ChildNetworkName("ZChildNetworkEntity");
constinit STypeNameBuffer s_SelectorName("ZChildNetworkSelectorEntity");
constinit STypeNameBuffer s_ConsumerCollectionName("ZEventConsumerCollection");
constinit STypeNameBuffer s_ControlParameterName("SMorphemeControlParameter");
constinit TTemplateTypeNameBuffer<1> s_VariationArrayName("TArray", TypeOf<TEntityRef<IVariationResourceEntity>>());
constinit TTemplateTypeNameBuffer<1> s_ChildArrayName("TArray", TypeOf<TEntityRef<ZChildNetworkEntity>>());
constinit TTemplateTypeNameBuffer<1> s_ConsumerArrayName("TArray", TypeOf<TEntityRef<IMorphemeEventConsumer>>());

ZClassTypeInfo s_MorphemeInterfaceType, s_VariationInterfaceType, s_ChildNetworkInterfaceType,
    s_ConsumerCollectionInterfaceType, s_ConsumerInterfaceType, s_ValueIntGetType, s_BaseEntityType, s_MorphemeEntityType,
    s_VariationResourceType, s_VariationListType, s_ChildNetworkType, s_SelectorType, s_ConsumerCollectionType,
    s_ControlParameterType;
ZArrayTypeInfo s_VariationArrayType, s_ChildArrayType, s_ConsumerArrayType;

const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
const STypeBase s_aImplBase[] = {{TypeOf<ZEntityImpl>(), 0}};

// ---- interfaces and value types -----------------------------------------------------------------

void DescribeInterfaces() {
    DescribeEntityInterface<IMorphemeEntity>(s_MorphemeInterfaceType, s_MorphemeInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IVariationResourceEntity>(s_VariationInterfaceType, s_VariationInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IChildNetworkEntity>(s_ChildNetworkInterfaceType, s_ChildNetworkInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IEventConsumerCollection>(s_ConsumerCollectionInterfaceType, s_ConsumerCollectionInterfaceName,
                                                      s_aComponentBase, 1);
    DescribeEntityInterface<IMorphemeEventConsumer>(s_ConsumerInterfaceType, s_ConsumerInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IValueIntGet>(s_ValueIntGetType, s_ValueIntGetName, s_aComponentBase, 1);

    static STypeMember s_aParameterMembers[] = {
        MakeTypeMember("m_sName", TypeOf<ZString>(), int64_t(offsetof(SMorphemeControlParameter, m_sName))),
        MakeTypeMember("m_Value", TypeOf<ZVariant>(), int64_t(offsetof(SMorphemeControlParameter, m_Value))),
    };
    s_ControlParameterType = MakeClassTypeInfo<SMorphemeControlParameter>(s_ControlParameterName, s_aParameterMembers);

    s_VariationArrayType = MakeArrayTypeInfo<TEntityRef<IVariationResourceEntity>>(s_VariationArrayName);
    s_ChildArrayType = MakeArrayTypeInfo<TEntityRef<ZChildNetworkEntity>>(s_ChildArrayName);
    s_ConsumerArrayType = MakeArrayTypeInfo<TEntityRef<IMorphemeEventConsumer>>(s_ConsumerArrayName);
}

// ---- morpheme entities ----------------------------------------------------------------------------

void DescribeMorphemeEntities() {
    static const SEntityPropertyRecord s_aBaseRecords[] = {
        NotifyingEntityProperty<ZMorphemeBaseEntity, &ZMorphemeBaseEntity::m_RuntimeNetworkResourceID,
                                &ZMorphemeBaseEntity::OnNetworkResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE),
        NotifyingEntityProperty<ZMorphemeBaseEntity, &ZMorphemeBaseEntity::m_pVariationResourceEntity,
                                &ZMorphemeBaseEntity::OnVariationPropertyChanged>(PROPERTY_ENTITY),
    };
    static STypeMember s_aBaseMembers[] = {
        MakeEntityMember("m_RuntimeNetworkResourceID", s_aBaseRecords[0]),
        MakeEntityMember("m_pVariationResourceEntity", s_aBaseRecords[1]),
    };
    static const STypeConstructor s_aBaseConstructors[] = {MakeEntityConstructor<ZMorphemeBaseEntity>()};
    static const STypeBase s_aBaseInterfaces[] = {{TypeOf<ZMorphemeBaseEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZMorphemeBaseEntity>(s_BaseEntityType, s_BaseEntityName,
                                             {s_aBaseMembers, CountOf(s_aBaseMembers), s_aBaseConstructors, 1, s_aImplBase, 1,
                                              s_aBaseInterfaces, CountOf(s_aBaseInterfaces), nullptr, 0});

    const int64_t morpheme = BaseOffset<ZMorphemeEntity, IMorphemeEntity>();
    const int64_t animator = BaseOffset<ZMorphemeEntity, IBoneAnimator>();
    static const SEntityPropertyRecord s_StartEnabled =
        EntityProperty<ZMorphemeEntity, &ZMorphemeEntity::m_bStartEnabled>(PROPERTY_ENTITY);
    static STypeMember s_aMembers[] = {MakeEntityMember("m_bStartEnabled", s_StartEnabled)};
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZMorphemeEntity>()};
    static const STypeBase s_aBases[] = {
        {TypeOf<ZMorphemeBaseEntity>(), 0}, {TypeOf<IMorphemeEntity>(), morpheme}, {TypeOf<IBoneAnimator>(), animator}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<ZMorphemeEntity>(), 0},        {TypeOf<ZMorphemeBaseEntity>(), 0},
                                              {TypeOf<IEntity>(), 0},                {TypeOf<IMorphemeEntity>(), morpheme},
                                              {TypeOf<IBoneAnimator>(), animator}};
    static const STypeHandler s_aPins[] = {
        MakeInputPinRecord(ZMorphemeEntity::kSetControlParameterPin, MakePinHandler(&ZMorphemeEntity::OnSetControlParameterPin)),
        MakeInputPinRecord(ZMorphemeEntity::kRequestPin, MakePinHandler(&ZMorphemeEntity::OnBroadcastRequestPin)),
        MakeInputPinRecord(ZMorphemeEntity::kEnablePin, MakePinHandler(&ZMorphemeEntity::OnEnablePin)),
    };
    DescribeEntityClass<ZMorphemeEntity>(s_MorphemeEntityType, s_MorphemeEntityName,
                                         {s_aMembers, CountOf(s_aMembers), s_aConstructors, 1, s_aBases, CountOf(s_aBases),
                                          s_aInterfaces, CountOf(s_aInterfaces), s_aPins, 3});
}

// ---- variation entities ---------------------------------------------------------------------------

void DescribeVariationEntities() {
    const int64_t resourceInterface = BaseOffset<ZVariationResourceEntity, IVariationResourceEntity>();
    static const SEntityPropertyRecord s_Resource =
        NotifyingEntityProperty<ZVariationResourceEntity, &ZVariationResourceEntity::m_VariationResourceID,
                                &ZVariationResourceEntity::OnVariationResourceChanged>(PROPERTY_ENTITY | PROPERTY_RESOURCE);
    static STypeMember s_aResourceMembers[] = {MakeEntityMember("m_VariationResourceID", s_Resource)};
    static const STypeConstructor s_aResourceConstructors[] = {MakeEntityConstructor<ZVariationResourceEntity>()};
    static const STypeBase s_aResourceBases[] = {{TypeOf<ZEntityImpl>(), 0},
                                                 {TypeOf<IVariationResourceEntity>(), resourceInterface}};
    static const STypeBase s_aResourceInterfaces[] = {{TypeOf<ZVariationResourceEntity>(), 0},
                                                      {TypeOf<IEntity>(), 0},
                                                      {TypeOf<IVariationResourceEntity>(), resourceInterface}};
    DescribeEntityClass<ZVariationResourceEntity>(
        s_VariationResourceType, s_VariationResourceName,
        {s_aResourceMembers, 1, s_aResourceConstructors, 1, s_aResourceBases, CountOf(s_aResourceBases), s_aResourceInterfaces,
         CountOf(s_aResourceInterfaces), nullptr, 0});

    // The list puts its interface first and its entity part second.
    const int64_t impl = BaseOffset<ZVariationListEntity, ZEntityImpl>();
    const int64_t listInterface = BaseOffset<ZVariationListEntity, IVariationResourceEntity>();
    static const SEntityPropertyRecord s_aListRecords[] = {
        EntityProperty<ZVariationListEntity, &ZVariationListEntity::m_VariationList>(PROPERTY_ENTITY),
        NotifyingEntityProperty<ZVariationListEntity, &ZVariationListEntity::m_nCurVariationIndex,
                                &ZVariationListEntity::OnCurrentIndexChanged>(PROPERTY_ENTITY),
    };
    static STypeMember s_aListMembers[] = {
        MakeEntityMember("m_VariationList", s_aListRecords[0]),
        MakeEntityMember("m_nCurVariationIndex", s_aListRecords[1]),
    };
    static const STypeConstructor s_aListConstructors[] = {MakeEntityConstructor<ZVariationListEntity>()};
    static const STypeBase s_aListBases[] = {{TypeOf<IVariationResourceEntity>(), listInterface}, {TypeOf<ZEntityImpl>(), impl}};
    static const STypeBase s_aListInterfaces[] = {{TypeOf<ZVariationListEntity>(), 0},
                                                  {TypeOf<IEntity>(), impl},
                                                  {TypeOf<IVariationResourceEntity>(), listInterface}};
    DescribeEntityClass<ZVariationListEntity>(s_VariationListType, s_VariationListName,
                                              {s_aListMembers, CountOf(s_aListMembers), s_aListConstructors, 1, s_aListBases,
                                               CountOf(s_aListBases), s_aListInterfaces, CountOf(s_aListInterfaces), nullptr, 0});
}

// ---- child networks and the consumer collection ---------------------------------------------------

void DescribeChildNetworksAndConsumers() {
    const int64_t child = BaseOffset<ZChildNetworkEntity, IChildNetworkEntity>();
    static const SEntityPropertyRecord s_aChildRecords[] = {
        EntityProperty<ZChildNetworkEntity, &ZChildNetworkEntity::m_RuntimeNetworkResourcePreloaded>(PROPERTY_ENTITY |
                                                                                                      PROPERTY_RESOURCE),
        EntityProperty<ZChildNetworkEntity, &ZChildNetworkEntity::m_RuntimeNetworkResourceID>(PROPERTY_ENTITY),
        EntityProperty<ZChildNetworkEntity, &ZChildNetworkEntity::m_pVariationResourceEntity>(PROPERTY_ENTITY),
    };
    static STypeMember s_aChildMembers[] = {
        MakeEntityMember("m_RuntimeNetworkResourcePreloaded", s_aChildRecords[0]),
        MakeEntityMember("m_RuntimeNetworkResourceID", s_aChildRecords[1]),
        MakeEntityMember("m_pVariationResourceEntity", s_aChildRecords[2]),
    };
    static const STypeConstructor s_aChildConstructors[] = {MakeEntityConstructor<ZChildNetworkEntity>()};
    static const STypeBase s_aChildBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IChildNetworkEntity>(), child}};
    static const STypeBase s_aChildInterfaces[] = {
        {TypeOf<ZChildNetworkEntity>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IChildNetworkEntity>(), child}};
    DescribeEntityClass<ZChildNetworkEntity>(s_ChildNetworkType, s_ChildNetworkName,
                                             {s_aChildMembers, CountOf(s_aChildMembers), s_aChildConstructors, 1, s_aChildBases,
                                              CountOf(s_aChildBases), s_aChildInterfaces, CountOf(s_aChildInterfaces), nullptr, 0});

    const int64_t selector = BaseOffset<ZChildNetworkSelectorEntity, IChildNetworkEntity>();
    static const SEntityPropertyRecord s_aSelectorRecords[] = {
        EntityProperty<ZChildNetworkSelectorEntity, &ZChildNetworkSelectorEntity::m_rSelectedIndex>(PROPERTY_ENTITY),
        EntityProperty<ZChildNetworkSelectorEntity, &ZChildNetworkSelectorEntity::m_aChildNetworks>(PROPERTY_ENTITY),
    };
    static STypeMember s_aSelectorMembers[] = {
        MakeEntityMember("m_rSelectedIndex", s_aSelectorRecords[0]),
        MakeEntityMember("m_aChildNetworks", s_aSelectorRecords[1]),
    };
    static const STypeConstructor s_aSelectorConstructors[] = {MakeEntityConstructor<ZChildNetworkSelectorEntity>()};
    static const STypeBase s_aSelectorBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IChildNetworkEntity>(), selector}};
    static const STypeBase s_aSelectorInterfaces[] = {
        {TypeOf<ZChildNetworkSelectorEntity>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IChildNetworkEntity>(), selector}};
    DescribeEntityClass<ZChildNetworkSelectorEntity>(
        s_SelectorType, s_SelectorName,
        {s_aSelectorMembers, CountOf(s_aSelectorMembers), s_aSelectorConstructors, 1, s_aSelectorBases,
         CountOf(s_aSelectorBases), s_aSelectorInterfaces, CountOf(s_aSelectorInterfaces), nullptr, 0});

    const int64_t collection = BaseOffset<ZEventConsumerCollection, IEventConsumerCollection>();
    static const SEntityPropertyRecord s_aCollectionRecords[] = {
        EntityProperty<ZEventConsumerCollection, &ZEventConsumerCollection::m_BaseEventConsumers>(PROPERTY_ENTITY),
        EntityProperty<ZEventConsumerCollection, &ZEventConsumerCollection::m_ExtendedEventConsumers>(PROPERTY_ENTITY),
    };
    static STypeMember s_aCollectionMembers[] = {
        MakeEntityMember("m_BaseEventConsumers", s_aCollectionRecords[0]),
        MakeEntityMember("m_ExtendedEventConsumers", s_aCollectionRecords[1]),
    };
    static const STypeConstructor s_aCollectionConstructors[] = {MakeEntityConstructor<ZEventConsumerCollection>()};
    static const STypeBase s_aCollectionBases[] = {{TypeOf<ZEntityImpl>(), 0},
                                                   {TypeOf<IEventConsumerCollection>(), collection}};
    static const STypeBase s_aCollectionInterfaces[] = {{TypeOf<ZEventConsumerCollection>(), 0},
                                                        {TypeOf<IEntity>(), 0},
                                                        {TypeOf<IEventConsumerCollection>(), collection}};
    DescribeEntityClass<ZEventConsumerCollection>(
        s_ConsumerCollectionType, s_ConsumerCollectionName,
        {s_aCollectionMembers, CountOf(s_aCollectionMembers), s_aCollectionConstructors, 1, s_aCollectionBases,
         CountOf(s_aCollectionBases), s_aCollectionInterfaces, CountOf(s_aCollectionInterfaces), nullptr, 0});
}

} // namespace

void RegisterRuntimeMorphemeTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        DescribeInterfaces();
        DescribeMorphemeEntities();
        DescribeVariationEntities();
        DescribeChildNetworksAndConsumers();
    });
    RegisterEntityModuleTypes();
    RegisterBoneAnimatorTypes();
    RegisterAnimSetVariationTypes();
    RegisterTypesOnce({&s_MorphemeInterfaceType, &s_VariationInterfaceType, &s_ChildNetworkInterfaceType,
                       &s_ConsumerCollectionInterfaceType, &s_ConsumerInterfaceType, &s_ValueIntGetType, &s_ControlParameterType,
                       &s_BaseEntityType, &s_MorphemeEntityType, &s_VariationResourceType, &s_VariationListType,
                       &s_ChildNetworkType, &s_SelectorType, &s_ConsumerCollectionType});
    RegisterEntityRefType<IVariationResourceEntity>();
    RegisterEntityRefType<ZChildNetworkEntity>();
    RegisterEntityRefType<IMorphemeEventConsumer>();
    RegisterEntityRefType<IValueIntGet>();
    RegisterEntityRefType<IMorphemeEntity>();
    RegisterTypesOnce({&s_VariationArrayType, &s_ChildArrayType, &s_ConsumerArrayType});
}
