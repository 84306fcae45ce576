// The morpheme entities (Part 10.104), the variation entities (10.162), child network entities
// (10.161), the event consumer collection (10.105) and the module's reflected types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/morpheme/ZChildNetworkEntity.h"
#include "runtime/morpheme/ZEventConsumerCollection.h"
#include "runtime/morpheme/ZMorphemeEntity.h"
#include "runtime/morpheme/ZVariationResourceEntity.h"
#include "runtime/morpheme/tests/MorphemeEntityFixture.h"

using namespace std::string_literals;

namespace {

// ---- test entity classes: an event consumer and an integer value ---------------------------------

class ZConsumerProbe final : public ZEntityImpl, public IMorphemeEventConsumer {
public:
    explicit ZConsumerProbe(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZConsumerProbe>(), this); }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    void Consume(const platform::AnimEvent* const* begin, const platform::AnimEvent* const* end, ZEntityRef& owner) override {
        m_aCalls.push_back(int32_t(end - begin));
        for (auto it = begin; it != end; ++it) m_aFractions.push_back((*it)->m_fFraction);
        m_Owner = owner;
    }
    const char* GetEventName() override { return m_sName.c_str(); }

    std::string m_sName;
    std::vector<int32_t> m_aCalls;
    std::vector<float> m_aFractions;
    ZEntityRef m_Owner;
};

class ZValueIntProbe final : public ZEntityImpl, public IValueIntGet {
public:
    explicit ZValueIntProbe(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZValueIntProbe>(), this); }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    int32_t GetValue() override { return m_nValue; }
    ValueIntChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }
    int32_t m_nValue = 0;
    ValueIntChangedEvent m_ValueChanged;
};

constinit STypeNameBuffer s_ConsumerProbeName("ZMorphemeTestConsumer");
constinit STypeNameBuffer s_ValueProbeName("ZMorphemeTestValueInt");
ZClassTypeInfo s_ConsumerProbeType, s_ValueProbeType;

void RegisterProbeTypes() {
    static const bool s_bDone = [] {
        static const STypeConstructor s_aConsumerConstructors[] = {MakeEntityConstructor<ZConsumerProbe>()};
        static const STypeBase s_aConsumerBases[] = {
            {TypeOf<ZEntityImpl>(), 0}, {TypeOf<IMorphemeEventConsumer>(), BaseOffset<ZConsumerProbe, IMorphemeEventConsumer>()}};
        static const STypeBase s_aConsumerInterfaces[] = {
            {TypeOf<ZConsumerProbe>(), 0},
            {TypeOf<IEntity>(), 0},
            {TypeOf<IMorphemeEventConsumer>(), BaseOffset<ZConsumerProbe, IMorphemeEventConsumer>()}};
        DescribeEntityClass<ZConsumerProbe>(s_ConsumerProbeType, s_ConsumerProbeName,
                                            {nullptr, 0, s_aConsumerConstructors, 1, s_aConsumerBases, 2, s_aConsumerInterfaces, 3,
                                             nullptr, 0});
        static const STypeConstructor s_aValueConstructors[] = {MakeEntityConstructor<ZValueIntProbe>()};
        static const STypeBase s_aValueBases[] = {{TypeOf<ZEntityImpl>(), 0},
                                                  {TypeOf<IValueIntGet>(), BaseOffset<ZValueIntProbe, IValueIntGet>()}};
        static const STypeBase s_aValueInterfaces[] = {{TypeOf<ZValueIntProbe>(), 0},
                                                       {TypeOf<IEntity>(), 0},
                                                       {TypeOf<IValueIntGet>(), BaseOffset<ZValueIntProbe, IValueIntGet>()}};
        DescribeEntityClass<ZValueIntProbe>(s_ValueProbeType, s_ValueProbeName,
                                            {nullptr, 0, s_aValueConstructors, 1, s_aValueBases, 2, s_aValueInterfaces, 3, nullptr, 0});
        return true;
    }();
    (void)s_bDone;
    RegisterTypesOnce({&s_ConsumerProbeType, &s_ValueProbeType});
}

