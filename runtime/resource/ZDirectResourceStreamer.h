#pragma once
// ZDirectResourceStreamer: loads a whole batch of resources from the package files in one pass,
// beside the per-resource streamer and its device (the resource manager's direct requests, with
// package files). The batch is the requested entries and every Unknown entry they reach through
// their references (ZResourceTable::CollectUnloadedReferences), sorted by table index, so that
// each package file is read mostly front to back:
//
//  - "DirectResourceStreamer - IssueRequests" reads each item's stored bytes with positioned
//    reads, into memory from the installer of its type (compressed data into a temporary block);
//  - "DirectResourceStreamer - ProcessLoadComplete" descrambles and decompresses them and makes
//    each item's install record;
//  - Finish installs ready items on the calling thread, within a time budget, each only after the
//    items of the batch it depends on (its install dependencies) are installed.
//
// Load modes: 0 returns after starting, 1 when every requested entry is installed, 2 when the
// whole batch is. A preload (Preload) reads a batch into memory and keeps the bytes; a later Load
// of the same resources uses them instead of reading again. One batch at a time: a Load while a
// batch is pending first finishes it.
//
// Reads and decompression are checked: an item whose bytes do not read whole or do not decode,
// whose type has no installer, or whose install dependency failed, fails. An item whose
// dependencies outside the batch are still loading goes to the manager's install queue instead
// of being installed at once. Items that wait for each other in a cycle are installed anyway
// once nothing else is left.
//
// The resource manager makes one when it first needs it and destroys it with itself: the
// destructor stops and joins both threads.
#include <atomic>
#include <cstdint>

#include "platform/os/Event.h"
#include "platform/os/File.h"
#include "platform/os/RecursiveMutex.h"
#include "platform/os/Thread.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TDeque.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZResourceManager;
struct SResourcePending;

class ZDirectResourceStreamer {
public:
    // Buckets of the sets a batch is collected into.
    static constexpr uint32_t kCollectBuckets = 30011;

    // Starts both threads; they wait for batches.
    explicit ZDirectResourceStreamer(ZResourceManager* manager);
    // Stops preloading, drops a pending batch (its entries keep their state), frees the preloaded
    // data, then stops and joins both threads.
    virtual ~ZDirectResourceStreamer();
    ZDirectResourceStreamer(const ZDirectResourceStreamer&) = delete;
    ZDirectResourceStreamer& operator=(const ZDirectResourceStreamer&) = delete;

    // Starts a batch for the table indices (entries that still need loading).
    void Load(const TArray<int32_t>& indices, int32_t mode, bool preload = false);
    // Installs ready items until the budget (performance-counter ticks; negative: no limit) is
    // used, no item is ready, or the last requested entry is installed. True when the batch is
    // complete (or there is none).
    bool Finish(int64_t budget);
    // Waits until an item is ready to install, or up to the milliseconds (between Finish calls).
    void WaitForProgress(uint32_t milliseconds);
    // With "DIRECT_RESOURCE_STREAMER_PRELOADING" on (the default): the table indices of every id
    // of the groups (ids without an entry are left out) are preloaded as a batch.
    void Preload(const TArray<TArray<ZRuntimeResourceID>>& groups);
    // Ends a running preload: the bytes read so far are kept, by resource id (a newer buffer
    // replaces an older one of the same id).
    void StopPreloading();
    // Frees every preloaded buffer.
    void FreePreloaded();

    bool IsBatchPending();
    // Passes of the read thread over a batch that ended (read through or stopped).
    uint32_t GetReadPassCount() const { return m_nReadPasses.load(std::memory_order_acquire); }
    bool IsPreloading() const { return m_bPreloading.load(std::memory_order_acquire); }
    uint32_t GetPreloadedCount();

private:
    struct SDirectLoadItem {
        int32_t m_nIndex;
        uint32_t m_nSizeRead;          // the stored size for compressed data, else the data size
        uint8_t* m_pData;              // the bytes read; decoded in place or replaced
        SResourcePending* m_pRecord;   // made when prepared
        int32_t m_nPending;            // install dependencies in the batch not yet installed
        bool m_bPrepared;
        bool m_bFailed;
        bool m_bInstalled;
    };
    struct SPreloaded {
        uint8_t* m_pData;
        uint32_t m_nSize;
    };

    static uint32_t ReadThreadEntry(void* streamer);
    static uint32_t CompletionThreadEntry(void* streamer);
    void ReadThread();
    void CompletionThread();
    void ReadItem(uint32_t position, int32_t& lastSlot, uint64_t& lastEnd);
    void PrepareItem(uint32_t position);
    // Under the lock: queues the item for installing.
    void MakeReadyLocked(uint32_t position);
    void InstallItem(uint32_t position);
    // Frees the batch's records and data, closes the package files and empties it.
    void ResetBatch();

    ZResourceManager* m_pManager;

    THashMap<int32_t, uint8_t> m_Targets;
    int32_t m_nRemainingTargets = 0;
    TArray<SDirectLoadItem> m_aItems;
    THashMap<int32_t, uint32_t> m_ItemSlots;
    TArray<platform::File*> m_aPackageFiles; // by package slot, opened for the batch
    THashMap<ZRuntimeResourceID, SPreloaded> m_Preloaded;
    std::atomic<bool> m_bPreloading{false};
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bStop{false};

    platform::Thread m_ReadThread;
    platform::Thread m_CompletionThread;
    platform::Event m_ReadStart;
    platform::Event m_DataReady;
    platform::Event m_BatchComplete;
    platform::Event m_CancelAcknowledged;
    platform::Event m_ItemReady;

    // Dependents: for a table index, how many items depend on it and where their positions begin
    // in the dependents list.
    THashMap<int32_t, TPair<int32_t, int32_t>> m_Dependents;
    TArray<int32_t> m_aDependentsList;

    // Held by the completion thread while it prepares, and by whoever builds or empties a batch.
    platform::RecursiveMutex m_CompletionLock;
    platform::RecursiveMutex m_Lock; // the ready queue, items' records and pending counts
    TDeque<uint32_t> m_ReadyQueue{64};
    std::atomic<uint32_t> m_nIssued{0};
    std::atomic<uint32_t> m_nReadPasses{0};
    uint32_t m_nPrepared = 0; // completion thread (reset between batches)
    std::atomic<uint32_t> m_nPreparedCount{0};
    bool m_bBatchCompleteSignalled = false;

    int64_t m_nStartTime = 0;
    int64_t m_nIssueEndTime = 0;
    int64_t m_nInstallTime = 0;
    int64_t m_nReadEndTime = 0;
    uint32_t m_nInstalledCount = 0;
    bool m_bHolding = false;
};
