#pragma once
// ZResourceTable: the one process-wide record of every resource the program knows, one entry per
// runtime id, and the reference words that record which resources each one refers to.
//
// Entries live in one range of address space reserved once for kMaxEntries entries and committed
// in page steps as the table grows, so an entry never moves: any thread reads an entry by index,
// and changes its reference count and state with atomic operations, without the lock. The reference
// words, the id map and the unresolved ids change only under the table's lock, which is the
// resource manager's main lock (ZResourceManager::GetLock); it is recursive.
//
// Reference counting: every ZResourcePtr owns one count, and so do a held reference word, a
// streaming request until it hands its data over, a pending install record and the pointers the
// resource-pointer deserializer hands out. A release that takes the count from 1 to 0 on an entry
// with an installed object tells the manager (ZResourceManager::OnResourceUnreferenced), which
// frees the object on its next update or later while releases are held.
//
// Entries are never removed one by one: they are reset (keeping id and index) or cut off at the
// end when packages are unmounted. The id map names the newest entry of each id; an older entry
// of the same id (a reload or a patch) points at its replacement.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZRuntimeResourceID.h"

struct SPackageFileRecord;

enum EResourceState : int32_t {
    RESOURCE_STATE_UNKNOWN = 0,
    RESOURCE_STATE_LOADING = 1,
    RESOURCE_STATE_INSTALLING = 2,
    RESOURCE_STATE_FAILED = 3,
    RESOURCE_STATE_VALID = 4,
};

// The name of a state as the status listing prints it ("???" for other values).
const char* GetResourceStateName(int32_t state);

inline constexpr uint8_t kNoPackageSlot = 0xFF;
inline constexpr uint8_t kResourceFlagScrambled = 0x01;

struct SResourceTableEntry {
    ZRuntimeResourceID m_ID;
    std::atomic<void*> m_pInstalledObject; // what the installer made; null until installed
    uint64_t m_nDataOffset;                // in the package file (or loose file)
    uint32_t m_nDataSize;                  // once read and decompressed
    uint32_t m_nStoredSize;                // as stored; 0 when stored uncompressed
    std::atomic<int32_t> m_nState;         // EResourceState
    std::atomic<int32_t> m_nRefCount;
    std::atomic<int32_t> m_nReplacement;   // the entry that replaced this one, -1 for none
    int32_t m_nFirstReference;             // first reference word, -1 before known
    int32_t m_nReferenceCount;             // number of reference words, -1 while unknown
    uint32_t m_nType;                      // four-letter type, 0 while unknown
    int32_t m_nReserved;                   // -1
    int16_t m_nPriority;                   // highest priority asked for after leaving Unknown
    uint8_t m_nPackageSlot;                // mounted package holding the data, 0xFF for none
    uint8_t m_nFlags;                      // kResourceFlagScrambled

    EResourceState GetState() const { return EResourceState(m_nState.load(std::memory_order_acquire)); }
    int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }
    void* GetInstalledObject() const { return m_pInstalledObject.load(std::memory_order_acquire); }
    int32_t GetReplacement() const { return m_nReplacement.load(std::memory_order_acquire); }
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(SResourceTableEntry) == 64);
static_assert(offsetof(SResourceTableEntry, m_ID) == 0 && offsetof(SResourceTableEntry, m_pInstalledObject) == 8 &&
              offsetof(SResourceTableEntry, m_nDataOffset) == 16 && offsetof(SResourceTableEntry, m_nDataSize) == 24 &&
              offsetof(SResourceTableEntry, m_nStoredSize) == 28 && offsetof(SResourceTableEntry, m_nState) == 32 &&
              offsetof(SResourceTableEntry, m_nRefCount) == 36 && offsetof(SResourceTableEntry, m_nReplacement) == 40 &&
              offsetof(SResourceTableEntry, m_nFirstReference) == 44 &&
              offsetof(SResourceTableEntry, m_nReferenceCount) == 48 && offsetof(SResourceTableEntry, m_nType) == 52 &&
              offsetof(SResourceTableEntry, m_nReserved) == 56 && offsetof(SResourceTableEntry, m_nPriority) == 60 &&
              offsetof(SResourceTableEntry, m_nPackageSlot) == 62 && offsetof(SResourceTableEntry, m_nFlags) == 63);
#pragma GCC diagnostic pop

class ZResourceTable {
public:
    static constexpr uint32_t kMaxEntries = 0x400000;           // 256 MiB of entries reserved
    static constexpr uint32_t kInitialEntries = 0x80000;        // committed at creation
    static constexpr uint32_t kInitialIdBuckets = 0x80000;
    static constexpr uint32_t kInitialReferenceWords = 0x240000;

    // Sizes other than the defaults are for tests (a small table that fills up).
    struct SSizes {
        uint32_t m_nMaxEntries = kMaxEntries;
        uint32_t m_nInitialEntries = kInitialEntries;
        uint32_t m_nIdBuckets = kInitialIdBuckets;
        uint32_t m_nReferenceWords = kInitialReferenceWords;
    };

