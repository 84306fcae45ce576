#include "runtime/resource/ZDirectResourceStreamer.h"

#include <algorithm>

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceDataDecoding.h"
#include "runtime/resource/ZPreloadInstaller.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

ZDirectResourceStreamer::ZDirectResourceStreamer(ZResourceManager* manager)
    : m_pManager(manager), m_ReadStart(platform::EventReset::Auto), m_DataReady(platform::EventReset::Auto),
      m_BatchComplete(platform::EventReset::Auto), m_CancelAcknowledged(platform::EventReset::Auto),
      m_ItemReady(platform::EventReset::Auto) {
    if (!m_ReadThread.Start(&ReadThreadEntry, this, 0, "DirectResourceStreamer - IssueRequests") ||
        !m_CompletionThread.Start(&CompletionThreadEntry, this, 0, "DirectResourceStreamer - ProcessLoadComplete")) {
        platform::FatalExit("Direct resource streamer: its threads could not be started\n");
    }
}

ZDirectResourceStreamer::~ZDirectResourceStreamer() {
    StopPreloading();
    if (!m_aItems.IsEmpty()) {
        // A batch nobody finished: let the threads go past it first.
        m_bCancel.store(true, std::memory_order_release);
        m_ReadStart.Set();
        m_CancelAcknowledged.Wait();
    }
    m_bStop.store(true, std::memory_order_release);
    m_ReadStart.Set();
    m_DataReady.Set();
    m_ReadThread.Join();
    m_CompletionThread.Join();
    ResetBatch();
    FreePreloaded();
}

bool ZDirectResourceStreamer::IsBatchPending() { return !m_aItems.IsEmpty(); }

uint32_t ZDirectResourceStreamer::GetPreloadedCount() { return m_Preloaded.Count(); }

// ---- starting a batch ----------------------------------------------------------------------------

