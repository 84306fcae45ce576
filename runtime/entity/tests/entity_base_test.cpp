// The entity base: references, the shared and owned type records, deletion listeners, the path
// hash and typed references.
#include <gtest/gtest.h>

#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/string/HashFnv1a.h"
#include "runtime/entity/TEntityRef.h"

using namespace entity_test;

namespace {

struct IProbe {};
struct IOther {};

class BlueprintRecord : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        m_pBlueprint = MakeRecordWithInterfaces({{TypeOf<IEntity>(), -8}});
        m_pBlueprint->EnsureOwnTables(ZEntityType::SHARED_PROPERTIES);
        m_pBlueprint->m_nFlags |= ZEntityType::MADE_BY_ENTITY_MANAGER;
        m_pBlueprint->m_nEntityId = 77;
    }
    void TearDown() override {
        ZEntityType::Delete(m_pBlueprint);
        SlotTableTest::TearDown();
    }
    ZEntityType* m_pBlueprint = nullptr;
};

} // namespace

TEST_F(BlueprintRecord, AReferenceIsTheAddressOfTheSlotWordAndAnAspectSharesTheCompositesSlot) {
    // Two objects of one composite block: the second is built with the odd form pointing at the
    // first one's slot word.
    constexpr size_t kAspectAt = 32;
    alignas(16) unsigned char memory[kAspectAt + sizeof(ZPlainEntity)];
    auto* root = new (memory) ZPlainEntity(m_pBlueprint);
    const int64_t distance = -int64_t(kAspectAt);
    auto* aspect = new (memory + kAspectAt) ZPlainEntity(SEntityConstructionArgs::ForSharedSlot(distance));

    EXPECT_EQ(root->GetEntityRef().GetSlot(), &root->m_pEntityType);
    EXPECT_EQ(aspect->GetEntityRef(), root->GetEntityRef());
    EXPECT_EQ(aspect->GetEntityType(), m_pBlueprint);
    EXPECT_EQ(root->GetEntityRef().GetEntityImpl(), root);
    EXPECT_EQ(root->m_nEntitySlot, ZEntityImpl::kNoEntitySlot);
    EXPECT_EQ(root->GetEntityState(), 0u);
    aspect->~ZPlainEntity();
    root->~ZPlainEntity();
}

TEST_F(BlueprintRecord, TheFirstDeletionListenerClonesTheRecordAndLeavesTheBlueprintsAlone) {
    std::vector<ZEntityRef> seen;
    struct SListener {
        std::vector<ZEntityRef>* m_pSeen;
        void OnDeleted(const ZEntityRef* ref) { m_pSeen->push_back(*ref); }
    } listener{&seen};

    ZEntityRef ref;
    {
        ZPlainEntity entity(m_pBlueprint);
        ref = entity.GetEntityRef();
        entity.AddDeletionListener(EntityDeletionDelegate(&listener, &SListener::OnDeleted));
        ZEntityType* own = entity.GetEntityType();
        ASSERT_NE(own, m_pBlueprint);
        EXPECT_EQ(own->m_nFlags, 0x1FF | ZEntityType::MADE_BY_ENTITY_MANAGER);
        EXPECT_EQ(own->m_pInterfaces, m_pBlueprint->m_pInterfaces); // still borrowed
        EXPECT_EQ(own->m_nEntityId, 77u);
        EXPECT_EQ(m_pBlueprint->m_pDeletionEvent, nullptr);
        EXPECT_EQ(m_pBlueprint->m_nFlags, ZEntityType::MADE_BY_ENTITY_MANAGER);

        // A second call with the same mask changes nothing; a table asked for becomes its own.
        EXPECT_EQ(entity.GetOwnEntityType(0), own);
        ZEntityType* again = entity.GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
        EXPECT_EQ(again, own);
        ASSERT_NE(own->m_pOutputPinConnections, nullptr);
        EXPECT_TRUE(own->m_pOutputPinConnections->IsEmpty());
        EXPECT_FALSE(own->IsShared(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS));
        own->EnsureOwnTables(ZEntityType::SHARED_PROPERTIES);
        EXPECT_NE(own->m_pProperties, m_pBlueprint->m_pProperties);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ref);
}

