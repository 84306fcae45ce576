// Pins and properties: ids, signalling, connecting, setting values through converters and setters,
// subsets and forwarding pins.
#include <gtest/gtest.h>

#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/entity/EntityTypeRegistration.h"

using namespace entity_test;

namespace {

struct IPinTarget {};

// An entity whose members are reached through a hand-made record (the native blueprint builds
// such records from reflection data; these tests build them directly).
class ZPinProbe : public ZEntityImpl {
public:
    explicit ZPinProbe(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}

    void OnTrigger() { m_aCalls.push_back(1); }
    void OnOther() { m_aCalls.push_back(2); }
    void OnValue(int32_t value) { m_aValues.push_back(value); }
    void OnFlag(bool value) { m_aFlags.push_back(value); }
    void OnText(const ZString& text) { m_aTexts.push_back(text); }
    void OnWatchedChanged() { m_aSeenInHandler.push_back(m_nWatched); }
    // Connects and disconnects pins of its own entity while the entity signals.
    void OnRewire() {
        m_aCalls.push_back(3);
        if (m_pRewire != nullptr) m_pRewire(this);
    }

    int32_t m_nCount = 0;
    int32_t m_nWatched = 0;
    float m_fScale = 1.0f;
    ZVariant m_Any;
    TEntityRef<IPinTarget> m_rTarget;
    uint32_t m_nHidden = 0; // written only through its accessor

    std::vector<int> m_aCalls;
    std::vector<int32_t> m_aValues;
    std::vector<bool> m_aFlags;
    std::vector<ZString> m_aTexts;
    std::vector<int32_t> m_aSeenInHandler;
    void (*m_pRewire)(ZPinProbe*) = nullptr;
};

void SetHidden(void* object, const void* value, int64_t, bool) {
    static_cast<ZPinProbe*>(object)->m_nHidden = *static_cast<const uint32_t*>(value) + 1000;
}

constexpr int64_t kRef = 8; // the reference lies 8 bytes into the object

// The record of ZPinProbe: properties, input pins and an interface table.
class PinProbeRecord : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        RegisterEntityBaseTypes();
        RegisterEntityRefType<IPinTarget>();
        m_Count = EntityProperty<ZPinProbe, &ZPinProbe::m_nCount>(PROPERTY_ENTITY);
        m_Watched = NotifyingEntityProperty<ZPinProbe, &ZPinProbe::m_nWatched, &ZPinProbe::OnWatchedChanged>(PROPERTY_ENTITY);
        m_Scale = EntityProperty<ZPinProbe, &ZPinProbe::m_fScale>(PROPERTY_ENTITY);
        m_Any = EntityProperty<ZPinProbe, &ZPinProbe::m_Any>(PROPERTY_ENTITY);
        m_Target = EntityProperty<ZPinProbe, &ZPinProbe::m_rTarget>(PROPERTY_ENTITY);
        m_Hidden = AccessorEntityProperty(TypeOf<uint32_t>(), PROPERTY_ENTITY, &SetHidden, nullptr);

        m_pRecord = ZEntityType::New();
        AddProperty("m_nCount", m_Count);
        AddProperty("m_nWatched", m_Watched);
        AddProperty("m_fScale", m_Scale);
        AddProperty("m_Any", m_Any);
        AddProperty("m_rTarget", m_Target);
        AddProperty("m_nHidden", m_Hidden, -kRef);
        // A second entry under m_nCount's id (placed before the first) that writes m_nWatched
        // through its setter: one id, two members.
        SEntityPropertyEntry alias{&m_Watched, MemberOffset(&ZPinProbe::m_nWatched) - kRef, Crc32Of("m_nCount"), 0, 0, 0};
        m_pRecord->AddProperty(alias, false);