struct SCounter {
    int32_t m_nCount = 0;
    void On() { ++m_nCount; }
    void OnRef(const ZEntityRef&) { ++m_nCount; }
};

class MorphemeEntityTest : public MorphemeEntityFixture {
protected:
    // The probe classes are described before the records below are built.
    bool m_bProbeTypes = (RegisterProbeTypes(), true);

    // A morpheme entity on the sample network, bound to the fixture's rig, initialised.
    std::unique_ptr<ZMorphemeEntity> MakeMorpheme(bool startEnabled = true) {
        std::unique_ptr<ZMorphemeEntity> entity = m_MorphemeClass.Make();
        const ZRuntimeResourceID id = m_Content.m_Network;
        const ZVariantRef value(id);
        EXPECT_TRUE(RefOf(*entity).SetPropertyByName(ZString("m_RuntimeNetworkResourceID"_zs), &value));
        entity->m_bStartEnabled = startEnabled;
        SBoneAnimatorContext context;
        context.m_pRig = &m_Rig;
        entity->SetAnimatorContext(context);
        entity->Init();
        return entity;
    }

    TMorphemeEntityClass<ZMorphemeEntity> m_MorphemeClass;
    TMorphemeEntityClass<ZVariationResourceEntity> m_VariationClass;
    TMorphemeEntityClass<ZVariationListEntity> m_ListClass;
    TMorphemeEntityClass<ZChildNetworkEntity> m_ChildClass;
    TMorphemeEntityClass<ZChildNetworkSelectorEntity> m_SelectorClass;
    TMorphemeEntityClass<ZEventConsumerCollection> m_CollectionClass;
    TMorphemeEntityClass<ZConsumerProbe> m_ConsumerClass;
    TMorphemeEntityClass<ZValueIntProbe> m_ValueClass;
};

} // namespace

// ---- reflected types ----------------------------------------------------------------------------

TEST_F(MorphemeEntityTest, TheControlParameterPinHasItsIdAndTheRecordsTheirProperties) {
    EXPECT_EQ(Crc32Of("SetControlParameter"), 0x917B4E54u);
    EXPECT_EQ(Crc32Of("SetEnabled"), ZMorphemeEntity::kEnablePin);
    EXPECT_EQ(Crc32Of("m_BoneAnimator"), kBoneAnimatorPropertyID);
    const ZEntityType* type = m_MorphemeClass.GetType();
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindInputPin(0x917B4E54u), nullptr);
    EXPECT_NE(type->FindInputPin(0xCAD07303u), nullptr);
    EXPECT_NE(type->FindInputPin(ZMorphemeEntity::kEnablePin), nullptr);
    for (const char* name : {"m_RuntimeNetworkResourceID", "m_pVariationResourceEntity", "m_bStartEnabled"}) {
        EXPECT_NE(type->FindProperty(Crc32Of(name)), nullptr) << name;
    }
    EXPECT_NE(type->FindInterface(TypeOf<IMorphemeEntity>()), nullptr);
    EXPECT_NE(type->FindInterface(TypeOf<IBoneAnimator>()), nullptr);
    EXPECT_NE(m_ListClass.GetType()->FindProperty(Crc32Of("m_nCurVariationIndex")), nullptr);
    EXPECT_NE(m_SelectorClass.GetType()->FindProperty(Crc32Of("m_aChildNetworks")), nullptr);
    EXPECT_NE(m_CollectionClass.GetType()->FindProperty(Crc32Of("m_ExtendedEventConsumers")), nullptr);
    EXPECT_NE(GetTypeInfo(TypeOf<TEntityRef<IBoneAnimator>>()), nullptr);
}

// ---- morpheme entity ------------------------------------------------------------------------------