TEST_F(BlueprintRecord, AWeakHandleReadsNullOnceItsEntityIsDeletedAndListenersCannotReachItThroughIt) {
    ZAutoNullEntityRef handle;
    ZEntityRef seenThroughHandle = ZEntityRef::FromSlot(reinterpret_cast<void*>(1));
    struct SListener {
        ZAutoNullEntityRef* m_pHandle;
        ZEntityRef* m_pSeen;
        void OnDeleted(const ZEntityRef*) { *m_pSeen = m_pHandle->GetEntityRef(); }
    } listener{&handle, &seenThroughHandle};
    {
        ZPlainEntity entity(m_pBlueprint);
        handle = entity.GetEntityRef();
        entity.AddDeletionListener(EntityDeletionDelegate(&listener, &SListener::OnDeleted));
        EXPECT_EQ(handle.GetEntityRef(), entity.GetEntityRef());
        EXPECT_EQ(handle.GetSlot()->m_nRefCount.load(), 2); // the entity's own and the handle's
    }
    EXPECT_TRUE(handle.GetEntityRef().IsEmpty());
    EXPECT_TRUE(seenThroughHandle.IsEmpty());
    ASSERT_NE(handle.GetSlot(), nullptr);
    EXPECT_EQ(handle.GetSlot()->m_nRefCount.load(), 1);
}

TEST_F(BlueprintRecord, EnsureOwnTablesCopiesBorrowedTablesElementWise) {
    ZEntityType* shared = ZEntityType::New();
    shared->EnsureOwnTables(ZEntityType::SHARED_SUBSETS);
    SEntitySubsetEntry group;
    group.m_sName = "group"_zs;
    group.m_aMembers.PushBack(16);
    shared->m_pSubsets->PushBack(group);
    ZEntityType copy;
    copy.Clone(0, *shared);
    EXPECT_EQ(copy.m_nFlags, 0xFF);
    copy.EnsureOwnTables(ZEntityType::SHARED_SUBSETS | ZEntityType::SHARED_EXPOSED_ENTITIES);
    ASSERT_NE(copy.m_pSubsets, shared->m_pSubsets);
    ASSERT_NE(copy.m_pExposedEntities, nullptr);
    EXPECT_TRUE(copy.m_pExposedEntities->IsEmpty());
    copy.m_pSubsets->Front().m_aMembers.PushBack(32);
    EXPECT_EQ(shared->m_pSubsets->Front().m_aMembers.Size(), 1u);
    EXPECT_EQ(copy.FindSubset("group"_zs)->m_aMembers.Size(), 2u);
    EXPECT_EQ(copy.m_nFlags, 0xFF & ~(ZEntityType::SHARED_SUBSETS | ZEntityType::SHARED_EXPOSED_ENTITIES));
    ZEntityType::Delete(shared);
}

TEST(EntityPathHash, HashesTheIdsOfTheOwnerChain) {
    auto fnv = [](uint64_t value, int bytes) {
        uint32_t h = kFnv1aOffsetBasis;
        for (int i = 0; i < bytes; ++i) h = HashByteFnv1a(h, char(uint8_t(value >> (8 * i))));
        return h;
    };
    auto step = [&](uint32_t hash, uint64_t id) {
        const uint32_t h = fnv(id, 8);
        return fnv(uint64_t(hash) | (uint64_t(h) << 32), 8);
    };
    struct SPair {
        ZPlainEntity m_Owner;
        ZPlainEntity m_Child;
    };
    ZEntityType ownerRecord;
    ownerRecord.m_nEntityId = 0x80FF00AA12345678ull; // bytes of 0x80 and more flip the upper bits
    ZEntityType childRecord;
    childRecord.m_nEntityId = 5;
    alignas(16) unsigned char memory[sizeof(SPair)];
    auto* pair = reinterpret_cast<SPair*>(memory);
    new (&pair->m_Owner) ZPlainEntity(&ownerRecord);
    new (&pair->m_Child) ZPlainEntity(&childRecord);
    const ZEntityRef owner = pair->m_Owner.GetEntityRef();
    const ZEntityRef child = pair->m_Child.GetEntityRef();

    EXPECT_EQ(ComputeEntityPathHash(owner), step(0, ownerRecord.m_nEntityId));
    EXPECT_EQ(ComputeEntityPathHash(child), step(0, 5));
    childRecord.m_nOwnerOffset = child.DistanceTo(owner);
    const uint32_t chained = ComputeEntityPathHash(child);
    EXPECT_EQ(chained, step(step(0, 5), ownerRecord.m_nEntityId));
    ownerRecord.m_nEntityId ^= 1;
    EXPECT_NE(ComputeEntityPathHash(child), chained);
    EXPECT_EQ(ComputeEntityPathHash(ZEntityRef()), 0u);
    pair->m_Child.~ZPlainEntity();
    pair->m_Owner.~ZPlainEntity();
}