        m_Trigger = MakePinHandler(&ZPinProbe::OnTrigger);
        m_Other = MakePinHandler(&ZPinProbe::OnOther);
        m_Value = MakePinHandler(&ZPinProbe::OnValue);
        m_Flag = MakePinHandler(&ZPinProbe::OnFlag);
        m_Text = MakePinHandler(&ZPinProbe::OnText);
        m_Rewire = MakePinHandler(&ZPinProbe::OnRewire);
        m_CountPin = MakePropertyPinHandler(Crc32Of("m_nCount"));
        m_Forward = MakeForwardingPinHandler(Crc32Of("Out"));
        m_pRecord->EnsureOwnTables(ZEntityType::SHARED_INPUT_PINS);
        AddPin("Trigger", &m_Trigger);
        AddPin("Twice", &m_Trigger);
        AddPin("Twice", &m_Other);
        AddPin("Value", &m_Value);
        AddPin("Flag", &m_Flag);
        AddPin("Text", &m_Text);
        AddPin("Rewire", &m_Rewire);
        AddPin("m_nCount", &m_CountPin);
        AddPin("In", &m_Forward);
    }
    void TearDown() override {
        ZEntityType::Delete(m_pRecord);
        SlotTableTest::TearDown();
    }

    void AddProperty(const char* name, const SEntityPropertyRecord& record, int64_t offset = INT64_MIN) {
        SEntityPropertyEntry entry{&record, offset == INT64_MIN ? record.m_nContext - kRef : offset, Crc32Of(name), 0, 0, 0};
        entry.m_nFlags = ComputePropertyEntryFlags(entry);
        m_pRecord->AddProperty(entry, true);
    }
    void AddPin(const char* name, const SEntityPinHandler* handler) {
        SEntityPinEntry entry;
        entry.m_nOffset = -kRef;
        entry.m_pHandler = handler;
        entry.m_nPinID = Crc32Of(name);
        m_pRecord->m_pInputPins->PushBack(std::move(entry));
    }

    SEntityPropertyRecord m_Count, m_Watched, m_Scale, m_Any, m_Target, m_Hidden;
    SEntityPinHandler m_Trigger, m_Other, m_Value, m_Flag, m_Text, m_Rewire, m_CountPin, m_Forward;
    ZEntityType* m_pRecord = nullptr;
};

} // namespace

TEST(EntityIds, PropertyAndPinIdsAreTheCrc32OfTheNames) {
    EXPECT_EQ(Crc32Of("m_bVisible"), 0xD0D7C06Cu);
    EXPECT_EQ(Crc32Of("SetVisible"), 0xA7260007u);
    EXPECT_EQ(Crc32Of("m_mTransform"), 0x113D1A0Bu);
}

// ---- properties -------------------------------------------------------------------------------------

TEST_F(PinProbeRecord, AFloatForAnIntMemberGoesThroughTheConverterAndAnUnconvertibleValueChangesNothing) {
    ZPinProbe probe(m_pRecord);
    const ZEntityRef ref = probe.GetEntityRef();
    const float value = 7.75f;
    const ZVariantRef argument(value);
    EXPECT_TRUE(ref.SetProperty(Crc32Of("m_nCount"), &argument, false));
    EXPECT_EQ(probe.m_nCount, 7);
    EXPECT_EQ(probe.m_nWatched, 7); // the second entry of the same id
    EXPECT_TRUE(probe.m_aSeenInHandler.empty());

    const ZString text = "twelve"_zs;
    const ZVariantRef wrong(text);
    EXPECT_FALSE(ref.SetProperty(Crc32Of("m_nCount"), &wrong, true));
    EXPECT_EQ(probe.m_nCount, 7);
    EXPECT_FALSE(ref.SetProperty(Crc32Of("m_nUnknown"), &argument, true));
    EXPECT_FALSE(ref.SetProperty(Crc32Of("m_Any"), &argument, true)); // ZVariant properties can't be set
    EXPECT_TRUE(probe.m_Any.IsEmpty());
}

TEST_F(PinProbeRecord, ASetterRunsWithNotificationAfterTheMemberIsWritten) {
    ZPinProbe probe(m_pRecord);
    const ZEntityRef ref = probe.GetEntityRef();
    const int32_t five = 5;
    const ZVariantRef argument(five);
    EXPECT_TRUE(ref.SetProperty(Crc32Of("m_nWatched"), &argument, false));
    EXPECT_EQ(probe.m_nWatched, 5);
    EXPECT_TRUE(probe.m_aSeenInHandler.empty()); // plain assignment without notification

    const double nine = 9.0;
    const ZVariantRef converted(nine);
    EXPECT_TRUE(ZEntityRef(ref).SetPropertyByName("m_nWatched"_zs, &converted));
    ASSERT_EQ(probe.m_aSeenInHandler.size(), 1u);
    EXPECT_EQ(probe.m_aSeenInHandler[0], 9); // the handler saw the new value

    // An accessor-only property goes through its setter even without notification.
    const uint32_t three = 3;
    const ZVariantRef hidden(three);
    EXPECT_TRUE(ref.SetProperty(Crc32Of("m_nHidden"), &hidden, false));
    EXPECT_EQ(probe.m_nHidden, 1003u);
}