void ZDirectResourceStreamer::Load(const TArray<int32_t>& indices, int32_t mode, bool preload) {
    StopPreloading();
    // One batch at a time.
    while (!m_aItems.IsEmpty() && !Finish(-1)) WaitForProgress(10);

    ZResourceTable* table = m_pManager->GetTable();
    m_bPreloading = preload;
    m_nStartTime = platform::GetPerformanceCounter();
    m_bHolding = !preload;
    if (m_bHolding) m_pManager->HoldReleases();

    m_Targets.Clear();
    for (const int32_t index : indices) {
        if (table->IsValidIndex(index)) m_Targets.InsertIfAbsent(index, 1);
    }
    m_nRemainingTargets = int32_t(m_Targets.Count());

    TArray<int32_t> installFirst;
    TArray<int32_t> others;
    installFirst.Reserve(indices.Size());
    TArray<int32_t> roots;
    for (const int32_t index : indices) {
        if (table->IsValidIndex(index)) roots.PushBack(index);
    }
    table->CollectUnloadedReferences(roots, installFirst, others, !preload);

    TArray<int32_t> list;
    list.Reserve(installFirst.Size() + others.Size());
    std::sort(installFirst.begin(), installFirst.end());
    std::sort(others.begin(), others.end());
    for (const int32_t index : installFirst) list.PushBack(index);
    for (const int32_t index : others) list.PushBack(index);
    if (mode != 1) std::sort(list.begin(), list.end());
    if (list.IsEmpty()) {
        if (m_bHolding) m_pManager->ReleaseHold();
        m_bHolding = false;
        m_bPreloading = false;
        m_Targets.Clear();
        m_nRemainingTargets = 0;
        return;
    }

    m_CompletionLock.Lock();
    m_ItemSlots.Rehash(list.Size() * 2);
    m_aItems.Reserve(list.Size());
    {
        Lock tableGuard(table->GetLock());
        for (const int32_t index : list) {
            if (m_ItemSlots.FindValue(index) != nullptr) continue;
            m_ItemSlots.Insert(index, m_aItems.Size());
            m_aItems.PushBack(SDirectLoadItem{index, 0, nullptr, nullptr, 0, false, false, false});
            const uint8_t slot = table->GetEntry(index).m_nPackageSlot;
            while (m_aPackageFiles.Size() <= slot) m_aPackageFiles.PushBack(nullptr);
            if (m_aPackageFiles[slot] == nullptr) {
                platform::File* file = NewObject<platform::File>();
                const ZString path = table->GetPackagePath(slot);
                if (!file->Open(path.CStr(), platform::FileOpenMode::Read)) {
                    platform::DebugOutputF("Direct resource streamer: package file '%s' does not open\n", path.CStr());
                }
                m_aPackageFiles[slot] = file;
            }
            if (!preload) {
                table->AddReference(index);
                table->SetState(index, RESOURCE_STATE_LOADING);
            }
        }
    }

    // Dependents: who waits for whom inside the batch.
    m_Dependents.Clear();
    m_aDependentsList.Clear();
    TArray<int32_t> targets;
    TArray<TArray<int32_t>> dependencies;
    dependencies.Resize(m_aItems.Size());
    for (uint32_t h = 0; h < m_aItems.Size(); ++h) {
        table->GetInstallReferences(m_aItems[h].m_nIndex, targets);
        for (const int32_t target : targets) {
            if (target < 0 || target == m_aItems[h].m_nIndex || m_ItemSlots.FindValue(target) == nullptr) continue;
            dependencies[h].PushBack(target);
            ++m_Dependents[target].m_key;
        }
        m_aItems[h].m_nPending = int32_t(dependencies[h].Size());
    }
    int32_t running = 0;
    for (const SDirectLoadItem& item : m_aItems) {
        TPair<int32_t, int32_t>* entry = m_Dependents.FindValue(item.m_nIndex);
        if (entry == nullptr) continue;
        entry->m_value = running;
        running += entry->m_key;
        entry->m_key = 0; // counts again as the list fills
    }
    m_aDependentsList.Resize(uint32_t(running), -1);
    for (uint32_t h = 0; h < m_aItems.Size(); ++h) {
        for (const int32_t target : dependencies[h]) {
            TPair<int32_t, int32_t>& entry = *m_Dependents.FindValue(target);
            m_aDependentsList[uint32_t(entry.m_value + entry.m_key++)] = m_aItems[h].m_nIndex;
        }
    }

    m_nIssued.store(0, std::memory_order_release);
    m_nPrepared = 0;
    m_nPreparedCount.store(0, std::memory_order_release);
    m_bBatchCompleteSignalled = false;
    m_nInstalledCount = 0;
    m_nInstallTime = 0;
    m_CompletionLock.Unlock();
    m_ReadStart.Set();

    if (mode == 1) {
        while (!Finish(-1) && m_nRemainingTargets > 0) WaitForProgress(10);
    } else if (mode == 2) {
        while (!Finish(-1)) WaitForProgress(10);
    }
}

void ZDirectResourceStreamer::Preload(const TArray<TArray<ZRuntimeResourceID>>& groups) {
    if (!IsDirectStreamerPreloadingEnabled()) return;
    ZResourceTable* table = m_pManager->GetTable();
    TArray<int32_t> indices;
    {
        Lock guard(table->GetLock());
        for (const TArray<ZRuntimeResourceID>& group : groups) {
            for (const ZRuntimeResourceID& id : group) {
                const int32_t index = table->FindIndexLocked(id);
                if (index >= 0) indices.PushBack(index);
            }
        }
    }
    Load(indices, 0, true);
}