TEST_F(MorphemeEntityTest, EnablingTwiceMakesOneInstanceAndDisablingDestroysIt) {
    const int32_t freeBefore = m_Mediator.GetFreeSlotCount();
    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(false);
    EXPECT_FALSE(entity->HasNetworkInstance());
    SCounter created, destroyed;
    entity->GetCreatedEvent().AddListener(ZDelegate<void()>(&created, &SCounter::On));
    entity->GetDestroyedEvent().AddListener(ZDelegate<void()>(&destroyed, &SCounter::On));
    entity->SetEnabled(true);
    entity->SetEnabled(true);
    EXPECT_TRUE(entity->HasNetworkInstance());
    EXPECT_EQ(created.m_nCount, 1);
    EXPECT_EQ(m_Mediator.GetFreeSlotCount(), freeBefore - 1);
    EXPECT_NE(entity->GetNetworkInstance(), nullptr);
    EXPECT_EQ(entity->GetNetworkInstance(), entity->GetCachedNetworkInstance());
    // The enable input pin does the same.
    const bool off = false;
    const ZVariantRef argument(off);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(ZMorphemeEntity::kEnablePin, &argument));
    EXPECT_FALSE(entity->HasNetworkInstance());
    EXPECT_EQ(destroyed.m_nCount, 1);
    EXPECT_EQ(entity->GetCachedNetworkInstance(), nullptr);
    EXPECT_EQ(m_Mediator.GetFreeSlotCount(), freeBefore);
    entity->SetEnabled(false);
    EXPECT_EQ(destroyed.m_nCount, 1);
}

TEST_F(MorphemeEntityTest, StartEnabledCreatesTheInstanceAndChangingTheNetworkRecreatesIt) {
    const int32_t freeBefore = m_Mediator.GetFreeSlotCount();
    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(true);
    ASSERT_TRUE(entity->HasNetworkInstance());
    SCounter destroyed;
    entity->GetDestroyedEvent().AddListener(ZDelegate<void()>(&destroyed, &SCounter::On));
    const ZRuntimeResourceID child = m_Content.m_ChildNetwork;
    const ZVariantRef value(child);
    EXPECT_TRUE(RefOf(*entity).SetPropertyByName(ZString("m_RuntimeNetworkResourceID"_zs), &value));
    EXPECT_EQ(destroyed.m_nCount, 1);
    ASSERT_TRUE(entity->HasNetworkInstance());
    EXPECT_EQ(entity->GetCachedNetworkInstance()->m_pNetworkDef, static_cast<SNetworkResource*>(m_ChildNetworkPtr.GetRawPointer())->m_pNetworkDef);
    entity.reset();
    EXPECT_EQ(m_Mediator.GetFreeSlotCount(), freeBefore);
}

TEST_F(MorphemeEntityTest, TheControlParameterPinSetsOnlyControlParameters) {
    std::unique_ptr<ZMorphemeEntity> idle = MakeMorpheme(false);
    SMorphemeControlParameter parameter{ZString("Speed"_zs), ZVariant(0.75f)};
    const ZVariantRef argument(parameter);
    // No instance: nothing happens.
    EXPECT_TRUE(RefOf(*idle).SignalInputPin(0x917B4E54u, &argument));

    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(true);
    ZMorphemeNetworkInstance* instance = entity->GetCachedNetworkInstance();
    ASSERT_NE(instance, nullptr);
    const float before = instance->GetControlParameterFloat(Nodes().m_nSpeed);
    SMorphemeControlParameter wrong{ZString("NoSuchParameter"_zs), ZVariant(0.75f)};
    const ZVariantRef wrongArgument(wrong);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0x917B4E54u, &wrongArgument));
    EXPECT_EQ(instance->GetControlParameterFloat(Nodes().m_nSpeed), before);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0x917B4E54u, &argument));
    EXPECT_FLOAT_EQ(instance->GetControlParameterFloat(Nodes().m_nSpeed), 0.75f);
    // float64 is converted; a vector keeps its components (SVector3: z again as w).
    SMorphemeControlParameter wide{ZString("Speed"_zs), ZVariant(0.25)};
    const ZVariantRef wideArgument(wide);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0x917B4E54u, &wideArgument));
    EXPECT_FLOAT_EQ(instance->GetControlParameterFloat(Nodes().m_nSpeed), 0.25f);
    SMorphemeControlParameter lean{ZString("Lean"_zs), ZVariant(SVector3{1.0f, 2.0f, 3.0f})};
    const ZVariantRef leanArgument(lean);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0x917B4E54u, &leanArgument));
    float remaining = 0.0f;
    float4 v;
    instance->GetControlParameter(v, Nodes().m_nLean, remaining);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_FLOAT_EQ(v.w, 3.0f);
    // Another type is ignored.
    SMorphemeControlParameter text{ZString("Speed"_zs), ZVariant(ZString("fast"_zs))};
    const ZVariantRef textArgument(text);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0x917B4E54u, &textArgument));
    EXPECT_FLOAT_EQ(instance->GetControlParameterFloat(Nodes().m_nSpeed), 0.25f);
}

