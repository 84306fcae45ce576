#include "runtime/resource/ZResourceManager.h"

#include <algorithm>

#include "application/services/ApplicationOptions.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "runtime/core/configvars/GameplayConfigVars.h"
#include "runtime/resource/IPackageManager.h"
#include "runtime/resource/IResourceStreamer.h"
#include "runtime/resource/ZDirectResourceStreamer.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZPackageManagerBase.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

ZResourceManager* g_pResourceManager = nullptr;
std::atomic<uint32_t> g_nResourceMainThreadId{0};

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

// The position of the first element not less than value in a sorted id array.
uint32_t LowerBound(const TArray<ZRuntimeResourceID>& ids, const ZRuntimeResourceID& value) {
    uint32_t low = 0;
    uint32_t high = ids.Size();
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (ids[middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Inserts into a sorted id array unless present.
void InsertSorted(TArray<ZRuntimeResourceID>& ids, const ZRuntimeResourceID& value) {
    const uint32_t at = LowerBound(ids, value);
    if (at < ids.Size() && ids[at] == value) return;
    ids.Insert(ids.Begin() + at, value);
}

// Removes element i by moving the last element into its place.
template <typename T>
void RemoveSwap(TArray<T>& array, uint32_t i) {
    const uint32_t last = array.Size() - 1;
    if (i != last) array[i] = std::move(array[last]);
    array.PopBack();
}

bool IsInFlightState(int32_t state) { return state == RESOURCE_STATE_LOADING || state == RESOURCE_STATE_INSTALLING; }

} // namespace

ZResourceManager* GetResourceManager() { return g_pResourceManager; }
void SetResourceManager(ZResourceManager* manager) { g_pResourceManager = manager; }
uint32_t GetResourceMainThreadId() { return g_nResourceMainThreadId.load(std::memory_order_acquire); }
bool IsResourceMainThread() { return platform::GetCurrentThreadId() == GetResourceMainThreadId(); }

ZResourceManager* RegisterResourceInstaller(IResourceInstaller* installer, uint32_t type, ZResourceManager* manager) {
    if (manager == nullptr) manager = GetResourceManager();
    if (manager != nullptr) manager->RegisterInstaller(installer, type);
    return manager;
}

void UnregisterResourceInstaller(IResourceInstaller* installer, ZResourceManager* manager) {
    if (manager != nullptr && manager == GetResourceManager()) manager->UnregisterInstaller(installer);
}

uint32_t ZResourceManager::SFirstNotification::Hash() const {
    // FNV-1a over the id's folded word, continued over the listener's own hash.
    const uint32_t listenerHash = HashBytesFnv1a(&m_Listener, sizeof m_Listener);
    return HashUInt32Fnv1a(listenerHash, HashUInt32Fnv1a(m_ID.m_IDHigh ^ m_ID.m_IDLow));
}

ZResourceManager::ZResourceManager(ZResourceTable* table)
    : m_pTable(table), m_InstallWake(platform::EventReset::Auto) {
    m_bBudgetEnabled = GetApplicationOptionBool("NO_RESOURCEDB"_zs, false);
    m_bUsePackageFiles = table->UsesPackageFiles();
    g_nResourceMainThreadId.store(platform::GetCurrentThreadId(), std::memory_order_release);
    if (!m_InstallThread.Start(&InstallThreadEntry, this, 0, "ParallelInstallThread")) {
        platform::FatalExit("Resource manager: the install thread could not be started\n");
    }
}

ZResourceManager::~ZResourceManager() {
    m_bStopInstallThread.store(true, std::memory_order_release);
    m_InstallWake.Set();
    m_InstallThread.Join();
    {
        Lock guard(m_DirectLock);
        DeleteObject(std::exchange(m_pDirectStreamer, nullptr));
    }
    ClearQueues();
    FreePendingResources();
    {
        Lock guard(GetLock());
        TArray<int32_t> indices;
        for (const auto& pending : m_PendingReplacements) indices.PushBack(pending.m_key);
        m_PendingReplacements.Clear();
        m_nPendingReplacementCount.store(0, std::memory_order_release);
        for (const int32_t index : indices) m_pTable->ReleaseReference(index);
    }
    FreePendingResources();
    DestroyPackageManager();
    if (g_pResourceManager == this) g_pResourceManager = nullptr;
}

void ZResourceManager::SetStreamer(IResourceStreamer* streamer) {
    Lock guard(GetLock());
    m_pStreamer = streamer;
}

ZDirectResourceStreamer* ZResourceManager::GetDirectStreamer() {
    Lock guard(m_DirectLock);
    if (m_pDirectStreamer == nullptr) m_pDirectStreamer = NewObject<ZDirectResourceStreamer>(this);
    return m_pDirectStreamer;
}

void ZResourceManager::ClearQueues() {
    TArray<SResourcePending> dropped;
    {
        Lock guard(m_LoadedLock);
        for (SResourcePending& pending : m_aLoaded) dropped.PushBack(std::move(pending));
        m_aLoaded.Clear();
    }
    {
        Lock guard(m_ParallelLock);
        for (SResourcePending& pending : m_aParallelQueue) dropped.PushBack(std::move(pending));
        m_aParallelQueue.Clear();
    }
    for (SResourcePending& pending : m_aMainInstallQueue) dropped.PushBack(std::move(pending));
    m_aMainInstallQueue.Clear();
    for (SResourcePending& pending : m_aWaiting) dropped.PushBack(std::move(pending));
    m_aWaiting.Clear();
    dropped.Clear();
}

// ---- requests ----------------------------------------------------------------------------------

ZResourcePtr ZResourceManager::GetResourcePtrFromRuntimeResourceID(const ZRuntimeResourceID& id, int32_t priority) {
    if (!id.IsValid()) return ZResourcePtr();
    priority = priority < 0 ? 0 : priority > 255 ? 255 : priority;
    Lock guard(GetLock());
    int32_t index = m_pTable->FindIndexLocked(id);
    if (index < 0) index = m_pTable->CreateEntry(id);
    if (index < 0) return ZResourcePtr();
    SResourceTableEntry& entry = m_pTable->GetEntry(index);
    if (entry.GetState() != RESOURCE_STATE_UNKNOWN) {
        if (priority > entry.m_nPriority) {
            entry.m_nPriority = int16_t(priority);
            if (m_pStreamer != nullptr) m_pStreamer->OnPriorityRaised(index, priority);
        }
    } else {
        StreamResource(index, uint32_t(priority));
    }
    return ZResourcePtr::FromIndex(index);
}

void ZResourceManager::GetResourcePtr(ZResourcePtr& out, const ZRuntimeResourceID& id, int32_t priority) {
    ZResourcePtr pointer = GetResourcePtrFromRuntimeResourceID(id, priority);
    out.MoveAssign(pointer);
    if (!id.IsValid()) out.Release();
}

void ZResourceManager::GetResource(ZResourcePtr& out, const ZRuntimeResourceID& id, int32_t priority) {
    GetResourcePtr(out, id, priority);
}

void ZResourceManager::GetResources(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out,
                                    int32_t priority) {
    if (ids.IsEmpty()) return;
    out.Reset();
    if (UsesPackageFiles()) {
        RequestResourcesDirect(ids, out, 0);
        return;
    }
    out.Reserve(ids.Size());
    for (const ZRuntimeResourceID& id : ids) out.PushBack(GetResourcePtrFromRuntimeResourceID(id, priority));
}

ZResourcePtr ZResourceManager::LoadResourceBlocking(const ZRuntimeResourceID& id) {
    ZResourcePtr pointer = GetResourcePtrFromRuntimeResourceID(id, 255);
    while (IsInFlightState(pointer.GetState())) {
        Update(false, 0.0f);
        if (IsInFlightState(pointer.GetState())) platform::SleepMilliseconds(1);
    }
    return pointer;
}

void ZResourceManager::LoadResourcesBlocking(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out) {
    const uint32_t first = out.Size();
    out.Reserve(first + ids.Size());
    for (const ZRuntimeResourceID& id : ids) out.PushBack(GetResourcePtrFromRuntimeResourceID(id, 255));
    for (uint32_t i = 0; i < ids.Size(); ++i) {
        if (!out[first + i].IsNull()) {
            ZResourcePtr waited = LoadResourceBlocking(ids[i]);
        }
    }
}

ZResourcePtr ZResourceManager::GetResourcePtrDirect(const ZRuntimeResourceID& id, int32_t mode) {
    if (!UsesPackageFiles()) return LoadResourceBlocking(id);
    TArray<ZRuntimeResourceID> ids;
    ids.PushBack(id);
    TArray<ZResourcePtr> pointers;
    RequestResourcesDirect(ids, pointers, mode);
    return pointers.IsEmpty() ? ZResourcePtr() : std::move(pointers[0]);
}

void ZResourceManager::RequestResourcesDirect(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out,
                                              int32_t mode) {
    if (ids.IsEmpty()) return;
    if (!UsesPackageFiles()) {
        LoadResourcesBlocking(ids, out);
        return;
    }
    TArray<int32_t> unknown;
    {
        Lock guard(GetLock());
        out.Reserve(out.Size() + ids.Size());
        for (const ZRuntimeResourceID& id : ids) {
            if (!id.IsValid()) {
                out.PushBack(ZResourcePtr());
                continue;
            }
            int32_t index = m_pTable->FindIndexLocked(id);
            if (index < 0) index = m_pTable->CreateEntry(id);
            if (index < 0) {
                out.PushBack(ZResourcePtr());
                continue;
            }
            SResourceTableEntry& entry = m_pTable->GetEntry(index);
            if (entry.GetState() == RESOURCE_STATE_UNKNOWN) {
                unknown.PushBack(index);
            } else if (entry.m_nPriority < 255) {
                entry.m_nPriority = 255;
            }
            out.PushBack(ZResourcePtr::FromIndex(index));
        }
    }
    if (!unknown.IsEmpty()) GetDirectStreamer()->Load(unknown, mode);
    if (mode != 2) m_bDirectRequestsPending.store(true, std::memory_order_release);
}

bool ZResourceManager::WaitForDirectRequests(uint32_t milliseconds) {
    if (!UsesPackageFiles()) return true;
    const int64_t ticks = int64_t(milliseconds) * platform::GetPerformanceFrequency() / 1000;
    const bool done = GetDirectStreamer()->Finish(ticks);
    if (done) ClearDirectRequestsPending();
    return done;
}

bool ZResourceManager::WaitForDirectRequestsUntilDone() {
    if (!UsesPackageFiles()) {
        ClearDirectRequestsPending();
        return false;
    }
    ZDirectResourceStreamer* direct = GetDirectStreamer();
    while (!direct->Finish(-1)) direct->WaitForProgress(10);
    ClearDirectRequestsPending();
    return true;
}

void ZResourceManager::ReleaseDirectPreloads() {
    Lock guard(m_DirectLock);
    if (m_pDirectStreamer != nullptr) m_pDirectStreamer->FreePreloaded();
}

void ZResourceManager::PreloadDirect(const TArray<TArray<ZRuntimeResourceID>>& groups) {
    if (UsesPackageFiles()) GetDirectStreamer()->Preload(groups);
}

void ZResourceManager::StopDirectPreloading() {
    Lock guard(m_DirectLock);
    if (m_pDirectStreamer != nullptr) m_pDirectStreamer->StopPreloading();
}

// ---- installers --------------------------------------------------------------------------------

void ZResourceManager::RegisterInstaller(IResourceInstaller* installer, uint32_t type) {
    Lock guard(GetLock());
    m_Installers.Insert(type, installer);
}

void ZResourceManager::UnregisterInstaller(IResourceInstaller* installer) {
    ProcessDeferredReleases();
    Lock guard(GetLock());
    for (auto it = m_Installers.Begin(); it != m_Installers.End();) {
        if (it->m_value == installer) {
            it = m_Installers.Erase(it);
        } else {
            ++it;
        }
    }
}

IResourceInstaller* ZResourceManager::GetInstaller(uint32_t type) {
    Lock guard(GetLock());
    IResourceInstaller* const* installer = m_Installers.FindValue(type);
    return installer != nullptr ? *installer : nullptr;
}

// ---- per-frame work ------------------------------------------------------------------------------

void ZResourceManager::UpdateMainLoop() {
    if (m_pStreamer != nullptr) m_pStreamer->UpdateStatistics();
    Update(true, m_bBudgetEnabled ? m_fInstallBudget : 0.0f);
}

void ZResourceManager::Update(bool mainLoop, float budgetMilliseconds) {
    FreePendingResources();
    ProcessReloads();
    InstallPass(budgetMilliseconds);
    if (mainLoop) NotificationPass();
    if (GetInFlightCount() == 0) {
        if (!m_bIdleLatch) {
            m_bIdleLatch = true;
            m_IdleEvent.Invoke();
        }
    } else {
        m_bIdleLatch = false;
    }
    if (g_resource_printContainer.m_nValue != 0) {
        g_resource_printContainer.m_nValue = 0;
        m_pTable->PrintStatus();
    }
}

void ZResourceManager::FreePendingResources() {
    struct SFreed {
        ZRuntimeResourceID m_ID;
        void* m_pObject;
        uint32_t m_nType;
    };
    TArray<SFreed> freed;
    {
        Lock guard(GetLock());
        while (!m_PendingFree.IsEmpty()) {
            TArray<int32_t> indices;
            indices.Reserve(m_PendingFree.Count());
            for (const auto& pending : m_PendingFree) indices.PushBack(pending.m_key);
            m_PendingFree.Clear();
            for (const int32_t index : indices) {
                if (!m_pTable->IsValidIndex(index)) continue;
                const SResourceTableEntry& entry = m_pTable->GetEntry(index);
                if (entry.GetRefCount() != 0) continue;
                freed.PushBack({entry.m_ID, entry.GetInstalledObject(), entry.m_nType});
                // Resetting releases the entry's held references, which may queue more frees.
                m_pTable->ResetEntry(index);
            }
            if (IsHoldingReleases()) break;
        }
    }
    for (const SFreed& item : freed) {
        if (item.m_pObject == nullptr) continue;
        IResourceInstaller* installer = GetInstaller(item.m_nType);
        if (installer != nullptr) {
            installer->ReleaseResource(item.m_ID, item.m_pObject, item.m_nType);
        } else {
            platform::DebugOutputF("Resource '%s': no installer of its type releases its object\n",
                                   item.m_ID.ToString().CStr());
        }
    }
    const int32_t pending = GetPendingReplacementCount();
    if (pending == 0 && m_nLastPendingReplacementCount != 0) m_pTable->RetargetReplacedReferences(false);
    m_nLastPendingReplacementCount = pending;
}

ZResourceManager::EDispatch ZResourceManager::ClassifyLocked(const SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    if (index < 0) return DISPATCH_FAILED;
    switch (m_pTable->GetReferencesState(index)) {
    case RESOURCE_STATE_VALID: return DISPATCH_READY;
    case RESOURCE_STATE_FAILED: return DISPATCH_FAILED;
    default: return DISPATCH_WAITING;
    }
}

void ZResourceManager::FailResource(int32_t index) {
    if (index >= 0) m_pTable->SetState(index, RESOURCE_STATE_FAILED);
}

void ZResourceManager::Dispatch(SResourcePending& pending, EDispatch state) {
    const int32_t index = pending.GetIndex();
    switch (state) {
    case DISPATCH_READY: {
        IResourceInstaller* installer = GetInstaller(m_pTable->GetEntry(index).m_nType);
        if (installer == nullptr) {
            // A type without an installer fails its resource rather than reaching a null installer.
            FailResource(index);
        } else if (installer->MustInstallOnMainThread() || !installer->CanInstallOnInstallThread()) {
            m_aMainInstallQueue.PushBack(std::move(pending));
        } else {
            {
                Lock guard(m_ParallelLock);
                m_aParallelQueue.PushBack(std::move(pending));
            }
            m_InstallWake.Set();
        }
        break;
    }
    case DISPATCH_FAILED: FailResource(index); break;
    case DISPATCH_WAITING: m_aWaiting.PushBack(std::move(pending)); break;
    }
}

void ZResourceManager::AfterInstall(const SResourcePending& pending) {
    if (pending.GetIndex() >= 0) m_pTable->ReleaseDependencies(pending.GetIndex(), false);
}

void ZResourceManager::InstallPass(float budgetMilliseconds) {
    const int64_t start = platform::GetPerformanceCounter();
    if (m_pStreamer != nullptr) m_pStreamer->Pump();

    TArray<SResourcePending> taken;
    {
        Lock guard(m_LoadedLock);
        taken = std::move(m_aLoaded);
    }
    TArray<uint8_t> states;
    states.Resize(taken.Size());
    {
        Lock guard(GetLock());
        for (uint32_t i = 0; i < taken.Size(); ++i) states[i] = uint8_t(ClassifyLocked(taken[i]));
    }
    for (uint32_t i = 0; i < taken.Size(); ++i) Dispatch(taken[i], EDispatch(states[i]));
    if (m_pStreamer != nullptr) m_pStreamer->Wake();
    taken.Clear();

    // Main-thread installs in the order the resources arrived, within the budget. The queue is
    // taken out before the installs, so an install that runs an update of its own (a blocking
    // load) never sees a record twice; what it queues meanwhile follows what is left of this
    // pass, and the records whose installer said "not now" come last.
    TArray<SResourcePending> queue = std::move(m_aMainInstallQueue);
    m_aMainInstallQueue.Clear();
    TArray<SResourcePending> retry;
    const int64_t budgetTicks = int64_t(double(budgetMilliseconds) * double(platform::GetPerformanceFrequency()) / 1000.0);
    uint32_t next = 0;
    while (next < queue.Size()) {
        SResourcePending record = std::move(queue[next++]);
        const EInstallResult result = TryInstall(record);
        if (result == INSTALL_NO_INSTALLER) {
            FailResource(record.GetIndex());
        } else if (result == INSTALL_NOT_NOW) {
            retry.PushBack(std::move(record));
        }
        if (budgetMilliseconds > 0.0f && platform::GetPerformanceCounter() - start > budgetTicks) break;
    }
    TArray<SResourcePending> queuedMeanwhile = std::move(m_aMainInstallQueue);
    m_aMainInstallQueue.Clear();
    for (uint32_t i = next; i < queue.Size(); ++i) m_aMainInstallQueue.PushBack(std::move(queue[i]));
    for (SResourcePending& record : queuedMeanwhile) m_aMainInstallQueue.PushBack(std::move(record));
    for (SResourcePending& record : retry) m_aMainInstallQueue.PushBack(std::move(record));

    // Waiting records whose install dependencies settled, from the last to the first.
    for (uint32_t i = m_aWaiting.Size(); i-- > 0;) {
        EDispatch state;
        {
            Lock guard(GetLock());
            state = ClassifyLocked(m_aWaiting[i]);
        }
        if (state == DISPATCH_WAITING) continue;
        SResourcePending record = std::move(m_aWaiting[i]);
        RemoveSwap(m_aWaiting, i);
        Dispatch(record, state);
    }
}

uint32_t ZResourceManager::InstallThreadEntry(void* manager) {
    static_cast<ZResourceManager*>(manager)->InstallThread();
    return 0;
}

void ZResourceManager::InstallThread() {
    for (;;) {
        m_InstallWake.Wait();
        if (m_bStopInstallThread.load(std::memory_order_acquire)) break;
        TArray<SResourcePending> records;
        {
            Lock guard(m_ParallelLock);
            records = std::move(m_aParallelQueue);
        }
        for (SResourcePending& record : records) {
            // A record whose installer answers "not now" here is dropped.
            if (TryInstall(record) == INSTALL_NO_INSTALLER) FailResource(record.GetIndex());
        }
        records.Clear();
    }
}

ZResourceManager::EInstallResult ZResourceManager::TryInstall(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    IResourceInstaller* installer = index >= 0 ? GetInstaller(m_pTable->GetEntry(index).m_nType) : nullptr;
    if (installer == nullptr) return INSTALL_NO_INSTALLER;
    if (!installer->Install(pending)) return INSTALL_NOT_NOW;
    AfterInstall(pending);
    return INSTALL_DONE;
}

bool ZResourceManager::InstallNow(SResourcePending& pending) { return TryInstall(pending) == INSTALL_DONE; }

void ZResourceManager::StreamResource(int32_t index, uint32_t priority) {
    Lock guard(GetLock());
    if (m_pStreamer != nullptr) {
        m_pStreamer->StreamResource(index, priority);
    } else if (m_pTable->GetState(index) == RESOURCE_STATE_UNKNOWN) {
        FailResource(index);
    }
}

void ZResourceManager::AddLoadedResource(SResourcePending&& pending) {
    Lock guard(m_LoadedLock);
    m_aLoaded.PushBack(std::move(pending));
}

// ---- releases ----------------------------------------------------------------------------------

void ZResourceManager::OnResourceUnreferenced(int32_t index) {
    Lock guard(GetLock());
    if (!m_pTable->IsValidIndex(index)) return;
    const SResourceTableEntry& entry = m_pTable->GetEntry(index);
    if (entry.GetRefCount() != 0) return;
    if (IsHoldingReleases()) {
        m_aDeferredReleases.PushBack(index);
        return;
    }
    void* object = entry.GetInstalledObject();
    if (object != nullptr && entry.m_nType != 0) {
        IResourceInstaller* const* installer = m_Installers.FindValue(entry.m_nType);
        if (installer != nullptr) (*installer)->OnResourceUnreferenced(index, object, entry.m_nType);
    }
    const int32_t replacement = entry.GetReplacement();
    if (replacement >= 0) RemovePendingReplacement(replacement);
    m_PendingFree.InsertIfAbsent(index, 1);
}

void ZResourceManager::HoldReleases() {
    if (!IsHoldingReleases()) ProcessDeferredReleases();
    m_nHoldCount.fetch_add(1, std::memory_order_acq_rel);
}

void ZResourceManager::ReleaseHold() {
    int32_t count = m_nHoldCount.load(std::memory_order_acquire);
    while (count > 0 && !m_nHoldCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
    }
    if (count == 1) ProcessDeferredReleases();
}

void ZResourceManager::ReleaseAllHolds() {
    while (IsHoldingReleases()) ReleaseHold();
    ProcessDeferredReleases();
}

void ZResourceManager::ProcessDeferredReleases(int32_t) {
    {
        Lock guard(GetLock());
        // Taken out first: an index deferred again meanwhile lands in the fresh list.
        TArray<int32_t> deferred = std::move(m_aDeferredReleases);
        for (const int32_t index : deferred) OnResourceUnreferenced(index);
    }
    for (;;) {
        {
            Lock guard(GetLock());
            if (m_PendingFree.IsEmpty()) break;
        }
        FreePendingResources();
        if (IsHoldingReleases()) break;
    }
}

void ZResourceManager::AddPendingReplacement(int32_t index) {
    Lock guard(GetLock());
    if (m_PendingReplacements.FindValue(index) != nullptr) return;
    m_pTable->AddReference(index);
    m_PendingReplacements.Insert(index, 1);
    m_nPendingReplacementCount.fetch_add(1, std::memory_order_acq_rel);
}

void ZResourceManager::RemovePendingReplacement(int32_t index) {
    Lock guard(GetLock());
    if (!m_PendingReplacements.Erase(index)) return;
    m_nPendingReplacementCount.fetch_sub(1, std::memory_order_acq_rel);
    m_pTable->ReleaseReference(index);
}

// ---- states ------------------------------------------------------------------------------------

void ZResourceManager::UpdateStatusCounters(int32_t index, int32_t oldState, int32_t newState) {
    switch (oldState) {
    case RESOURCE_STATE_LOADING: m_nLoadingCount.fetch_sub(1, std::memory_order_acq_rel); break;
    case RESOURCE_STATE_INSTALLING: m_nInstallingCount.fetch_sub(1, std::memory_order_acq_rel); break;
    case RESOURCE_STATE_FAILED: m_nFailedCount.fetch_sub(1, std::memory_order_acq_rel); break;
    case RESOURCE_STATE_VALID: m_nValidCount.fetch_sub(1, std::memory_order_acq_rel); break;
    default: break;
    }
    // In flight: from entering Loading until the resource leaves Loading and Installing.
    const bool wasInFlight = IsInFlightState(oldState);
    switch (newState) {
    case RESOURCE_STATE_LOADING:
        m_nLoadingCount.fetch_add(1, std::memory_order_acq_rel);
        if (!wasInFlight) m_nInFlightCount.fetch_add(1, std::memory_order_acq_rel);
        break;
    case RESOURCE_STATE_INSTALLING:
        m_nInstallingCount.fetch_add(1, std::memory_order_acq_rel);
        if (!wasInFlight) m_nInFlightCount.fetch_add(1, std::memory_order_acq_rel);
        break;
    case RESOURCE_STATE_FAILED: {
        m_nFailedCount.fetch_add(1, std::memory_order_acq_rel);
        if (wasInFlight) m_nInFlightCount.fetch_sub(1, std::memory_order_acq_rel);
        const int32_t newest = m_pTable->FindIndex(m_pTable->GetEntry(index).m_ID);
        if (newest >= 0) RemovePendingReplacement(newest);
        break;
    }
    case RESOURCE_STATE_VALID:
        m_nValidCount.fetch_add(1, std::memory_order_acq_rel);
        if (wasInFlight) m_nInFlightCount.fetch_sub(1, std::memory_order_acq_rel);
        break;
    default:
        if (wasInFlight) m_nInFlightCount.fetch_sub(1, std::memory_order_acq_rel);
        break;
    }
}

void ZResourceManager::InsertRuntimeResourceID(const ZRuntimeResourceID& id) {
    Lock guard(m_IdLock);
    InsertSorted(m_aInstalledIds, id);
}

bool ZResourceManager::ReinstallResource(int32_t index) {
    Lock guard(GetLock());
    if (!m_pTable->IsValidIndex(index)) return false;
    SResourceTableEntry& entry = m_pTable->GetEntry(index);
    const EResourceState state = entry.GetState();
    if ((state != RESOURCE_STATE_VALID && state != RESOURCE_STATE_FAILED) || entry.GetReplacement() >= 0) return false;
    IResourceInstaller* const* found = m_Installers.FindValue(entry.m_nType);
    if (found == nullptr) return true;
    IResourceInstaller* installer = *found;
    m_pTable->ReleaseDependencies(index, true);
    m_pTable->SetState(index, RESOURCE_STATE_UNKNOWN);
    void* object = entry.m_pInstalledObject.exchange(nullptr, std::memory_order_acq_rel);
    if (object != nullptr) installer->ReleaseResource(entry.m_ID, object, entry.m_nType);
    StreamResource(index, 255);
    return true;
}

ZString ZResourceManager::GetStatisticsText() const {
    return "stats not available in GAMERELEASE builds"_zs;
}

// ---- listeners and reloads -----------------------------------------------------------------------

void ZResourceManager::AddResourceListener(const ZRuntimeResourceID& id, const ZResourceListener& listener) {
    {
        Lock guard(m_ListenerLock);
        TArray<ZResourceListener>& listeners = m_Listeners[id];
        if (!listeners.Contains(listener)) listeners.PushBack(listener);
    }
    {
        Lock guard(m_IdLock);
        const SFirstNotification pair{id, listener};
        if (!m_aFirstNotifications.Contains(pair)) m_aFirstNotifications.PushBack(pair);
    }
}

void ZResourceManager::RemoveResourceListener(const ZRuntimeResourceID& id, const ZResourceListener& listener) {
    bool removed = false;
    {
        Lock guard(m_ListenerLock);
        TArray<ZResourceListener>* listeners = m_Listeners.FindValue(id);
        if (listeners != nullptr) {
            removed = listeners->Remove(listener);
            if (listeners->IsEmpty()) m_Listeners.Erase(id);
        }
    }
    if (!removed) return;
    // A notification pass looks every listener up again right before calling it.
    Lock guard(m_IdLock);
    m_aFirstNotifications.Remove(SFirstNotification{id, listener});
}

void ZResourceManager::CompactResourceListeners() {
    Lock guard(m_ListenerLock);
    m_Listeners.Rehash(m_Listeners.Count());
}

bool ZResourceManager::IsListening(const ZRuntimeResourceID& id, const ZResourceListener& listener) {
    Lock guard(m_ListenerLock);
    const TArray<ZResourceListener>* listeners = m_Listeners.FindValue(id);
    return listeners != nullptr && listeners->Contains(listener);
}

void ZResourceManager::NotificationPass() {
    // The notify lock is the outer lock of the pass: the listener and id locks are only taken
    // inside it (never the other way round), so listeners may add and remove listeners. Each
    // listener is looked up again right before its call, so one removed meanwhile (by a callback
    // or by another thread) is not called.

    // 1. The first call of each newly added listener, one pair at a time.
    for (;;) {
        Lock notify(m_NotifyLock);
        SFirstNotification pair;
        {
            Lock guard(m_IdLock);
            if (m_aFirstNotifications.IsEmpty()) {
                m_aFirstNotifications.Clear();
                break;
            }
            pair = m_aFirstNotifications[0];
            m_aFirstNotifications.EraseAt(m_aFirstNotifications.Begin());
        }
        if (IsListening(pair.m_ID, pair.m_Listener)) pair.m_Listener(&pair.m_ID);
    }

    // 2. The listeners of every id that became Valid or was reloaded, in id order.
    TArray<ZRuntimeResourceID> installed;
    {
        Lock guard(m_IdLock);
        installed = std::move(m_aInstalledIds);
    }
    for (const ZRuntimeResourceID& id : installed) {
        Lock notify(m_NotifyLock);
        TArray<ZResourceListener> local;
        {
            Lock guard(m_ListenerLock);
            const TArray<ZResourceListener>* listeners = m_Listeners.FindValue(id);
            if (listeners == nullptr || listeners->IsEmpty()) continue;
            local = *listeners;
        }
        m_NotifyingId = id;
        for (const ZResourceListener& listener : local) {
            if (IsListening(id, listener)) listener(&id);
        }
        m_NotifyingId = ZRuntimeResourceID::Invalid();
    }

    // 3. The installed event, when anything was installed.
    if (!installed.IsEmpty()) {
        ZEvent<void()> event;
        {
            Lock guard(GetLock());
            event = m_InstalledEvent;
        }
        event.Invoke();
    }
}

void ZResourceManager::ReloadResource(const ZRuntimeResourceID& id) {
    if (!id.IsValid()) return;
    InsertSorted(m_aReloadIds, id);
    m_bReloadDelay = true;
}

void ZResourceManager::CollectDependents(const ZRuntimeResourceID& root, THashMap<ZRuntimeResourceID, uint8_t>& set,
                                         TArray<ZRuntimeResourceID>& order) {
    TArray<ZRuntimeResourceID> stack;
    stack.PushBack(root);
    TArray<int32_t> targets;
    while (!stack.IsEmpty()) {
        const ZRuntimeResourceID id = stack.Back();
        stack.PopBack();
        const int32_t count = m_pTable->GetEntryCount();
        for (int32_t index = 0; index < count; ++index) {
            Lock guard(GetLock());
            const SResourceTableEntry& entry = m_pTable->GetEntry(index);
            const EResourceState state = entry.GetState();
            if (state == RESOURCE_STATE_FAILED || (entry.GetRefCount() == 0 && state != RESOURCE_STATE_VALID)) continue;
            if (set.FindValue(entry.m_ID) != nullptr) continue;
            m_pTable->GetInstallReferences(index, targets);
            for (const int32_t target : targets) {
                if (target >= 0 && m_pTable->GetEntry(target).m_ID == id) {
                    set.Insert(entry.m_ID, 1);
                    order.PushBack(entry.m_ID);
                    stack.PushBack(entry.m_ID);
                    break;
                }
            }
        }
    }
}

void ZResourceManager::ProcessReloads() {
    if (m_aReloadIds.IsEmpty()) return;
    if (m_bReloadDelay) {
        m_bReloadDelay = false;
        return;
    }
    THashMap<ZRuntimeResourceID, uint8_t> set;
    TArray<ZRuntimeResourceID> order;
    for (const ZRuntimeResourceID& id : m_aReloadIds) {
        if (set.FindValue(id) != nullptr) continue;
        set.Insert(id, 1);
        order.PushBack(id);
        CollectDependents(id, set, order);
    }
    m_aReloadIds.Clear();

    TArray<int32_t> created;
    for (const ZRuntimeResourceID& id : order) {
        Lock guard(GetLock());
        const int32_t old = m_pTable->FindIndexLocked(id);
        const bool referenced = old >= 0 && m_pTable->GetEntry(old).GetRefCount() != 0;
        const bool tracked = referenced && m_pTable->GetEntry(old).GetState() != RESOURCE_STATE_FAILED;
        const int32_t index = m_pTable->CreateEntry(id);
        if (index < 0) continue;
        if (old >= 0) {
            // A resource that lies in a package is read from the same place again.
            m_pTable->CopyPackageLocation(old, index);
            if (!referenced) {
                SResourceTableEntry& entry = m_pTable->GetEntry(old);
                m_pTable->ReleaseDependencies(old, true);
                entry.m_nDataSize = 0;
                entry.m_nDataOffset = 0;
                entry.m_nFirstReference = -1;
                entry.m_nReferenceCount = -1;
                entry.m_nType = 0;
            }
        }
        if (tracked) AddPendingReplacement(index);
        InsertRuntimeResourceID(id);
        created.PushBack(index);
    }
    for (const int32_t index : created) StreamResource(index, 0);
}

// ---- languages -----------------------------------------------------------------------------------

int32_t ZResourceManager::FindLanguage(const ZString& code) const {
    for (uint32_t i = 0; i < m_aLanguages.Size(); ++i) {
        if (m_aLanguages[i] == code) return int32_t(i);
    }
    return -1;
}

ZString ZResourceManager::GetPackageLanguage() const {
    return m_nPackageLanguage < m_aLanguages.Size() ? m_aLanguages[m_nPackageLanguage] : ZString();
}

ZString ZResourceManager::GetTextLanguage() const {
    return m_nTextLanguage < m_aLanguages.Size() ? m_aLanguages[m_nTextLanguage] : ZString();
}

void ZResourceManager::SetTextLanguage(const ZString& code) {
    int32_t position = FindLanguage(code);
    if (position < 0) position = 0;
    if (uint32_t(position) == m_nTextLanguage) return;
    m_nTextLanguage = uint32_t(position);
    TArray<int32_t> indices;
    {
        Lock guard(GetLock());
        for (const auto& pair : m_LanguageResources) indices.PushBack(pair.m_value);
    }
    for (const int32_t index : indices) ReinstallResource(index);
    for (const int32_t index : indices) {
        if (!m_pTable->IsValidIndex(index)) continue;
        ZResourcePtr loaded = LoadResourceBlocking(m_pTable->GetEntry(index).m_ID);
    }
}

void ZResourceManager::RegisterLanguageResource(const ZRuntimeResourceID& id, int32_t index, void* object) {
    Lock guard(GetLock());
    m_LanguageResources.Insert(id, index);
    if (object != nullptr) m_LanguageObjects.Insert(index, object);
}

void* ZResourceManager::UnregisterLanguageResource(const ZRuntimeResourceID& id) {
    Lock guard(GetLock());
    const int32_t* index = m_LanguageResources.FindValue(id);
    if (index == nullptr) return nullptr;
    const int32_t position = *index;
    m_LanguageResources.Erase(id);
    void** object = m_LanguageObjects.FindValue(position);
    if (object == nullptr) return nullptr;
    void* result = *object;
    m_LanguageObjects.Erase(position);
    return result;
}

void* ZResourceManager::FindLanguageObject(int32_t index) {
    Lock guard(GetLock());
    void** object = m_LanguageObjects.FindValue(index);
    return object != nullptr ? *object : nullptr;
}

// ---- global resource slots ----------------------------------------------------------------------

void ZResourceManager::RegisterGlobalResourceSlots(const ZString& name, const TArray<ZResourcePtr*>& slots) {
    Lock guard(GetLock());
    for (SGlobalSlots& group : m_aGlobalSlots) {
        if (group.m_sName == name) {
            group.m_aSlots = slots;
            return;
        }
    }
    m_aGlobalSlots.PushBack(SGlobalSlots{name, slots});
}

ZResourcePtr* ZResourceManager::GetGlobalResourceSlot(const ZString& name, uint32_t index) {
    Lock guard(GetLock());
    for (SGlobalSlots& group : m_aGlobalSlots) {
        if (group.m_sName == name) return index < group.m_aSlots.Size() ? group.m_aSlots[index] : nullptr;
    }
    return nullptr;
}

void ZResourceManager::SetGlobalResourceSlot(const ZString& name, uint32_t index, ZResourcePtr& pointer) {
    if (ZResourcePtr* slot = GetGlobalResourceSlot(name, index)) {
        *slot = pointer;
    }
    pointer.Release();
}

void ZResourceManager::ReleaseGlobalResourceSlots() {
    Lock guard(GetLock());
    for (SGlobalSlots& group : m_aGlobalSlots) {
        for (ZResourcePtr* slot : group.m_aSlots) {
            if (slot != nullptr) slot->Release();
        }
    }
    for (const SModuleResourceList& list : m_aModuleLists) {
        for (ZResourcePtr* const* at = list.m_pBegin; at != list.m_pEnd; ++at) {
            if (*at != nullptr) (*at)->Release();
        }
    }
    m_aGlobalSlots.Clear();
    m_aModuleLists.Clear();
}

void ZResourceManager::SetModuleResourceList(const ZString& moduleName, ZResourcePtr* const* begin,
                                             ZResourcePtr* const* end) {
    Lock guard(GetLock());
    for (SModuleResourceList& list : m_aModuleLists) {
        if (list.m_sName == moduleName) {
            list.m_pBegin = begin;
            list.m_pEnd = end;
            return;
        }
    }
    m_aModuleLists.PushBack(SModuleResourceList{moduleName, begin, end});
}

void ZResourceManager::SetLanguages(const TArray<ZString>& codes) {
    m_aLanguages = codes;
    DestroyPackageManager();
    const ZLocalResourceFileMediator* mediator = GetResourceFileMediator();
    const ZString folder = mediator != nullptr ? mediator->GetRuntimeFolder() : ZLocalResourceFileMediator().GetRuntimeFolder();
    m_pPackageManager = NewObject<ZPackageManagerBase>(folder);
}

void ZResourceManager::SetPackageLanguage(const ZString& code) {
    // An absent code (-1) always counts as a change.
    const int32_t position = FindLanguage(code);
    if (position == int32_t(m_nPackageLanguage)) return;
    m_nPackageLanguage = position >= 0 ? uint32_t(position) : 0;
    if (m_pPackageManager != nullptr) m_pPackageManager->ResetMounts();
}

void ZResourceManager::DestroyPackageManager() {
    DeleteObject(std::exchange(m_pPackageManager, nullptr));
}

IPackageManager* GetPackageManager() {
    ZResourceManager* manager = GetResourceManager();
    return manager != nullptr ? manager->GetPackageManager() : nullptr;
}