void ZDirectResourceStreamer::StopPreloading() {
    if (!m_bPreloading.load(std::memory_order_acquire)) return;
    if (m_aItems.IsEmpty()) {
        m_bPreloading.store(false, std::memory_order_release);
        return;
    }
    m_bCancel.store(true, std::memory_order_release);
    m_ReadStart.Set();
    m_CancelAcknowledged.Wait();
    ZResourceTable* table = m_pManager->GetTable();
    for (SDirectLoadItem& item : m_aItems) {
        if (item.m_pData == nullptr) continue;
        const ZRuntimeResourceID id = table->GetEntry(item.m_nIndex).m_ID;
        SPreloaded* older = m_Preloaded.FindValue(id);
        if (older != nullptr) {
            MemFreeAny(older->m_pData);
            *older = SPreloaded{item.m_pData, item.m_nSizeRead};
        } else {
            m_Preloaded.Insert(id, SPreloaded{item.m_pData, item.m_nSizeRead});
        }
        item.m_pData = nullptr;
    }
    ResetBatch();
    m_bPreloading = false;
}

void ZDirectResourceStreamer::FreePreloaded() {
    for (auto& pair : m_Preloaded) MemFreeAny(pair.m_value.m_pData);
    m_Preloaded.Clear();
}

// ---- the read thread -----------------------------------------------------------------------------

uint32_t ZDirectResourceStreamer::ReadThreadEntry(void* streamer) {
    static_cast<ZDirectResourceStreamer*>(streamer)->ReadThread();
    return 0;
}