TEST_F(MorphemeEntityTest, TheRequestPinSwitchesTheStateMachine) {
    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(true);
    ZMorphemeNetworkInstance* instance = entity->GetCachedNetworkInstance();
    ASSERT_NE(instance, nullptr);
    instance->Update(0.1f, true, false);
    EXPECT_NE(instance->GetActiveNode(Nodes().m_nIdle), nullptr);
    const ZString request("Move"_zs);
    const ZVariantRef argument(request);
    EXPECT_TRUE(RefOf(*entity).SignalInputPin(0xCAD07303u, &argument));
    for (int i = 0; i < 10; ++i) instance->Update(0.1f, true, false);
    EXPECT_NE(instance->GetActiveNode(Nodes().m_nMove), nullptr);
    EXPECT_EQ(instance->GetActiveNode(Nodes().m_nIdle), nullptr);
}

TEST_F(MorphemeEntityTest, ComputeBonePoseGivesTheNetworkPoseOrTheBindPoseOfAnotherRig) {
    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(true);
    ZMorphemeNetworkInstance* instance = entity->GetCachedNetworkInstance();
    ASSERT_NE(instance, nullptr);
    instance->Update(0.1f, true, false);
    EXPECT_TRUE(instance->BroadcastRequest(Nodes().m_nRequestMove, true));
    for (int i = 0; i < 8; ++i) instance->Update(0.1f, true, false);

    ZAnimationBonePose pose;
    entity->ComputeBonePose(&m_Rig, &pose, SMatrix::Identity());
    ASSERT_EQ(pose.m_nBoneCount, m_Rig.GetBoneCount());
    const SQV* network = Pose(instance);
    const int32_t thigh = Bone("l_thigh");
    ASSERT_GE(thigh, 0);
    EXPECT_FLOAT_EQ(pose.GetEntries()[thigh].Rotation.x, network[thigh].Rotation.x);
    EXPECT_FLOAT_EQ(pose.GetEntries()[thigh].Rotation.w, network[thigh].Rotation.w);

    // Another rig: its own bind pose.
    const ZAnimSkeleton small = ZAnimSkeleton::MakeHumanoid(20);
    std::vector<SBoneRecord> records = small.MakeRecords();
    const std::vector<SQV> bind = small.MakeBindPose();
    const std::vector<SMatrix43> inverse = small.MakeInverseBindMatrices();
    ZAnimationRig other;
    other.Init(records.data(), bind.data(), inverse.data(), uint32_t(bind.size()));
    ZAnimationBonePose otherPose;
    entity->ComputeBonePose(&other, &otherPose, SMatrix::Identity());
    ASSERT_EQ(otherPose.m_nBoneCount, other.GetBoneCount());
    for (uint32_t i = 0; i < other.GetBoneCount(); ++i) {
        EXPECT_EQ(std::memcmp(&otherPose.GetEntries()[i], &other.m_BindPose.GetEntries()[i], sizeof(SQV)), 0) << i;
    }
}

