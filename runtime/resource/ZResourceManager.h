#pragma once
// ZResourceManager: the one object through which the program asks for resources.
//
// It turns requests for runtime ids into counted ZResourcePtrs, hands entries that are not loaded
// to the streamer (IResourceStreamer), receives their data (the loaded list), waits until their
// install dependencies are Valid, installs them through the installer of their type on the main
// thread (within a time budget) or on its install thread "ParallelInstallThread", frees resources
// whose last reference went (on the next update, or later while releases are held), calls
// resource listeners on the main thread, reloads resources on request, and keeps the language
// choice, the global resource slots and the counters of resources by state.
//
// Locks (outer first): the notify lock (held while listeners run), then the main lock, the listener
// lock or the id lock; the main lock, then the id lock (a state change records an id) or the
// streamer's own lock. The loaded lock and the parallel lock are taken alone. The main lock is the
// resource table's (recursive); no manager lock but the notify lock is held while installers
// install or listeners run, except that OnResourceUnreferenced of an installer runs under the main
// lock. Update (and the blocking loads that run it) must not run on two threads at the same time.
#include <atomic>
#include <cstdint>

#include "platform/os/Event.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/containers/ZEvent.h"
#include "platform/os/Thread.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class IResourceStreamer;
class IPackageManager;
class ZDirectResourceStreamer;

// A resource listener: called on the main thread with the address of the resource's id.
using ZResourceListener = ZDelegate<void(const ZRuntimeResourceID*)>;

class ZResourceManager : public IComponentInterface {
public:
    static constexpr float kDefaultInstallBudget = 30.0f;

    // Works on the table (which must outlive it). Reads "NO_RESOURCEDB" (budget enabled) and
    // "USE_PACKAGE_FILES" from the application options, remembers the calling thread as the main
    // thread and starts the install thread.
    explicit ZResourceManager(ZResourceTable* table);
    // Stops and joins the install thread, drops the queues (releasing their references) and frees
    // what is pending.
    ~ZResourceManager() override;
    ZResourceManager(const ZResourceManager&) = delete;
    ZResourceManager& operator=(const ZResourceManager&) = delete;

