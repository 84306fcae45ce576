#pragma once
// Temporary page pools: memory that lives until the graphics processor has consumed it.
//
// The manager keeps five pools. A pool owns no memory: a page provider (the render device)
// supplies runs of pages, the pool hands pages to TempAllocator objects, and takes them back only
// once the fence value that guards them has completed. Free pages are kept in address order, so
// that pages of one backing block can be handed out together again.
//
// Limits: a pool holds at most 2048 page records and 2048 queued releases. A request that would
// need more records than are left is not sent to the provider. A full release queue never loses
// pages: the new chain joins the newest queued release, which then waits for the later fence.
// A pool whose provider cannot supply pages waits in 10 ms steps for released pages, but only
// while pages are queued or handed out (something may come back) and at most for its wait limit;
// then the request fails with null.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/module/IComponentInterface.h"

class TempAllocator;
class ZAllocatorTempManager;

// A run of pages from the provider; a base with all bits set means "none".
struct STempPageRun {
    void* m_pBase;
    int32_t m_nBackingId;
};

using TempPageProvider = ZDelegate<STempPageRun(uint8_t pool, int32_t pageCount)>;
using TempFenceQuery = ZDelegate<uint64_t(uint32_t kind)>;
using TempStoredDelegate = ZDelegate<void()>; // kept with a pool or the fence source, never called
using TempBlockCloser = ZDelegate<void(uint8_t* current, uint32_t tailSize)>;

// One page of a pool.
struct STempPageRecord {
    uint64_t m_nAddress;
    int32_t m_nBackingId;
    int32_t m_nNextInChain;  // next page of the holder's chain
    int32_t m_nNextFree;     // free list links; kNone while the page is handed out or queued
    int32_t m_nPreviousFree;
    int32_t m_nRunLength;    // pages of the provider's run, on its first page; 0 on the others
};
static_assert(offsetof(STempPageRecord, m_nAddress) == 0);
static_assert(offsetof(STempPageRecord, m_nBackingId) == 8);
static_assert(offsetof(STempPageRecord, m_nNextInChain) == 12);
static_assert(offsetof(STempPageRecord, m_nNextFree) == 16);
static_assert(offsetof(STempPageRecord, m_nPreviousFree) == 20);
static_assert(offsetof(STempPageRecord, m_nRunLength) == 24);

struct STempRelease {
    uint64_t m_nFenceKind; // always 7
    uint64_t m_nFenceValue;
    int32_t m_nChainHead;
    TempAllocator* m_pHolder;
};

class ZTempPagePool {
public:
    static constexpr int32_t kMaxRecords = 2048;
    static constexpr int32_t kMaxReleases = 2048;
    static constexpr int32_t kMaxAllocators = 256;
    static constexpr int32_t kNone = 0x42424242;
    static constexpr int32_t kFreeHead = -2;
    static constexpr int32_t kFreeTail = -1;
    static constexpr uint32_t kFenceKind = 7;

    ZTempPagePool();
    ZTempPagePool(const ZTempPagePool&) = delete;
    ZTempPagePool& operator=(const ZTempPagePool&) = delete;

    // The address of the first of count contiguous pages, put at the front of the holder's
    // chain; null when the pool can't supply them (see the limits above).
    void* AllocatePages(int32_t count, TempAllocator* holder);
    // Queues the holder's chain for release once fence kind 7 reaches fenceValue. An empty chain
    // (kNone) queues nothing.
    void ReleaseChain(uint64_t fenceValue, int32_t chainHead, TempAllocator* holder);
    // Frees the pages of every queued release whose fence value has completed.
    void ProcessReleases();