TEST_F(PinProbeRecord, ATypedReferencePropertyTakesAnEntityRefAndKeepsItWithoutTheInterface) {
    ZEntityType* withTarget = MakeRecordWithInterfaces({{TypeOf<IPinTarget>(), 16}});
    {
        ZPinProbe probe(m_pRecord);
        ZPlainEntity target(withTarget);
        ZPlainEntity other(m_pRecord);

        ZEntityRef value = other.GetEntityRef();
        ZVariantRef argument(value);
        EXPECT_TRUE(probe.GetEntityRef().SetProperty(Crc32Of("m_rTarget"), &argument, true));
        EXPECT_EQ(probe.m_rTarget.m_ref, other.GetEntityRef());
        EXPECT_EQ(probe.m_rTarget.m_pInterfaceRef, nullptr);

        value = target.GetEntityRef();
        argument = ZVariantRef(value);
        EXPECT_TRUE(probe.GetEntityRef().SetProperty(Crc32Of("m_rTarget"), &argument, true));
        EXPECT_EQ(probe.m_rTarget.m_ref, target.GetEntityRef());
        EXPECT_EQ(static_cast<void*>(probe.m_rTarget.m_pInterfaceRef), target.GetEntityRef().At(16));
    }
    ZEntityType::Delete(withTarget);
}

TEST_F(PinProbeRecord, EntryFlagsFollowTheValueType) {
    static constinit TTemplateTypeNameBuffer<1> s_RefArrayName("TArray", TypeOf<ZEntityRef>());
    static constinit ZArrayTypeInfo s_RefArray = MakeArrayTypeInfo<ZEntityRef>(s_RefArrayName);
    GetTypeRegistry()->RegisterTypeOnce(&s_RefArray);
    struct SResourceLike {
        int32_t m_nIndex;
    };
    static constinit STypeNameBuffer s_ResourceName("SEntityTestResourceLike");
    static ZTypeInfo s_Resource = MakeTypeInfo<SResourceLike>(s_ResourceName, &TTypeOperations<SResourceLike>::s_Table,
                                                              TYPEINFO_CLASS | TYPEINFO_RESOURCE_REFERENCE);
    GetTypeRegistry()->RegisterTypeOnce(&s_Resource);

    const struct {
        TypeID m_pType;
        uint32_t m_nPropertyFlags;
        uint32_t m_nExpected;
    } cases[] = {
        {TypeOf<int32_t>(), PROPERTY_ENTITY, ENTRY_ENTITY_PROPERTY},
        {TypeOf<ZEntityRef>(), PROPERTY_ENTITY_ALT, ENTRY_ENTITY_PROPERTY | ENTRY_ENTITY_REFERENCE},
        {TypeOf<TEntityRef<IPinTarget>>(), PROPERTY_ENTITY, ENTRY_ENTITY_PROPERTY | ENTRY_ENTITY_REFERENCE},
        {TypeOf<TArray<ZEntityRef>>(), PROPERTY_ENTITY, ENTRY_ENTITY_PROPERTY | ENTRY_ENTITY_REFERENCE},
        {TypeOf<ZEntityRef>(), 0, 0},
        {TypeOf<SResourceLike>(), PROPERTY_RESOURCE, ENTRY_RESOURCE_REFERENCE},
        {TypeOf<SResourceLike>(), PROPERTY_ENTITY, ENTRY_ENTITY_PROPERTY},
    };
    for (const auto& c : cases) {
        const SEntityPropertyRecord record{c.m_pType, 0, c.m_nPropertyFlags, 0, nullptr, nullptr};
        const SEntityPropertyEntry entry{&record, 0, 1, 0, 0, 0};
        EXPECT_EQ(ComputePropertyEntryFlags(entry), c.m_nExpected) << GetTypeInfo(c.m_pType)->GetFullName();
    }
}