TEST(EntityRef, DebugNameAndLogicalParent) {
    EXPECT_STREQ(ZEntityRef::GetDebugName(ZEntityRef()).CStr(), "nullptr");
    ZEntityType record;
    ZPlainEntity a(&record);
    ZPlainEntity b(&record);
    EXPECT_STREQ(a.GetEntityRef().GetDebugString().CStr(), "");
    ZEntityRef::SetLogicalParent(a.GetEntityRef(), b.GetEntityRef());
    ASSERT_NE(a.GetEntityType(), &record);
    EXPECT_EQ(a.GetEntityRef().Offset(a.GetEntityType()->m_nLogicalParentOffset), b.GetEntityRef());
    ZEntityRef::SetLogicalParent(a.GetEntityRef(), ZEntityRef());
    EXPECT_EQ(a.GetEntityType()->m_nLogicalParentOffset, 0);
}

TEST(EntityReference, TextFormAndOrder) {
    ZEntityReference plain(ZEntityID("abc"_zs));
    EXPECT_STREQ(plain.ToString().CStr(), "[abc]");
    ZEntityReference exposed(ZEntityID("abc"_zs));
    exposed.m_sExposedEntity = "door"_zs;
    EXPECT_STREQ(exposed.ToString().CStr(), "[abc/door]");
    EXPECT_FALSE(plain == exposed);
    EXPECT_TRUE(plain < exposed);
    ZEntityReference high(ZEntityID(ZString::FromCString("\xC3x")));
    EXPECT_TRUE(plain < high); // unsigned bytes
}

// ---- typed references -----------------------------------------------------------------------------

TEST(TypedEntityRef, FindsTheFirstPairOfExactlyTheType) {
    ZEntityType none;
    ZEntityType* empty = MakeRecordWithInterfaces({});
    ZEntityType* single = MakeRecordWithInterfaces({{TypeOf<IProbe>(), 24}});
    ZEntityType* twice = MakeRecordWithInterfaces({{TypeOf<IOther>(), 8}, {TypeOf<IProbe>(), -8}, {TypeOf<IProbe>(), 40}});
    ZEntityType* other = MakeRecordWithInterfaces({{TypeOf<const IProbe>(), 8}, {TypeOf<IOther>(), 16}});
    EXPECT_TRUE(single->m_pInterfaces->IsInline()); // one pair fits the inline storage

    const struct {
        const char* m_pWhat;
        ZEntityType* m_pRecord;
        bool m_bFound;
        int64_t m_nDistance;
    } cases[] = {{"no interface table", &none, false, 0},
                 {"empty table", empty, false, 0},
                 {"one inline pair", single, true, 24},
                 {"listed twice", twice, true, -8},
                 {"only a related type", other, false, 0}};
    for (const auto& c : cases) {
        ZPlainEntity entity(c.m_pRecord);
        const ZEntityRef ref = entity.GetEntityRef();
        const TEntityRef<IProbe> typed(ref);
        EXPECT_EQ(typed.m_ref, ref) << c.m_pWhat;
        EXPECT_EQ(typed.m_pInterfaceRef, c.m_bFound ? static_cast<IProbe*>(ref.At(c.m_nDistance)) : nullptr)
            << c.m_pWhat;
    }
    for (ZEntityType* record : {empty, single, twice, other}) ZEntityType::Delete(record);
}

TEST_F(BlueprintRecord, TypedReferencesFromNullHandlesAssignmentAndCopies) {
    const TEntityRef<IProbe> fromNull{ZEntityRef()};
    EXPECT_TRUE(fromNull.m_ref.IsEmpty());
    EXPECT_EQ(fromNull.m_pInterfaceRef, nullptr);
    EXPECT_TRUE(TEntityRef<IProbe>::FromRefPointer(ZAutoNullEntityRef()).m_ref.IsEmpty());

    ZEntityType* probe = MakeRecordWithInterfaces({{TypeOf<IProbe>(), 0}});
    ZAutoNullEntityRef handle;
    TEntityRef<IProbe> typed;
    {
        ZPlainEntity withProbe(probe);
        ZPlainEntity without(m_pBlueprint);
        handle = withProbe.GetEntityRef();
        typed = TEntityRef<IProbe>::FromRefPointer(handle);
        EXPECT_EQ(typed.m_pInterfaceRef, withProbe.GetEntityRef().GetSlot());
        const TEntityRef<IProbe> copy = typed;
        EXPECT_EQ(copy.m_pInterfaceRef, typed.m_pInterfaceRef);
        typed = without.GetEntityRef();
        EXPECT_EQ(typed.m_ref, without.GetEntityRef());
        EXPECT_EQ(typed.m_pInterfaceRef, nullptr); // the old interface pointer is not kept
    }
    const TEntityRef<IProbe> gone = TEntityRef<IProbe>::FromRefPointer(handle.GetSlot());
    EXPECT_TRUE(gone.m_ref.IsEmpty());
    EXPECT_EQ(gone.m_pInterfaceRef, nullptr);
    handle.Reset();
    ZEntityType::Delete(probe);
}