    // IComponentInterface: not reference counted.
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZResourceManager>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return type == TypeOf<ZResourceManager>() ? this : nullptr; }

    ZResourceTable* GetTable() const { return m_pTable; }
    // The streamer entries are handed to (not owned; set before the first request).
    void SetStreamer(IResourceStreamer* streamer);
    IResourceStreamer* GetStreamer() const { return m_pStreamer; }

    // ---- requests --------------------------------------------------------------------------

    // The id's entry, created when new and streamed when Unknown (a Failed entry is not asked
    // for again); a request for an entry that left Unknown raises its stored priority. The
    // pointer holds one reference; the invalid id gives an empty pointer. priority is 0-255.
    ZResourcePtr GetResourcePtrFromRuntimeResourceID(const ZRuntimeResourceID& id, int32_t priority = 0);
    void GetResourcePtr(ZResourcePtr& out, const ZRuntimeResourceID& id, int32_t priority = 0);
    void GetResource(ZResourcePtr& out, const ZRuntimeResourceID& id, int32_t priority = 0);
    // One pointer per id, in order (output replaced): requested together, through the direct
    // requests when package files are used.
    void GetResources(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out, int32_t priority = 0);
    // Requests with priority 255 and runs Update on this thread until the entry is Unknown,
    // Failed or Valid.
    ZResourcePtr LoadResourceBlocking(const ZRuntimeResourceID& id);
    // Requests every id first (pointers appended), then waits for each in order.
    void LoadResourcesBlocking(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out);

    bool UsesPackageFiles() const { return m_bUsePackageFiles; }
    // Direct requests: with package files they go to the direct streamer (ZDirectResourceStreamer);
    // without, they are blocking loads.
    ZResourcePtr GetResourcePtrDirect(const ZRuntimeResourceID& id, int32_t mode);
    void RequestResourcesDirect(const TArray<ZRuntimeResourceID>& ids, TArray<ZResourcePtr>& out, int32_t mode);
    bool WaitForDirectRequests(uint32_t milliseconds);
    bool WaitForDirectRequestsUntilDone();
    void ReleaseDirectPreloads();
    void PreloadDirect(const TArray<TArray<ZRuntimeResourceID>>& groups);
    void StopDirectPreloading();
    bool IsDirectRequestsPending() const { return m_bDirectRequestsPending.load(std::memory_order_acquire); }
    void ClearDirectRequestsPending() { m_bDirectRequestsPending.store(false, std::memory_order_release); }

    // ---- installers ------------------------------------------------------------------------

    // Enters the installer for the type (replacing one registered before for it).
    void RegisterInstaller(IResourceInstaller* installer, uint32_t type);
    // Processes deferred releases, then removes every type mapped to the installer.
    void UnregisterInstaller(IResourceInstaller* installer);
    // The installer of the type, or null.
    IResourceInstaller* GetInstaller(uint32_t type);

    // ---- per-frame work ----------------------------------------------------------------------

    // Once per frame from the main loop: Update with main loop true and the install budget (when
    // budgeting is enabled, else no limit).
    void UpdateMainLoop();
    // Frees pending resources, handles reload requests, runs the install pass (budget in
    // milliseconds, 0 for none), notifies listeners (main loop only), raises the idle event and
    // prints the table listing when "resource_printContainer" is set.
    void Update(bool mainLoop, float budgetMilliseconds);

    // ---- release holds ------------------------------------------------------------------------

    // While a hold is active, resources whose count reaches 0 are kept until the last hold ends.
    void HoldReleases();
    void ReleaseHold();
    void BeginReleaseHold() { HoldReleases(); }
    void EndReleaseHold() { ReleaseHold(); }
    void ReleaseAllHolds();
    bool IsHoldingReleases() const { return m_nHoldCount.load(std::memory_order_acquire) > 0; }
    // Passes every deferred release on (OnResourceUnreferenced) and frees until nothing is pending.
    void ProcessDeferredReleases(int32_t unused = 0);

    // ---- listeners (main thread) --------------------------------------------------------------

    // A listener is called once on the next main-loop update after it is added, whatever the
    // resource's state, and again each time the resource becomes Valid or is reloaded.
    void AddResourceListener(const ZRuntimeResourceID& id, const ZResourceListener& listener);
    void RemoveResourceListener(const ZRuntimeResourceID& id, const ZResourceListener& listener);
    void AddResourceCallback(const ZRuntimeResourceID& id, const ZResourceListener& listener) {
        AddResourceListener(id, listener);
    }
    void RemoveResourceCallback(const ZRuntimeResourceID& id, const ZResourceListener& listener) {
        RemoveResourceListener(id, listener);
    }
    void CompactResourceListeners();
    // Reloads the resource and the loaded resources that depend on it, one update later.
    void ReloadResource(const ZRuntimeResourceID& id);

    ZEvent<void()>& GetInstalledEvent() { return m_InstalledEvent; }
    ZEvent<void()>& GetIdleEvent() { return m_IdleEvent; }
    ZEvent<void()>& GetChangedEvent() { return m_ChangedEvent; }

    platform::RecursiveMutex& GetLock() { return m_pTable->GetLock(); }

    // ---- state ---------------------------------------------------------------------------------

    bool IsLoading() const { return m_nLoadingCount.load(std::memory_order_acquire) != 0; }
    bool IsNotLoading() const { return !IsLoading(); }
    bool IsUnreferenced() { return m_pTable->CountReferenced() == 0; }
    int32_t GetInFlightCount() const { return m_nInFlightCount.load(std::memory_order_acquire); }
    bool IsIdle() const { return GetInFlightCount() == 0; }
    int32_t GetValidCount() const { return m_nValidCount.load(std::memory_order_acquire); }
    int32_t GetInstallingCount() const { return m_nInstallingCount.load(std::memory_order_acquire); }
    int32_t GetLoadingCount() const { return m_nLoadingCount.load(std::memory_order_acquire); }
    int32_t GetFailedCount() const { return m_nFailedCount.load(std::memory_order_acquire); }
    int32_t GetPendingReplacementCount() const { return m_nPendingReplacementCount.load(std::memory_order_acquire); }
    ZString GetStatisticsText() const;
    void SetInstallBudget(float milliseconds) { m_fInstallBudget = milliseconds; }
    void ResetInstallBudget() { m_fInstallBudget = kDefaultInstallBudget; }
    float GetInstallBudget() const { return m_fInstallBudget; }
    bool IsBudgetEnabled() const { return m_bBudgetEnabled; }

    // ---- languages -------------------------------------------------------------------------------

    // Stores the language codes and creates the package manager (the global one).
    void SetLanguages(const TArray<ZString>& codes);
    const TArray<ZString>& GetLanguages() const { return m_aLanguages; }
    // The position of the code in the list, compared exactly; -1 when absent.
    int32_t FindLanguage(const ZString& code) const;
    void SetPackageLanguage(const ZString& code);
    ZString GetPackageLanguage() const;
    uint32_t GetPackageLanguageIndex() const { return m_nPackageLanguage; }
    void SetTextLanguage(const ZString& code);
    ZString GetTextLanguage() const;
    uint32_t GetTextLanguageIndex() const { return m_nTextLanguage; }
    void RegisterLanguageResource(const ZRuntimeResourceID& id, int32_t index, void* object);
    void* UnregisterLanguageResource(const ZRuntimeResourceID& id);
    void* FindLanguageObject(int32_t index);

    // ---- global resource slots -------------------------------------------------------------------

    // Stores the slot addresses under the name (replacing an earlier registration of it); the
    // registrant keeps the pointers alive.
    void RegisterGlobalResourceSlots(const ZString& name, const TArray<ZResourcePtr*>& slots);
    // Slot index of the named group takes the pointer's resource (with a reference of its own);
    // the pointer passed in is consumed in every case. Unknown names and indices are ignored.
    void SetGlobalResourceSlot(const ZString& name, uint32_t index, ZResourcePtr& pointer);
    // The pointer of a registered slot, or null.
    ZResourcePtr* GetGlobalResourceSlot(const ZString& name, uint32_t index);
    // Empties every registered slot and forgets the names, and releases the module lists.
    void ReleaseGlobalResourceSlots();
    // Stores a module's table of static resource pointers under its name (replacing); they are
    // released (and set to -1) by ReleaseGlobalResourceSlots.
    void SetModuleResourceList(const ZString& moduleName, ZResourcePtr* const* begin, ZResourcePtr* const* end);

    // ---- what the table and the streamer call ------------------------------------------------

    // The count of the entry reached 0 while it holds an object (see the table).
    void OnResourceUnreferenced(int32_t index);
    // Moves the counters for a state change of the entry.
    void UpdateStatusCounters(int32_t index, int32_t oldState, int32_t newState);
    // Records an id for the next notification pass (the entry became Valid or was reloaded).
    void InsertRuntimeResourceID(const ZRuntimeResourceID& id);
    // Frees the objects of the entries in the pending-free set whose count is still 0.
    void FreePendingResources();
    // A Valid or Failed entry without replacement is streamed again (true); false otherwise.
    bool ReinstallResource(int32_t index);
    // Installs now on the calling thread, when the installer exists (true when it answered true).
    bool InstallNow(SResourcePending& pending);
    // Hands the entry to the streamer (with the streamer missing, the entry fails). Under the
    // main lock.
    void StreamResource(int32_t index, uint32_t priority);
    // A streamer hands over a read resource (entry Installing); under the loaded lock.
    void AddLoadedResource(SResourcePending&& pending);

    // Empties the loaded list, both install queues and the waiting list, releasing what their
    // records hold (the resource module's stop).
    void ClearQueues();
    // The direct streamer (made on first use; destroyed with the manager).
    ZDirectResourceStreamer* GetDirectStreamer();

    // The package manager made by SetLanguages, or null.
    IPackageManager* GetPackageManager() const { return m_pPackageManager; }
    // Destroys the package manager (the resource module's shut-down).
    void DestroyPackageManager();