TEST_F(PinProbeRecord, AddPropertyInsertsBeforeTheFirstOfItsIdUnlessAppending) {
    const SEntityPropertyEntry late{&m_Count, 100, Crc32Of("m_fScale"), ENTRY_ENTITY_REFERENCE, 0, 0};
    m_pRecord->AddProperty(late, false);
    EXPECT_EQ(m_pRecord->FindProperty(Crc32Of("m_fScale"))->m_nOffset, 100);
    ASSERT_NE(m_pRecord->m_pEntityRefProperties, nullptr);
    EXPECT_EQ(m_pRecord->m_pEntityRefProperties->Back().m_nOffset, 100);

    TArray<SEntityPropertyEntry> replicated;
    SEntityPropertyRecord replicatedRecord = m_Count;
    replicatedRecord.m_nFlags |= PROPERTY_REPLICATED;
    TArray<SEntityPropertyEntry> source;
    source.PushBack({&m_Count, 0, 1, 0, 0, 0});
    source.PushBack({&replicatedRecord, 8, 2, 0, 0, 0});
    ZEntityRef::CopyReplicatedProperties(source, replicated);
    ASSERT_EQ(replicated.Size(), 1u);
    EXPECT_EQ(replicated[0].m_nPropertyID, 2u);
}

// ---- input pins -------------------------------------------------------------------------------------

TEST_F(PinProbeRecord, AnInputPinWithTwoHandlersCallsBothInOrder) {
    ZPinProbe probe(m_pRecord);
    EXPECT_TRUE(probe.SignalInputPin(Crc32Of("Twice")));
    EXPECT_EQ(probe.m_aCalls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(probe.SignalInputPin(Crc32Of("Nothing")));
}

TEST_F(PinProbeRecord, TypedPinsIgnoreAMissingOrMistypedArgument) {
    ZPinProbe probe(m_pRecord);
    const ZEntityRef ref = probe.GetEntityRef();
    const bool yes = true;
    const int32_t number = 4;
    const ZString text = "hello"_zs;
    const ZVariantRef asBool(yes), asInt(number), asText(text), empty(TypeOf<void>(), nullptr);
    for (const ZVariantRef* argument : {&asBool, &asInt, &asText, &empty}) {
        EXPECT_TRUE(ref.SignalInputPin(Crc32Of("Flag"), argument));
        EXPECT_TRUE(ref.SignalInputPin(Crc32Of("Value"), argument));
        EXPECT_TRUE(ref.SignalInputPin(Crc32Of("Text"), argument));
    }
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("Flag"), nullptr));
    EXPECT_EQ(probe.m_aFlags, std::vector<bool>{true});
    EXPECT_EQ(probe.m_aValues, std::vector<int32_t>{4});
    ASSERT_EQ(probe.m_aTexts.size(), 1u);
    EXPECT_STREQ(probe.m_aTexts[0].CStr(), "hello");
}

TEST_F(PinProbeRecord, APropertyPinSetsThePropertyWithNotificationOnceInitialised) {
    ZPinProbe probe(m_pRecord);
    const ZEntityRef ref = probe.GetEntityRef();
    const int32_t two = 2;
    const ZVariantRef argument(two);
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("m_nCount"), &argument));
    EXPECT_EQ(probe.m_nCount, 2);
    EXPECT_TRUE(probe.m_aSeenInHandler.empty());
    probe.SetEntityStateBits(ZEntityImpl::STATE_INITIALIZED);
    const int32_t six = 6;
    const ZVariantRef later(six);
    EXPECT_TRUE(ref.SignalInputPin(Crc32Of("m_nCount"), &later));
    EXPECT_EQ(probe.m_aSeenInHandler, std::vector<int32_t>{6}); // the second entry's setter ran
}

// ---- output pins ------------------------------------------------------------------------------------