void ZDirectResourceStreamer::ReadThread() {
    for (;;) {
        m_ReadStart.Wait();
        if (m_bStop.load(std::memory_order_acquire)) break;
        if (m_bCancel.exchange(false, std::memory_order_acq_rel)) {
            m_CancelAcknowledged.Set();
            continue;
        }
        int32_t lastSlot = -1;
        uint64_t lastEnd = 0;
        const uint32_t count = m_aItems.Size();
        for (uint32_t i = 0; i < count; ++i) {
            ReadItem(i, lastSlot, lastEnd);
            if (!m_bPreloading) {
                m_nIssued.store(i + 1, std::memory_order_release);
                m_DataReady.Set();
            }
            if (m_bCancel.load(std::memory_order_acquire)) break;
        }
        m_nReadEndTime = platform::GetPerformanceCounter();
        m_nReadPasses.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ZDirectResourceStreamer::ReadItem(uint32_t position, int32_t& lastSlot, uint64_t& lastEnd) {
    ZResourceTable* table = m_pManager->GetTable();
    SDirectLoadItem& item = m_aItems[position];
    const SResourceTableEntry& entry = table->GetEntry(item.m_nIndex);
    const uint32_t stored = entry.m_nStoredSize;
    const uint32_t size = entry.m_nDataSize;
    const uint32_t wanted = stored != 0 ? stored : size;
    if (SPreloaded* preloaded = m_Preloaded.FindValue(entry.m_ID)) {
        const SPreloaded taken = *preloaded;
        m_Preloaded.Erase(entry.m_ID);
        if (taken.m_nSize == wanted) {
            item.m_pData = taken.m_pData;
            item.m_nSizeRead = wanted;
            return;
        }
        MemFreeAny(taken.m_pData); // read for another version of the resource
    }
    item.m_nSizeRead = wanted;
    if (wanted == 0) return;
    if (stored != 0) {
        item.m_pData = static_cast<uint8_t*>(MemAllocAligned(stored, 64));
    } else if (IResourceInstaller* installer = m_pManager->GetInstaller(entry.m_nType)) {
        item.m_pData = static_cast<uint8_t*>(installer->AllocateResourceMemory(size));
    }
    const uint8_t slot = entry.m_nPackageSlot;
    platform::File* file = slot < m_aPackageFiles.Size() ? m_aPackageFiles[slot] : nullptr;
    if (item.m_pData == nullptr || file == nullptr || !file->IsOpen()) {
        item.m_bFailed = true;
        return;
    }
    const int64_t bytes = file->ReadAt(item.m_pData, wanted, entry.m_nDataOffset);
    if (bytes != int64_t(wanted)) item.m_bFailed = true;
    lastSlot = slot;
    lastEnd = entry.m_nDataOffset + wanted;
}

// ---- the completion thread -------------------------------------------------------------------------

uint32_t ZDirectResourceStreamer::CompletionThreadEntry(void* streamer) {
    static_cast<ZDirectResourceStreamer*>(streamer)->CompletionThread();
    return 0;
}

void ZDirectResourceStreamer::CompletionThread() {
    for (;;) {
        m_DataReady.Wait();
        if (m_bStop.load(std::memory_order_acquire)) break;
        Lock guard(m_CompletionLock);
        const uint32_t count = m_aItems.Size();
        const uint32_t issued = m_nIssued.load(std::memory_order_acquire);
        while (m_nPrepared < issued && m_nPrepared < count) PrepareItem(m_nPrepared++);
        if (count != 0 && m_nPrepared == count && !m_bBatchCompleteSignalled) {
            m_bBatchCompleteSignalled = true;
            m_BatchComplete.Set();
        }
    }
}

void ZDirectResourceStreamer::PrepareItem(uint32_t position) {
    ZResourceTable* table = m_pManager->GetTable();
    SDirectLoadItem& item = m_aItems[position];
    const SResourceTableEntry& entry = table->GetEntry(item.m_nIndex);
    SResourcePending* record = nullptr;
    bool failed = item.m_bFailed;
    IResourceInstaller* installer = failed ? nullptr : m_pManager->GetInstaller(entry.m_nType);
    if (installer == nullptr) failed = true;
    if (!failed) {
        const uint32_t stored = entry.m_nStoredSize;
        const uint32_t size = entry.m_nDataSize;
        const bool scrambled = (entry.m_nFlags & kResourceFlagScrambled) != 0;
        uint8_t* data = item.m_pData;
        ZString error;
        if (stored != 0) {
            data = static_cast<uint8_t*>(installer->AllocateResourceMemory(size));
            failed = data == nullptr || !DecodeResourceData(item.m_pData, stored, scrambled, data, size, error);
            MemFreeAny(item.m_pData);
            item.m_pData = nullptr;
            if (failed && data != nullptr) MemFreeAny(data);
        } else if (size != 0) {
            DecodeResourceData(data, 0, scrambled, data, size, error);
            item.m_pData = nullptr;
        }
        if (!failed) {
            ZResourceDataBuffer* buffer = size != 0 ? ZResourceDataBuffer::Create(data, size) : nullptr;
            ZResourceReader* reader = (size == 0 || buffer != nullptr) ? ZResourceReader::Create(item.m_nIndex, buffer, size)
                                                                        : nullptr;
            if (buffer != nullptr) buffer->Release();
            if (reader != nullptr) {
                record = NewObject<SResourcePending>(ZResourcePtr::FromIndex(item.m_nIndex), reader);
                reader->Release();
            } else {
                failed = true;
            }
        }
    }
    if (failed && !item.m_bFailed) {
        platform::DebugOutputF("Resource '%s' failed to load: its data did not read or decode\n",
                               entry.m_ID.ToString().CStr());
    }
    {
        Lock guard(m_Lock);
        item.m_pRecord = record;
        item.m_bFailed = failed;
        item.m_bPrepared = true;
        if (item.m_nPending == 0) MakeReadyLocked(position);
    }
    m_nPreparedCount.fetch_add(1, std::memory_order_acq_rel);
    m_ItemReady.Set();
}

void ZDirectResourceStreamer::MakeReadyLocked(uint32_t position) { m_ReadyQueue.PushBack(position); }

// ---- installing ------------------------------------------------------------------------------------

void ZDirectResourceStreamer::WaitForProgress(uint32_t milliseconds) { m_ItemReady.WaitFor(milliseconds); }

bool ZDirectResourceStreamer::Finish(int64_t budget) {
    if (m_aItems.IsEmpty()) return true;
    const int64_t start = platform::GetPerformanceCounter();
    const uint32_t count = m_aItems.Size();
    while (m_nInstalledCount < count) {
        if (budget >= 0 && platform::GetPerformanceCounter() - start >= budget) break;
        uint32_t position;
        {
            Lock guard(m_Lock);
            if (m_ReadyQueue.IsEmpty()) {
                // Everything prepared and nothing ready: the rest wait for each other in a cycle.
                if (m_nPreparedCount.load(std::memory_order_acquire) != count) break;
                uint32_t stuck = count;
                for (uint32_t i = 0; i < count && stuck == count; ++i) {
                    if (!m_aItems[i].m_bInstalled && m_aItems[i].m_nPending > 0) stuck = i;
                }
                if (stuck == count) break;
                m_aItems[stuck].m_nPending = 0;
                MakeReadyLocked(stuck);
            }
            position = *m_ReadyQueue.Front();
            m_ReadyQueue.PopFront();
        }
        const int64_t installStart = platform::GetPerformanceCounter();
        InstallItem(position);
        m_nInstallTime += platform::GetPerformanceCounter() - installStart;

        const int32_t index = m_aItems[position].m_nIndex;
        if (const TPair<int32_t, int32_t>* dependents = m_Dependents.FindValue(index)) {
            Lock guard(m_Lock);
            for (int32_t i = 0; i < dependents->m_key; ++i) {
                const uint32_t dependent = *m_ItemSlots.FindValue(m_aDependentsList[uint32_t(dependents->m_value + i)]);
                SDirectLoadItem& item = m_aItems[dependent];
                if (item.m_nPending > 0 && --item.m_nPending == 0 && item.m_bPrepared && !item.m_bInstalled) {
                    MakeReadyLocked(dependent);
                }
            }
        }
        ++m_nInstalledCount;
        if (m_Targets.FindValue(index) != nullptr && --m_nRemainingTargets == 0) break;
    }
    if (m_nInstalledCount < count) return false;
    m_BatchComplete.Wait();
    if (m_bHolding) m_pManager->ReleaseHold();
    m_bHolding = false;
    ResetBatch();
    return true;
}

void ZDirectResourceStreamer::InstallItem(uint32_t position) {
    SDirectLoadItem& item = m_aItems[position];
    item.m_bInstalled = true;
    SResourcePending* record = item.m_pRecord;
    item.m_pRecord = nullptr;
    ZResourceTable* table = m_pManager->GetTable();
    const int32_t index = item.m_nIndex;
    EResourceState gate = item.m_bFailed || record == nullptr ? RESOURCE_STATE_FAILED : table->GetReferencesState(index);
    if (gate == RESOURCE_STATE_FAILED) {
        table->SetState(index, RESOURCE_STATE_FAILED);
    } else {
        table->SetState(index, RESOURCE_STATE_INSTALLING);
        // Dependencies outside the batch that are still on their way: the manager waits for them.
        if (gate != RESOURCE_STATE_VALID || !m_pManager->InstallNow(*record)) {
            m_pManager->AddLoadedResource(std::move(*record));
        }
    }
    DeleteObject(record);
    table->ReleaseReference(index); // the reference Load took
}

void ZDirectResourceStreamer::ResetBatch() {
    Lock completionGuard(m_CompletionLock);
    ZResourceTable* table = m_pManager->GetTable();
    for (SDirectLoadItem& item : m_aItems) {
        DeleteObject(item.m_pRecord);
        MemFreeAny(item.m_pData);
        // An item never installed (a dropped batch) gives back the reference Load took.
        if (!item.m_bInstalled && !m_bPreloading) table->ReleaseReference(item.m_nIndex);
    }
    if (m_bHolding) m_pManager->ReleaseHold();
    m_bHolding = false;
    m_aItems.Clear();
    m_ItemSlots.Clear();
    m_Targets.Clear();
    m_nRemainingTargets = 0;
    m_Dependents.Clear();
    m_aDependentsList.Clear();
    {
        Lock guard(m_Lock);
        m_ReadyQueue.Clear();
    }
    for (platform::File*& file : m_aPackageFiles) {
        DeleteObject(file);
        file = nullptr;
    }
    m_nIssued.store(0, std::memory_order_release);
    m_nPrepared = 0;
    m_nPreparedCount.store(0, std::memory_order_release);
}