TEST_F(MorphemeEntityTest, ARootPositionOverrideFromAListenerPlacesTheTrajectory) {
    std::unique_ptr<ZMorphemeEntity> entity = MakeMorpheme(true);
    ZMorphemeNetworkInstance* instance = entity->GetCachedNetworkInstance();
    ASSERT_NE(instance, nullptr);
    instance->Update(0.1f, true, false);
    EXPECT_TRUE(instance->BroadcastRequest(Nodes().m_nRequestMove, true));
    for (int i = 0; i < 8; ++i) instance->Update(0.1f, true, false);
    EXPECT_GT(entity->GetTrajectoryDeltaLength(), 0.0f);

    struct SListener {
        float4 m_Override;
        int32_t m_nCalls = 0;
        void On(SMorphemePoseContext& context) {
            ++m_nCalls;
            context.m_RootPositionOverride = m_Override;
        }
    } listener{float4(5.0f, 6.0f, 7.0f, 0.0f)};
    const MorphemePoseListener delegate(&listener, &SListener::On);
    entity->AddPoseListener(delegate);
    entity->AddPoseListener(delegate); // once only
    ZAnimationBonePose pose;
    entity->ComputeBonePose(&m_Rig, &pose, SMatrix::Identity());
    EXPECT_EQ(listener.m_nCalls, 1);
    SMatrix out;
    entity->ApplyTrajectory(SMatrix::Identity(), out);
    EXPECT_FLOAT_EQ(out.Trans.x, 5.0f);
    EXPECT_FLOAT_EQ(out.Trans.y, 6.0f);
    EXPECT_FLOAT_EQ(out.Trans.z, 7.0f);

    // Without the listener: the trajectory delta moves the position.
    entity->RemovePoseListener(delegate);
    entity->ComputeBonePose(&m_Rig, &pose, SMatrix::Identity());
    EXPECT_EQ(listener.m_nCalls, 1);
    entity->ApplyTrajectory(SMatrix::Identity(), out);
    const float moved = std::sqrt(out.Trans.x * out.Trans.x + out.Trans.y * out.Trans.y + out.Trans.z * out.Trans.z);
    EXPECT_NEAR(moved, entity->GetTrajectoryDeltaLength(), 1e-5f);
}

// ---- variation entities -----------------------------------------------------------------------------

TEST_F(MorphemeEntityTest, AVariationResourceEntityRaisesItsChangedEvent) {
    std::unique_ptr<ZVariationResourceEntity> variation = m_VariationClass.Make();
    SCounter changed;
    variation->GetChangedEvent().AddListener(ZDelegate<void(const ZEntityRef&)>(&changed, &SCounter::OnRef));
    variation->Init();
    EXPECT_EQ(changed.m_nCount, 1);
    EXPECT_FALSE(variation->IsResourceReady());
    EXPECT_EQ(variation->GetVariation(), nullptr);
    const ZRuntimeResourceID id = m_Content.m_Variation;
    const ZVariantRef value(id);
    EXPECT_TRUE(RefOf(*variation).SetPropertyByName(ZString("m_VariationResourceID"_zs), &value));
    EXPECT_EQ(changed.m_nCount, 2);
    EXPECT_TRUE(variation->IsResourceReady());
    EXPECT_EQ(variation->GetVariation(), static_cast<IVariationInstance*>(static_cast<ZAnimSetVariation*>(m_VariationPtr.GetRawPointer())));
}

TEST_F(MorphemeEntityTest, TheVariationListClampsItsIndex) {
    std::vector<std::unique_ptr<ZVariationResourceEntity>> entries;
    ZVariationListEntity* list = nullptr;
    std::unique_ptr<ZVariationListEntity> owned = m_ListClass.Make();
    list = owned.get();
    for (int i = 0; i < 3; ++i) {
        entries.push_back(m_VariationClass.Make());
        entries.back()->Init();
        list->m_VariationList.PushBack(TEntityRef<IVariationResourceEntity>(RefOf(*entries.back())));
    }
    ASSERT_TRUE(list->m_VariationList[0]);
    list->m_nCurVariationIndex = 5;
    list->Init();
    EXPECT_EQ(list->m_nCurVariationIndex, 2);
    SCounter changed;
    list->GetChangedEvent().AddListener(ZDelegate<void(const ZEntityRef&)>(&changed, &SCounter::OnRef));
    const int32_t negative = -1;
    const ZVariantRef value(negative);
    EXPECT_TRUE(RefOf(*list).SetPropertyByName(ZString("m_nCurVariationIndex"_zs), &value));
    EXPECT_EQ(list->m_nCurVariationIndex, 2);
    EXPECT_EQ(changed.m_nCount, 1);
    // An entry's change is passed on.
    entries[1]->OnVariationResourceChanged();
    EXPECT_EQ(changed.m_nCount, 2);
    EXPECT_FALSE(list->IsResourceReady());
    EXPECT_EQ(list->GetVariation(), nullptr);

    // An empty list leaves the index as it is, is ready and has no variation.
    std::unique_ptr<ZVariationListEntity> empty = m_ListClass.Make();
    empty->m_nCurVariationIndex = 4;
    empty->Init();
    EXPECT_EQ(empty->m_nCurVariationIndex, 4);
    EXPECT_TRUE(empty->IsResourceReady());
    EXPECT_EQ(empty->GetVariation(), nullptr);
    owned.reset();
}