TEST_F(PinProbeRecord, ConnectionsCallTheirTargetsNewestFirstWithConstantsAndThroughTheSwitch) {
    ZPinProbe source(m_pRecord);
    ZPinProbe target(m_pRecord);
    const int64_t distance = source.GetEntityRef().DistanceTo(target.GetEntityRef());
    ZEntityType* own = source.GetOwnEntityType(0);
    const int32_t constant = 41;
    ASSERT_TRUE(ZEntityRef::ConnectPins(distance, own, Crc32Of("Out"), m_pRecord, Crc32Of("Value"), ZVariant()));
    ASSERT_TRUE(ZEntityRef::ConnectPins(distance, own, Crc32Of("Out"), m_pRecord, Crc32Of("Value"), ZVariant(constant)));
    EXPECT_TRUE(source.HasOutputPinConnections(Crc32Of("Out")));

    const int32_t argument = 9;
    const ZVariantRef value(argument);
    source.SignalOutputPin(Crc32Of("Out"), &value);
    EXPECT_EQ(target.m_aValues, (std::vector<int32_t>{41, 9})); // newest first; the constant wins

    SetPinSignallingEnabled(false);
    source.SignalOutputPin(Crc32Of("Out"), &value);
    source.SignalOutputPinByName("Out"_zs, &value);
    EXPECT_TRUE(target.SignalInputPin(Crc32Of("Trigger"))); // input pins ignore the switch
    SetPinSignallingEnabled(true);
    EXPECT_EQ(target.m_aValues.size(), 2u);
    EXPECT_EQ(target.m_aCalls, std::vector<int>{1});

    // Disconnecting removes one matching connection per handler.
    EXPECT_TRUE(ZEntityRef::DisconnectPins(distance, own, Crc32Of("Out"), m_pRecord, Crc32Of("Value")));
    source.SignalOutputPin(Crc32Of("Out"), &value);
    EXPECT_EQ(target.m_aValues.size(), 3u);
    EXPECT_FALSE(ZEntityRef::DisconnectPins(distance, own, Crc32Of("Out"), m_pRecord, Crc32Of("Trigger")));
}

TEST_F(PinProbeRecord, ConnectingToAMissingInputChangesNothingAndSharedTablesRefuseDisconnection) {
    ZPinProbe source(m_pRecord);
    ZEntityType* own = source.GetOwnEntityType(0);
    EXPECT_FALSE(ZEntityRef::ConnectPins(0, own, Crc32Of("Out"), m_pRecord, Crc32Of("Missing"), ZVariant()));
    EXPECT_TRUE(own->IsShared(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS));

    // The blueprint's own record holds a connection; a clone borrows that table.
    ASSERT_TRUE(ZEntityRef::ConnectPins(0, m_pRecord, Crc32Of("Out"), m_pRecord, Crc32Of("Trigger"), ZVariant()));
    ZPinProbe borrowing(m_pRecord);
    ZEntityType* clone = borrowing.GetOwnEntityType(0);
    EXPECT_FALSE(ZEntityRef::DisconnectPins(0, clone, Crc32Of("Out"), m_pRecord, Crc32Of("Trigger")));
    borrowing.SignalOutputPin(Crc32Of("Out"));
    EXPECT_EQ(borrowing.m_aCalls, std::vector<int>{1});
}

TEST_F(PinProbeRecord, HandlersThatRewirePinsWhileTheyAreSignalledDoNotDisturbTheWalk) {
    // Fault mended: the connections of a pin are walked as they were when the signal began, so a
    // handler that connects or disconnects pins of the same entity can't invalidate the walk.
    ZPinProbe probe(m_pRecord);
    ZEntityType* own = probe.GetOwnEntityType(0);
    const ZString label = "a string constant, copied with the walk"_zs;
    ASSERT_TRUE(ZEntityRef::ConnectPins(0, own, Crc32Of("Out"), m_pRecord, Crc32Of("Text"), ZVariant(label)));
    ASSERT_TRUE(ZEntityRef::ConnectPins(0, own, Crc32Of("Out"), m_pRecord, Crc32Of("Trigger"), ZVariant()));
    ASSERT_TRUE(ZEntityRef::ConnectPins(0, own, Crc32Of("Out"), m_pRecord, Crc32Of("Rewire"), ZVariant()));
    probe.m_pRewire = [](ZPinProbe* self) {
        ZEntityType* record = self->GetEntityType();
        // Remove the two later connections and add many more, growing the table.
        ZEntityRef::DisconnectPins(0, record, Crc32Of("Out"), record, Crc32Of("Text"));
        ZEntityRef::DisconnectPins(0, record, Crc32Of("Out"), record, Crc32Of("Trigger"));
        for (int i = 0; i < 40; ++i) {
            ZEntityRef::ConnectPins(0, record, Crc32Of("Out"), record, Crc32Of("Value"), ZVariant(int32_t(i)));
        }
        self->m_pRewire = nullptr;
    };
    probe.SignalOutputPin(Crc32Of("Out"));
    EXPECT_EQ(probe.m_aCalls, (std::vector<int>{3, 1}));
    ASSERT_EQ(probe.m_aTexts.size(), 1u);
    EXPECT_STREQ(probe.m_aTexts[0].CStr(), label.CStr());
    EXPECT_TRUE(probe.m_aValues.empty()); // connections made during the signal wait for the next one

    probe.SignalOutputPin(Crc32Of("Out"));
    EXPECT_EQ(probe.m_aValues.size(), 40u);
    EXPECT_EQ(probe.m_aValues.front(), 39);
}