private:
    struct SFirstNotification {
        ZRuntimeResourceID m_ID;
        ZResourceListener m_Listener;
        bool operator==(const SFirstNotification& other) const {
            return m_ID == other.m_ID && m_Listener == other.m_Listener;
        }
        uint32_t Hash() const;
    };
    struct SGlobalSlots {
        ZString m_sName;
        TArray<ZResourcePtr*> m_aSlots;
    };
    struct SModuleResourceList {
        ZString m_sName;
        ZResourcePtr* const* m_pBegin;
        ZResourcePtr* const* m_pEnd;
    };
    enum EDispatch { DISPATCH_READY, DISPATCH_FAILED, DISPATCH_WAITING };
    enum EInstallResult { INSTALL_DONE, INSTALL_NOT_NOW, INSTALL_NO_INSTALLER };

    EDispatch ClassifyLocked(const SResourcePending& pending);
    void Dispatch(SResourcePending& pending, EDispatch state);
    void InstallPass(float budgetMilliseconds);
    void NotificationPass();
    bool IsListening(const ZRuntimeResourceID& id, const ZResourceListener& listener);
    void ProcessReloads();
    void CollectDependents(const ZRuntimeResourceID& id, THashMap<ZRuntimeResourceID, uint8_t>& set,
                           TArray<ZRuntimeResourceID>& order);
    void FailResource(int32_t index);
    void AfterInstall(const SResourcePending& pending);
    // Calls the installer of the record's type; done releases the kind-1 and kind-2 references.
    EInstallResult TryInstall(SResourcePending& pending);
    static uint32_t InstallThreadEntry(void* manager);
    void InstallThread();
    void AddPendingReplacement(int32_t index);
    void RemovePendingReplacement(int32_t index);

    ZResourceTable* m_pTable;
    IResourceStreamer* m_pStreamer = nullptr;
    IPackageManager* m_pPackageManager = nullptr;
    platform::RecursiveMutex m_DirectLock;
    ZDirectResourceStreamer* m_pDirectStreamer = nullptr;

    ZEvent<void()> m_InstalledEvent;
    ZEvent<void()> m_IdleEvent;
    ZEvent<void()> m_ChangedEvent;
    bool m_bIdleLatch = false;

    // Installer map: under the main lock.
    THashMap<uint32_t, IResourceInstaller*> m_Installers;

    // Listeners (6.104).
    platform::RecursiveMutex m_ListenerLock;
    platform::RecursiveMutex m_NotifyLock;
    platform::RecursiveMutex m_IdLock;
    THashMap<ZRuntimeResourceID, TArray<ZResourceListener>> m_Listeners; // listener lock
    TArray<SFirstNotification> m_aFirstNotifications;                   // id lock, in order added
    TArray<ZRuntimeResourceID> m_aInstalledIds;                         // id lock, sorted
    ZRuntimeResourceID m_NotifyingId;                                   // notify lock
    TArray<ZRuntimeResourceID> m_aReloadIds;                            // main thread, sorted
    bool m_bReloadDelay = false;

    // Counters.
    std::atomic<int32_t> m_nValidCount{0};
    std::atomic<int32_t> m_nInstallingCount{0};
    std::atomic<int32_t> m_nLoadingCount{0};
    std::atomic<int32_t> m_nFailedCount{0};
    std::atomic<int32_t> m_nPendingReplacementCount{0};
    std::atomic<int32_t> m_nInFlightCount{0};
    int32_t m_nLastPendingReplacementCount = 0;

    // Install queues.
    platform::RecursiveMutex m_LoadedLock;
    TArray<SResourcePending> m_aLoaded;           // loaded lock
    TArray<SResourcePending> m_aMainInstallQueue; // Update's thread
    platform::RecursiveMutex m_ParallelLock;
    TArray<SResourcePending> m_aParallelQueue;    // parallel lock
    TArray<SResourcePending> m_aWaiting;          // Update's thread
    platform::Thread m_InstallThread;
    platform::Event m_InstallWake;
    std::atomic<bool> m_bStopInstallThread{false};

    // Releases (main lock).
    std::atomic<int32_t> m_nHoldCount{0};
    THashMap<int32_t, uint8_t> m_PendingFree;
    THashMap<int32_t, uint8_t> m_PendingReplacements;
    TArray<int32_t> m_aDeferredReleases;

    // Languages.
    TArray<ZString> m_aLanguages;
    uint32_t m_nPackageLanguage = 0;
    uint32_t m_nTextLanguage = 0;
    THashMap<ZRuntimeResourceID, int32_t> m_LanguageResources;
    THashMap<int32_t, void*> m_LanguageObjects;

    // Global resource slots and module lists (main lock).
    TArray<SGlobalSlots> m_aGlobalSlots;
    TArray<SModuleResourceList> m_aModuleLists;

    float m_fInstallBudget = kDefaultInstallBudget;
    bool m_bBudgetEnabled;
    bool m_bUsePackageFiles;
    std::atomic<bool> m_bDirectRequestsPending{false};
};

// The process-wide manager; null until one is installed (by the resource module, or a test).
ZResourceManager* GetResourceManager();
void SetResourceManager(ZResourceManager* manager);

// The thread that constructed the manager last (the main thread), and whether the caller is it.
uint32_t GetResourceMainThreadId();
bool IsResourceMainThread();