TEST_F(MorphemeEntityTest, AMorphemeEntityWaitsForItsVariationAndTakesItsChanges) {
    std::unique_ptr<ZVariationResourceEntity> variation = m_VariationClass.Make();
    variation->Init();
    std::unique_ptr<ZMorphemeEntity> entity = m_MorphemeClass.Make();
    const ZRuntimeResourceID id = m_Content.m_Network;
    const ZVariantRef network(id);
    ASSERT_TRUE(RefOf(*entity).SetPropertyByName(ZString("m_RuntimeNetworkResourceID"_zs), &network));
    ZEntityRef reference = RefOf(*variation);
    entity->SetVariationResourceEntity(reference);
    EXPECT_FALSE(reference);
    entity->Init();
    // The variation has no resource yet: no instance.
    EXPECT_FALSE(entity->HasNetworkInstance());
    const ZRuntimeResourceID variationId = m_Content.m_Variation;
    const ZVariantRef value(variationId);
    ASSERT_TRUE(RefOf(*variation).SetPropertyByName(ZString("m_VariationResourceID"_zs), &value));
    ASSERT_TRUE(entity->HasNetworkInstance());
    EXPECT_EQ(entity->GetCachedNetworkInstance()->GetProvider(), static_cast<void*>(variation->GetVariation()));
    entity.reset();
    // The entity no longer listens.
    EXPECT_EQ(variation->GetChangedEvent().GetListenerCount(), 0u);
}

// ---- child network entities ---------------------------------------------------------------------

TEST_F(MorphemeEntityTest, AChildNetworkEntityLoadsOnRequest) {
    std::unique_ptr<ZChildNetworkEntity> child = m_ChildClass.Make();
    EXPECT_FALSE(child->IsNetworkResourceLoaded());
    EXPECT_FALSE(child->LoadNetworkResource()); // invalid id, nothing held
    EXPECT_EQ(child->CreateNetworkInstance(nullptr), nullptr);
    child->m_RuntimeNetworkResourceID = m_Content.m_ChildNetwork;
    EXPECT_FALSE(child->LoadNetworkResource());
    EXPECT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_TRUE(child->IsNetworkResourceLoaded());
    EXPECT_TRUE(child->LoadNetworkResource());
    EXPECT_EQ(child->GetNetworkResourceID(), m_Content.m_ChildNetwork);
    ZMorphemeNetworkInstance* instance = child->CreateNetworkInstance(nullptr);
    ASSERT_NE(instance, nullptr);
    instance->~ZMorphemeNetworkInstance();
    MemFreeAny(instance);
    child->UnloadNetworkResource();
    EXPECT_FALSE(child->IsNetworkResourceLoaded());

    // A preloaded resource with the invalid id: loading answers true at once; unloading keeps it.
    std::unique_ptr<ZChildNetworkEntity> preloaded = m_ChildClass.Make();
    const ZRuntimeResourceID id = m_Content.m_ChildNetwork;
    const ZVariantRef value(id);
    ASSERT_TRUE(RefOf(*preloaded).SetPropertyByName(ZString("m_RuntimeNetworkResourcePreloaded"_zs), &value));
    EXPECT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_TRUE(preloaded->LoadNetworkResource());
    preloaded->UnloadNetworkResource();
    EXPECT_TRUE(preloaded->IsNetworkResourceLoaded());
}