    uint8_t GetIndex() const { return m_nIndex; }
    uint32_t GetPageSize() const { return m_nPageSize; }
    int32_t GetRecordCount() const { return m_nRecordCount; }
    int32_t GetFreePageCount() const { return m_nFree; }
    int32_t GetHandedOutCount() const { return m_nHandedOut; }
    int32_t GetQueuedReleaseCount() const { return m_nReleaseCount; }
    const STempPageRecord& GetRecord(int32_t index) const { return m_aRecords[index]; }
    // The first free page (kFreeTail when none) and the page after a free page, in list order.
    int32_t GetFirstFree() const { return m_aSentinels[0].m_nNextFree; }
    int32_t GetNextFree(int32_t index) const { return m_aRecords[index].m_nNextFree; }
    int32_t GetAllocatorCount() const { return m_nAllocatorCount; }
    // The longest a request waits for released pages, in 10 ms steps (default 500: 5 s).
    void SetWaitLimit(int32_t steps) { m_nWaitSteps = steps; }

private:
    friend class ZAllocatorTempManager;

    STempPageRecord& Link(int32_t index) { return index < 0 ? m_aSentinels[index + 2] : m_aRecords[index]; }
    bool TakeFree(int32_t count, TempAllocator* holder, void** address);
    void InsertFreeInOrder(int32_t index);
    void UnlinkFree(int32_t index);
    int32_t& ChainHeadOf(TempAllocator* holder);

    platform::RecursiveMutex m_lock;
    STempPageRecord m_aSentinels[2]; // [0]: the head (index -2), [1]: the tail (index -1)
    STempPageRecord m_aRecords[kMaxRecords];
    int32_t m_nRecordCount = 0;
    STempRelease m_aReleases[kMaxReleases];
    int32_t m_nReleaseCount = 0;
    int32_t m_nHandedOut = 0;
    int32_t m_nFree = 0;
    uint8_t m_nIndex = 0;
    TempPageProvider m_provider;
    TempStoredDelegate m_secondDelegate;
    TempStoredDelegate m_thirdDelegate;
    uint32_t m_nPageSize = 0;
    TempAllocator* m_aAllocators[kMaxAllocators] = {};
    int32_t m_nAllocatorCount = 0;
    ZAllocatorTempManager* m_pManager = nullptr;
    int32_t m_nWaitSteps = 500;
};

class ZAllocatorTempManager : public IComponentInterface {
public:
    static constexpr int32_t kPoolCount = 5;

    struct SFenceUpdate {
        uint32_t m_nKind;
        uint64_t m_nValue;
    };

    ZAllocatorTempManager();
    ~ZAllocatorTempManager() override = default;

    // A static component: not reference counted.
    ZVariantRef GetTypedSelf() override { return {nullptr, this}; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }

    // Stores the pool's page provider, its two other delegates and its page size. False for a
    // pool index out of range.
    bool ConfigurePool(uint8_t pool, const TempPageProvider& provider, const TempStoredDelegate& second,
                       uint32_t pageSize, const TempStoredDelegate& third);
    // Completed value of kind 7 := initialValue; the query delegate answers it from now on.
    void SetFenceSource(uint64_t initialValue, const TempFenceQuery& query, const TempStoredDelegate& second);
    // Under the manager lock: kind 7 from the query, then the given values (kinds 0 to 7; others
    // are ignored), then every pool processes its release queue.
    void UpdateFences(const SFenceUpdate* updates, int32_t count);
    void UpdateFence(uint32_t kind, uint64_t value);
    uint64_t GetCompletedFence(uint32_t kind) const {
        return kind < 8 ? m_aCompleted[kind].load(std::memory_order_acquire) : 0;
    }

    // Null for an index out of range.
    ZTempPagePool* GetPool(uint8_t index) { return index < kPoolCount ? &m_aPools[index] : nullptr; }

    // The render code's list of the temporary allocators of each pool. Register is false when
    // the pool's list already holds 256; Unregister is false when the allocator is not listed.
    bool RegisterAllocator(TempAllocator* allocator);
    bool UnregisterAllocator(TempAllocator* allocator);

    // Completed value of kind 7 := the query's answer (under the manager lock).
    void RefreshFence();

private:
    friend class ZTempPagePool;

    platform::RecursiveMutex m_lock;
    ZTempPagePool m_aPools[kPoolCount];
    std::atomic<uint64_t> m_aCompleted[8] = {};
    TempFenceQuery m_fenceQuery;
    TempStoredDelegate m_fenceSecond;
};