    // usePackageFiles: the application option "USE_PACKAGE_FILES"; then an entry whose package
    // slot is 0xFF counts as not present. The address space is reserved at once; a table that
    // cannot reserve it stops the program (it can do nothing without one).
    explicit ZResourceTable(bool usePackageFiles);
    ZResourceTable(bool usePackageFiles, const SSizes& sizes);
    ~ZResourceTable();
    ZResourceTable(const ZResourceTable&) = delete;
    ZResourceTable& operator=(const ZResourceTable&) = delete;

    platform::RecursiveMutex& GetLock() { return m_Lock; }
    bool UsesPackageFiles() const { return m_bUsePackageFiles; }

    int32_t GetEntryCount() const { return m_nEntryCount.load(std::memory_order_acquire); }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetMaxEntries() const { return m_nMaxEntries; }
    // The entry at a valid index (0 <= index < GetEntryCount()).
    SResourceTableEntry& GetEntry(int32_t index) { return m_pEntries[index]; }
    const SResourceTableEntry& GetEntry(int32_t index) const { return m_pEntries[index]; }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetEntryCount(); }

    // Appends a new entry for the id, maps the id to it and links an older entry of the id to it.
    // -1, with a message on the debug output, when the table holds kMaxEntries entries already.
    int32_t CreateEntry(const ZRuntimeResourceID& id);
    // The newest entry of the id, or -1. Both take the lock (the map is changed under it).
    int32_t FindIndex(const ZRuntimeResourceID& id);
    int32_t FindIndexLocked(const ZRuntimeResourceID& id);
    // False for the invalid id; true without package files; else whether the id has an entry
    // whose package slot is set.
    bool IsAvailable(const ZRuntimeResourceID& id);
    // Whether the entry counts as present: package files not used, or its package slot is set.
    bool IsPresent(int32_t index) const;

    // Atomic count changes; ReleaseReference tells the manager when the count reaches 0 on an
    // entry with an installed object. Both answer the new count.
    int32_t AddReference(int32_t index);
    int32_t ReleaseReference(int32_t index);

    // Exchanges the state; nothing more when unchanged. Entering Failed releases the entry's held
    // references first; every change updates the manager's counters; entering Valid records the id
    // for the listeners. Installers end an install with Valid or Failed through it.
    void SetState(int32_t index, EResourceState state);
    EResourceState GetState(int32_t index) const { return m_pEntries[index].GetState(); }
    void SetInstalledObject(int32_t index, void* object) {
        m_pEntries[index].m_pInstalledObject.store(object, std::memory_order_release);
    }
    void* GetInstalledObject(int32_t index) const { return m_pEntries[index].GetInstalledObject(); }

    // Under the lock: releases the held references, state Unknown, no object, reserved -1, count
    // 0, priority 0.
    void ResetEntry(int32_t index);
    // Under the lock: releases the held words of kind 1 and 2 (all kinds with allKinds).
    void ReleaseDependencies(int32_t index, bool allKinds);
    // Under the lock, once the references are known: holds each reference to another resource
    // (not weak ones) and asks the streamer to stream those still Unknown; weak references go to
    // the streamer's locator.
    void AcquireReferences(int32_t index);
    // Under the lock: appends a word for a reference to the id (creating its entry when it has
    // none; the invalid id gives the null target). False when the table is full (a null word is
    // appended instead).
    bool AppendReferenceWord(const ZRuntimeResourceID& id, uint8_t flags);
    // Under the lock: sets the entry's run of words, which the caller appended last.
    void SetReferences(int32_t index, int32_t firstWord, int32_t count);
    int32_t GetReferenceWordCount();

    // Unless the entry is Failed: every word's target and flag byte, in order (outputs replaced).
    void GetReferences(int32_t index, TArray<int32_t>& targets, TArray<uint8_t>& flags);
    // The targets of the install dependencies (output replaced).
    void GetInstallReferences(int32_t index, TArray<int32_t>& targets);
    // The state that gates the install: Failed when an install dependency on another entry failed,
    // Valid when all are Valid (or there are none), else the state of the last one not Valid.
    EResourceState GetReferencesState(int32_t index);
    // Failed, or Valid with every install and load dependency settled recursively. Cycles end.
    bool IsSettledRecursive(int32_t index);
    bool IsInstalledWithDependencies(int32_t index) { return IsSettledRecursive(index); }
    // Unless the entry is Failed or its words unknown: adds each install or load dependency that
    // is an entry, not Failed and not yet in the set, and recurses into it.
    void CollectReferencesRecursive(int32_t index, THashMap<int32_t, uint8_t>& set);
    // Whether the entry and every resource it needs (recursively) is present.
    bool AreReferencesAvailable(int32_t index);
    // For a batch load: walks the references of the roots depth first and sorts the Unknown
    // entries it reaches into those reached through install dependencies only and the others
    // (see the resource manager's direct requests). With hold, holds every word it passes.
    void CollectUnloadedReferences(const TArray<int32_t>& roots, TArray<int32_t>& installFirst,
                                   TArray<int32_t>& others, bool hold);
    // Moves every word whose target has a replacement to the newest entry of the chain (a held
    // word moves its count along). Words of referenced entries only, unless allEntries.
    void RetargetReplacedReferences(bool allEntries);
    // The newest entry of the replacement chain starting at index.
    int32_t FollowReplacementChain(int32_t index) const;
    // Entries whose count is not 0.
    int32_t CountReferenced();
    // One line per entry on the debug output (index, type, state, count, size, offset, words,
    // priority, reserved, id).
    void PrintStatus();
    // The status line of one entry, without line feed.
    ZString FormatStatusLine(int32_t index);

    // Under the lock: when the entry from lies in a package, the entry to gets its package slot,
    // data location, sizes, type, flags and a copy of its reference words (none of them held).
    void CopyPackageLocation(int32_t from, int32_t to);

    // The id of an unresolved target (-2 or less), the invalid id when out of range.
    ZRuntimeResourceID GetUnresolvedId(int32_t target);

    // ---- packages ------------------------------------------------------------------------

    // Package slots are bytes whose 0xFF means none: at most 255 packages are mounted at once.
    static constexpr uint32_t kMaxPackages = 255;
    enum EMountKind : int32_t {
        MOUNT_BASE = 0,    // the package definition's mounts, a batch on the base mount stack
        MOUNT_DYNAMIC = 1, // may move resources already present to its packages (reinstalled)
        MOUNT_LATE = 2,    // unresolved references are resolved again afterwards
    };

    // Mounts a batch of packages (paths and their records, in order) in the next package slots:
    // every id a package provides that no earlier mount provides gets an entry pointing at its data
    // (within the batch the last package that has the id, or deletes it, decides), with its
    // reference words. False, with a message and nothing changed, when the batch would need a slot
    // past the last one or paths and records differ in number.
    bool MountPackages(const TArray<ZString>& paths, const TArray<SPackageFileRecord>& records, int32_t kind);
    // Unmounts the package in the slot and every package mounted after it, with every entry they
    // added (the manager is pumped until idle first). A resource of those packages that is still
    // referenced is a fatal error (ResourceFatalError; when that returns, nothing is unmounted).
    // False when the slot is not mounted or the unmount was refused.
    bool UnmountPackage(uint32_t slot);
    // Unmounts the base batch at that position of the base mount stack and everything after it;
    // false for a position past the stack's end.
    bool UnmountBaseMount(uint32_t position);
    // Turns references whose sub-flags are not all set into unresolved references (before the
    // packages change); a later late mount resolves them again.
    void UnresolveReferences();

    uint32_t GetPackageCount();
    // The path of a mounted package slot, empty when not mounted.
    ZString GetPackagePath(uint32_t slot);
    // The first package slot of every base batch, in mount order.
    TArray<uint8_t> GetBaseMountStack();
    // Cuts the base mount stack to n entries.
    void TruncateBaseMountStack(uint32_t n);
    // The package count when the last late batch was mounted, 0xFF for none; and clearing it.
    uint8_t GetLateBatchStart();
    void ClearLateBatchStart();
    uint8_t GetDynamicBatchStart();

    // Raised for each package as it is mounted (slot, path) and for each slot as it is unmounted.
    ZEvent<void(uint8_t, const ZString&)>& GetMountEvent() { return m_MountEvent; }
    ZEvent<void(uint8_t)>& GetUnmountEvent() { return m_UnmountEvent; }