TEST_F(MorphemeEntityTest, TheSelectorClampsTheValueToItsChildren) {
    std::vector<std::unique_ptr<ZChildNetworkEntity>> children;
    std::unique_ptr<ZChildNetworkSelectorEntity> selector = m_SelectorClass.Make();
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    for (int i = 0; i < 3; ++i) {
        children.push_back(m_ChildClass.Make());
        children.back()->m_RuntimeNetworkResourceID = ZRuntimeResourceID::FromUInt64(0x00A1000000000100ull + uint64_t(i));
        selector->m_aChildNetworks.PushBack(TEntityRef<ZChildNetworkEntity>(RefOf(*children.back())));
    }
    EXPECT_EQ(selector->GetSelectedIndex(), -1); // no value entity
    std::unique_ptr<ZValueIntProbe> value = m_ValueClass.Make();
    const ZEntityRef valueRef = RefOf(*value);
    const ZVariantRef argument(valueRef);
    ASSERT_TRUE(RefOf(*selector).SetPropertyByName(ZString("m_rSelectedIndex"_zs), &argument));
    ASSERT_TRUE(selector->m_rSelectedIndex);
    value->m_nValue = 7;
    EXPECT_EQ(selector->GetSelectedIndex(), 2);
    EXPECT_EQ(selector->GetNetworkResourceID(), children[2]->m_RuntimeNetworkResourceID);
    value->m_nValue = -4;
    EXPECT_EQ(selector->GetSelectedIndex(), 0);
    value->m_nValue = 1;
    EXPECT_EQ(selector->GetNetworkResourceID(), children[1]->m_RuntimeNetworkResourceID);
    EXPECT_FALSE(selector->IsNetworkResourceLoaded());
}

// ---- event consumer collection ------------------------------------------------------------------

TEST_F(MorphemeEntityTest, TheCollectionHandsEachConsumerTheEventsOfItsName) {
    std::unique_ptr<ZEventConsumerCollection> collection = m_CollectionClass.Make();
    std::unique_ptr<ZConsumerProbe> steps = m_ConsumerClass.Make(), moreSteps = m_ConsumerClass.Make(),
                                    sounds = m_ConsumerClass.Make();
    steps->m_sName = moreSteps->m_sName = "footstep";
    sounds->m_sName = "sound";
    collection->m_BaseEventConsumers.PushBack(TEntityRef<IMorphemeEventConsumer>(RefOf(*steps)));
    collection->m_BaseEventConsumers.PushBack(TEntityRef<IMorphemeEventConsumer>());
    collection->m_ExtendedEventConsumers.PushBack(TEntityRef<IMorphemeEventConsumer>(RefOf(*moreSteps)));
    collection->m_ExtendedEventConsumers.PushBack(TEntityRef<IMorphemeEventConsumer>(RefOf(*sounds)));
    TArray<TEntityRef<IMorphemeEventConsumer>> all;
    collection->GetConsumers(all);
    EXPECT_EQ(all.Size(), 4u);

    platform::AnimEvent events[3] = {{"footstep", 0, 0.25f, 1.0f, 0, 3},
                                     {"jump", 0, 0.5f, 1.0f, 1, 3},
                                     {"footstep", 0, 0.75f, 1.0f, 0, 3}};
    const platform::AnimEventBuffer buffer{3, events};
    std::unique_ptr<ZConsumerProbe> ownerEntity = m_ConsumerClass.Make();
    ZEntityRef owner = RefOf(*ownerEntity);
    collection->DispatchEvents(buffer, owner);
    EXPECT_FALSE(owner);
    EXPECT_EQ(steps->m_aCalls, std::vector<int32_t>{2});
    EXPECT_EQ(moreSteps->m_aCalls, std::vector<int32_t>{2});
    EXPECT_EQ(steps->m_aFractions, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(sounds->m_aCalls, std::vector<int32_t>{0}); // called with an empty range
    EXPECT_EQ(steps->m_Owner, RefOf(*ownerEntity));

    // No events: no calls.
    const platform::AnimEventBuffer none{0, nullptr};
    ZEntityRef again = RefOf(*ownerEntity);
    collection->DispatchEvents(none, again);
    EXPECT_EQ(steps->m_aCalls.size(), 1u);
}
