#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "game/main/gamemodule/TRefCountPtr.h"
#include "game/main/gamemodule/TSharedArrayRef.h"
#include "game/main/gamemodule/TSharedPointer.h"
#include "game/main/gamemodule/ZReplicaFactory.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"

namespace {

// A counted object that records how often it was counted and whether it was destroyed.
struct SCounted final : public ZSharedPointerTarget {
    explicit SCounted(int32_t* destroyed) : m_pDestroyed(destroyed) {}
    ~SCounted() override { ++*m_pDestroyed; }
    void AddRef() override {
        ++m_nAddRefs;
        ZSharedPointerTarget::AddRef();
    }
    void Release() override {
        ++m_nReleases;
        ZSharedPointerTarget::Release();
    }
    int32_t* m_pDestroyed;
    int32_t m_nAddRefs = 0;
    int32_t m_nReleases = 0;
};

TEST(TRefCountPtr, VirtualCountingIgnoresAssigningTheHeldObject) {
    int32_t destroyed = 0;
    SCounted* object = NewObject<SCounted>(&destroyed);
    {
        TRefCountPtr<SCounted> a(object);
        TRefCountPtr<SCounted> b(object);
        EXPECT_EQ(object->GetRefCount(), 2);
        const int32_t addRefs = object->m_nAddRefs;
        a = a;
        a = b;
        EXPECT_EQ(object->m_nAddRefs, addRefs);
        EXPECT_EQ(object->m_nReleases, 0);

        SCounted* other = NewObject<SCounted>(&destroyed);
        TRefCountPtr<SCounted> c(other);
        a = c; // releases the old object, counts the new one
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(other->GetRefCount(), 2);
    }
    EXPECT_EQ(destroyed, 2);
}

// A plain counted record, as game records that count with ordinary increments.
struct SPlainRecord {
    int32_t m_nCount = 0;
    int32_t m_nFreed = 0;
};

} // namespace

template <>
struct TRefCountTraits<SPlainRecord> {
    static constexpr bool kAddBeforeRelease = true;
    static void AddRef(SPlainRecord* r) { ++r->m_nCount; }
    static void Release(SPlainRecord* r) {
        if (--r->m_nCount == 0) ++r->m_nFreed;
    }
};

namespace {

TEST(TRefCountPtr, PlainRecordsCountTheNewTargetFirst) {
    SPlainRecord record;
    TRefCountPtr<SPlainRecord> a(&record);
    EXPECT_EQ(record.m_nCount, 1);
    a.Assign(&record); // the only reference, assigned again: never freed on the way
    EXPECT_EQ(record.m_nCount, 1);
    EXPECT_EQ(record.m_nFreed, 0);
    {
        TRefCountPtr<SPlainRecord> b(a);
        EXPECT_EQ(record.m_nCount, 2);
    }
    a.Reset();
    EXPECT_EQ(record.m_nCount, 0);
    EXPECT_EQ(record.m_nFreed, 1);
}

TEST(TSharedPointer, RawAssignmentOfTheHeldObjectChangesNoCount) {
    int32_t destroyed = 0;
    SCounted* object = NewObject<SCounted>(&destroyed);
    TSharedPointer<SCounted> p;
    p = object;
    EXPECT_EQ(object->GetRefCount(), 1);
    p = object;
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->m_nAddRefs, 1);
    p = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(TSharedPointer, ReleasingAllElementsLeavesNullsOfTheSameLength) {
    int32_t destroyed = 0;
    TArray<TSharedPointer<SCounted>> array;
    SCounted* shared = NewObject<SCounted>(&destroyed);
    TSharedPointer<SCounted> keep(shared);
    array.PushBack(TSharedPointer<SCounted>(NewObject<SCounted>(&destroyed)));
    array.PushBack(TSharedPointer<SCounted>());
    array.PushBack(TSharedPointer<SCounted>(shared));
    ReleaseAllElements(array);
    EXPECT_EQ(array.Size(), 3u);
    for (const auto& element : array) EXPECT_FALSE(element);
    EXPECT_EQ(destroyed, 1);          // the one only the array held
    EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST(TSharedArrayRef, TheLastReferenceFreesTheRecordAndItsBuffer) {
    ZScopedCountingAllocator allocator;
    SSharedArrayRecord<int32_t>* record = NewSharedArrayRecord<int32_t>();
    ASSERT_NE(record, nullptr);
    TSharedArrayRef<int32_t> a(record);
    for (int32_t i = 0; i < 100; ++i) a->PushBack(i); // a heap buffer
    {
        TSharedArrayRef<int32_t> b;
        b = a;
        EXPECT_EQ(record->m_nRefCount.load(), 2);
        b = b; // the held record assigned again is not freed
        EXPECT_EQ(record->m_nRefCount.load(), 2);
    }
    EXPECT_EQ(record->m_nRefCount.load(), 1);
    const int64_t freesBefore = allocator->m_nFrees;
    a = TSharedArrayRef<int32_t>();
    EXPECT_FALSE(a);
    EXPECT_EQ(allocator->m_nFrees - freesBefore, 2); // the buffer and the record
}

TEST(TSharedArrayRef, ABufferTheArrayDoesNotOwnStays) {
    ZScopedCountingAllocator allocator;
    int64_t borrowed[32];
    SSharedArrayRecord<int64_t>* withBorrowed = NewSharedArrayRecord<int64_t>();
    withBorrowed->m_aArray.InitBorrowed(borrowed, 32);
    withBorrowed->m_aArray.PushBack(7);
    SSharedArrayRecord<int8_t>* withInline = NewSharedArrayRecord<int8_t>();
    withInline->m_aArray.PushBack(1);
    ASSERT_TRUE(withInline->m_aArray.IsInline());

    int64_t frees = allocator->m_nFrees;
    DeleteArrayRecord(withBorrowed);
    EXPECT_EQ(allocator->m_nFrees - frees, 1);
    EXPECT_EQ(borrowed[0], 7);
    frees = allocator->m_nFrees;
    DeleteArrayRecord(withInline);
    EXPECT_EQ(allocator->m_nFrees - frees, 1);
    DeleteArrayRecord<int32_t>(nullptr);
}

struct SReplica {
    int32_t m_nMarker = -1;
    void* m_pLink = nullptr;
};

TEST(ZReplicaFactory, EveryCreateMakesANewObject) {
    IReplicaFactory* factory = NewReplicaFactory<SReplica>();
    ASSERT_NE(factory, nullptr);
    std::set<void*> made;
    for (int i = 0; i < 4; ++i) {
        auto* replica = static_cast<SReplica*>(factory->Create());
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(replica->m_nMarker, -1);
        EXPECT_TRUE(made.insert(replica).second);
    }
    for (void* replica : made) MemFreeAny(replica);

    ZScopedCountingAllocator allocator;
    allocator->m_bRefuse = true;
    EXPECT_EQ(factory->Create(), nullptr);
    EXPECT_EQ(allocator->m_nRefused.load(), 1);
    allocator->m_bRefuse = false;
    MemFreeAny(factory);
}

} // namespace