private:
    void InitEntry(SResourceTableEntry& entry, const ZRuntimeResourceID& id);
    bool GrowTo(uint32_t count);
    bool IsSettledRecursive(int32_t index, THashMap<int32_t, uint8_t>& visiting);

    platform::RecursiveMutex m_Lock;
    bool m_bUsePackageFiles;
    uint32_t m_nMaxEntries;
    std::atomic<int32_t> m_nEntryCount{0};
    uint32_t m_nCapacity = 0;
    SResourceTableEntry* m_pEntries = nullptr;
    TArray<uint32_t> m_aReferenceWords;
    THashMap<ZRuntimeResourceID, int32_t> m_IdMap;
    TArray<ZRuntimeResourceID> m_aUnresolvedIds;
    bool m_bReportedFull = false;

    // Packages (under the lock).
    TArray<ZString> m_aPackagePaths;
    TArray<int32_t> m_aFirstEntryPerPackage;
    TArray<int32_t> m_aFirstWordPerPackage;
    TArray<uint8_t> m_aBaseMountStack;
    uint8_t m_nLastDynamicBatch = 0xFF;
    uint8_t m_nLastLateBatch = 0xFF;
    THashMap<ZRuntimeResourceID, uint8_t> m_ReinstallIds;
    ZEvent<void(uint8_t, const ZString&)> m_MountEvent;
    ZEvent<void(uint8_t)> m_UnmountEvent;
};

// The process-wide table; null until one is installed (by the resource module, or a test).
ZResourceTable* GetResourceTable();
void SetResourceTable(ZResourceTable* table);