TEST_F(PinProbeRecord, AForwardingPinSignalsItsOutputThroughTheSwitch) {
    ZPinProbe probe(m_pRecord);
    ZEntityType* own = probe.GetOwnEntityType(0);
    ASSERT_TRUE(ZEntityRef::ConnectPins(0, own, Crc32Of("Out"), m_pRecord, Crc32Of("Value"), ZVariant()));
    const int32_t three = 3;
    const ZVariantRef argument(three);
    EXPECT_TRUE(probe.GetEntityRef().SignalInputPin(Crc32Of("In"), &argument));
    EXPECT_EQ(probe.m_aValues, std::vector<int32_t>{3});
    SetPinSignallingEnabled(false);
    EXPECT_TRUE(probe.GetEntityRef().SignalInputPin(Crc32Of("In"), &argument));
    SetPinSignallingEnabled(true);
    EXPECT_EQ(probe.m_aValues.size(), 1u);

    EXPECT_EQ(m_pRecord->GetInputPinProxyIndex(Crc32Of("In")), int32_t(Crc32Of("Out")));
    EXPECT_EQ(m_pRecord->GetInputPinProxyIndex(Crc32Of("Trigger")), -1);
    EXPECT_EQ(m_pRecord->GetInputPinProxyIndex(Crc32Of("Missing")), -1);
}

// ---- subsets ------------------------------------------------------------------------------------------

TEST(EntitySubsets, MembersAreExpandedNestedOrRecordedAsThemselves) {
    // Member records, each with a subset "s" of a different shape.
    auto member = [](uint32_t flags, std::initializer_list<int64_t> members, int nested) {
        ZEntityType* record = ZEntityType::New();
        SEntitySubsetEntry* subset = record->AddSubset("s"_zs, flags);
        for (int64_t d : members) subset->m_aMembers.PushBack(d);
        for (int i = 0; i < nested; ++i) subset->m_aNested.PushBack({8, subset});
        return record;
    };
    ZEntityType* empty = member(0, {}, 0);
    ZEntityType* self = member(SUBSET_INCLUDES_SELF, {}, 0);
    ZEntityType* asItself = member(SUBSET_JOINS_AS_ITSELF, {1, 2, 3}, 0);
    ZEntityType* two = member(0, {10, 20}, 0);
    ZEntityType* three = member(0, {10, 20, 30}, 0);
    ZEntityType* selfWithMembers = member(SUBSET_INCLUDES_SELF, {10}, 0);

    ZEntityType owner;
    SEntitySubsetEntry* destination = owner.AddSubset("s"_zs, 0);
    EXPECT_EQ(owner.AddSubset("s"_zs, 4), destination); // found again, not added twice
    ZEntityType::AddSubsetMember(destination, empty, 100);
    EXPECT_TRUE(destination->m_aMembers.IsEmpty());
    ZEntityType::AddSubsetMember(destination, self, 200);
    ZEntityType::AddSubsetMember(destination, asItself, 300);
    ZEntityType::AddSubsetMember(destination, two, 400);
    ZEntityType::AddSubsetMember(destination, three, 500);
    ZEntityType::AddSubsetMember(destination, selfWithMembers, 600);
    std::vector<int64_t> members(destination->m_aMembers.begin(), destination->m_aMembers.end());
    EXPECT_EQ(members, (std::vector<int64_t>{200, 300, 410, 420}));
    ASSERT_EQ(destination->m_aNested.Size(), 2u);
    EXPECT_EQ(destination->m_aNested[0].m_nOffset, 500);
    EXPECT_EQ(destination->m_aNested[1].m_nOffset, 600);

    TArray<ZEntityRef> collected;
    alignas(8) static char s_aBase[1];
    const ZEntityRef base = ZEntityRef::FromSlot(s_aBase);
    CollectSubsetEntities(base, *destination, true, collected);
    std::vector<int64_t> distances;
    for (const ZEntityRef& ref : collected) distances.push_back(base.DistanceTo(ref));
    EXPECT_EQ(distances, (std::vector<int64_t>{200, 300, 410, 420, 510, 520, 530, 600, 610}));

    for (ZEntityType* record : {empty, self, asItself, two, three, selfWithMembers}) ZEntityType::Delete(record);
}
