#include "runtime/resource/ZResourceTable.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "platform/os/DebugOutput.h"
#include "platform/os/VirtualMemory.h"
#include "platform/os/Thread.h"
#include "runtime/resource/IResourceStreamer.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ResourceFatalError.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReferenceBlock.h"

namespace {

ZResourceTable* g_pResourceTable = nullptr;

using ZIndexSet = THashMap<int32_t, uint8_t>;

} // namespace

ZResourceTable* GetResourceTable() { return g_pResourceTable; }
void SetResourceTable(ZResourceTable* table) { g_pResourceTable = table; }

const char* GetResourceStateName(int32_t state) {
    switch (state) {
    case RESOURCE_STATE_UNKNOWN: return "Unknown";
    case RESOURCE_STATE_LOADING: return "Loading";
    case RESOURCE_STATE_INSTALLING: return "Installing";
    case RESOURCE_STATE_FAILED: return "Failed";
    case RESOURCE_STATE_VALID: return "Valid";
    default: return "???";
    }
}

ZResourceTable::ZResourceTable(bool usePackageFiles) : ZResourceTable(usePackageFiles, SSizes{}) {}

ZResourceTable::ZResourceTable(bool usePackageFiles, const SSizes& sizes)
    : m_bUsePackageFiles(usePackageFiles),
      m_nMaxEntries(sizes.m_nMaxEntries == 0 || sizes.m_nMaxEntries > kMaxEntries ? kMaxEntries : sizes.m_nMaxEntries) {
    m_pEntries = static_cast<SResourceTableEntry*>(
        platform::ReserveAddressSpace(size_t(m_nMaxEntries) * sizeof(SResourceTableEntry)));
    if (m_pEntries == nullptr) platform::FatalExit("Resource table: the entry range could not be reserved\n");
    GrowTo(sizes.m_nInitialEntries < m_nMaxEntries ? sizes.m_nInitialEntries : m_nMaxEntries);
    m_aReferenceWords.Reserve(sizes.m_nReferenceWords, true);
    m_IdMap.Rehash(sizes.m_nIdBuckets);
    // Real unresolved ids sit at positions 2 and above (targets -2 and below).
    m_aUnresolvedIds.PushBack(ZRuntimeResourceID::Invalid());
    m_aUnresolvedIds.PushBack(ZRuntimeResourceID::Invalid());
}

ZResourceTable::~ZResourceTable() {
    if (g_pResourceTable == this) g_pResourceTable = nullptr;
    platform::ReleaseAddressSpace(m_pEntries);
}

bool ZResourceTable::GrowTo(uint32_t count) {
    if (count <= m_nCapacity) return true;
    if (count > m_nMaxEntries) return false;
    uint64_t capacity = uint64_t(m_nCapacity) + m_nCapacity / 4 + 1;
    if (capacity < count) capacity = count;
    if (capacity > m_nMaxEntries) capacity = m_nMaxEntries;
    const size_t page = platform::GetSystemPageSize();
    const size_t committed = (size_t(m_nCapacity) * sizeof(SResourceTableEntry) + page - 1) / page * page;
    const size_t wanted = (size_t(capacity) * sizeof(SResourceTableEntry) + page - 1) / page * page;
    if (wanted > committed &&
        !platform::CommitPages(reinterpret_cast<uint8_t*>(m_pEntries) + committed, wanted - committed)) {
        return false;
    }
    m_nCapacity = uint32_t(capacity);
    return true;
}

void ZResourceTable::InitEntry(SResourceTableEntry& entry, const ZRuntimeResourceID& id) {
    entry.m_ID = id;
    entry.m_pInstalledObject.store(nullptr, std::memory_order_relaxed);
    entry.m_nDataOffset = 0;
    entry.m_nDataSize = 0;
    entry.m_nStoredSize = 0;
    entry.m_nState.store(RESOURCE_STATE_UNKNOWN, std::memory_order_relaxed);
    entry.m_nRefCount.store(0, std::memory_order_relaxed);
    entry.m_nReplacement.store(-1, std::memory_order_relaxed);
    entry.m_nFirstReference = -1;
    entry.m_nReferenceCount = -1;
    entry.m_nType = 0;
    entry.m_nReserved = -1;
    entry.m_nPriority = 0;
    entry.m_nPackageSlot = kNoPackageSlot;
    entry.m_nFlags = 0;
}

int32_t ZResourceTable::CreateEntry(const ZRuntimeResourceID& id) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const int32_t index = GetEntryCount();
    if (uint32_t(index) >= m_nMaxEntries || !GrowTo(uint32_t(index) + 1)) {
        if (!m_bReportedFull) {
            m_bReportedFull = true;
            platform::DebugOutputF("Resource table is full (%u entries): resource '%s' gets no entry\n", m_nMaxEntries,
                                   id.ToString().CStr());
        }
        return -1;
    }
    InitEntry(m_pEntries[index], id);
    m_nEntryCount.store(index + 1, std::memory_order_release);
    if (id.IsValid()) {
        int32_t* previous = m_IdMap.FindValue(id);
        if (previous != nullptr) {
            m_pEntries[*previous].m_nReplacement.store(index, std::memory_order_release);
            *previous = index;
        } else {
            m_IdMap.Insert(id, index);
        }
    }
    return index;
}

int32_t ZResourceTable::FindIndex(const ZRuntimeResourceID& id) { return FindIndexLocked(id); }

int32_t ZResourceTable::FindIndexLocked(const ZRuntimeResourceID& id) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const int32_t* index = m_IdMap.FindValue(id);
    return index != nullptr ? *index : -1;
}

bool ZResourceTable::IsPresent(int32_t index) const {
    return !m_bUsePackageFiles || m_pEntries[index].m_nPackageSlot != kNoPackageSlot;
}

bool ZResourceTable::IsAvailable(const ZRuntimeResourceID& id) {
    if (!id.IsValid()) return false;
    if (!m_bUsePackageFiles) return true;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const int32_t index = FindIndexLocked(id);
    return index >= 0 && IsPresent(index);
}

int32_t ZResourceTable::AddReference(int32_t index) {
    return m_pEntries[index].m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t ZResourceTable::ReleaseReference(int32_t index) {
    SResourceTableEntry& entry = m_pEntries[index];
    const int32_t before = entry.m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1 && entry.GetInstalledObject() != nullptr) {
        if (ZResourceManager* manager = GetResourceManager()) manager->OnResourceUnreferenced(index);
    }
    return before - 1;
}

void ZResourceTable::SetState(int32_t index, EResourceState state) {
    SResourceTableEntry& entry = m_pEntries[index];
    const int32_t old = entry.m_nState.exchange(state, std::memory_order_acq_rel);
    if (old == state) return;
    if (state == RESOURCE_STATE_FAILED) ReleaseDependencies(index, true);
    ZResourceManager* manager = GetResourceManager();
    if (manager == nullptr) return;
    manager->UpdateStatusCounters(index, old, state);
    if (state == RESOURCE_STATE_VALID) manager->InsertRuntimeResourceID(entry.m_ID);
}

void ZResourceTable::ResetEntry(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ReleaseDependencies(index, true);
    SetState(index, RESOURCE_STATE_UNKNOWN);
    SResourceTableEntry& entry = m_pEntries[index];
    entry.m_pInstalledObject.store(nullptr, std::memory_order_release);
    entry.m_nReserved = -1;
    entry.m_nRefCount.store(0, std::memory_order_release);
    entry.m_nPriority = 0;
}

void ZResourceTable::ReleaseDependencies(int32_t index, bool allKinds) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& entry = m_pEntries[index];
    if (entry.m_nFirstReference < 0 || entry.m_nReferenceCount <= 0) return;
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        uint32_t& word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        const uint8_t flags = GetResourceReferenceFlags(word);
        if ((flags & kResourceReferenceHeld) == 0) continue;
        if (!allKinds && GetResourceReferenceKind(flags) == RESOURCE_REFERENCE_INSTALL_DEPENDENCY) continue;
        word = SetResourceReferenceFlags(word, uint8_t(flags & ~kResourceReferenceHeld));
        const int32_t target = GetResourceReferenceTarget(word);
        if (target >= 0) ReleaseReference(target);
    }
}

void ZResourceTable::AcquireReferences(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& entry = m_pEntries[index];
    if (entry.m_nFirstReference < 0 || entry.m_nReferenceCount <= 0) return;
    ZResourceManager* manager = GetResourceManager();
    IResourceStreamer* streamer = manager != nullptr ? manager->GetStreamer() : nullptr;
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        uint32_t& word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        const int32_t target = GetResourceReferenceTarget(word);
        if (target < 0 || m_pEntries[target].m_ID == entry.m_ID) continue;
        const uint8_t flags = GetResourceReferenceFlags(word);
        const EResourceReferenceKind kind = GetResourceReferenceKind(flags);
        if (kind == RESOURCE_REFERENCE_WEAK) {
            if (streamer != nullptr && !streamer->IsStopping()) streamer->LocateWeakReference(m_pEntries[target].m_ID);
            continue;
        }
        if ((flags & kResourceReferenceHeld) != 0) continue; // held already: never counted twice
        AddReference(target);
        word = SetResourceReferenceFlags(word, uint8_t(flags | kResourceReferenceHeld));
        if (manager != nullptr && GetState(target) == RESOURCE_STATE_UNKNOWN) {
            manager->StreamResource(target, kind == RESOURCE_REFERENCE_INSTALL_DEPENDENCY ? 1 : 0);
        }
    }
}

bool ZResourceTable::AppendReferenceWord(const ZRuntimeResourceID& id, uint8_t flags) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    flags = uint8_t(flags & ~kResourceReferenceHeld);
    int32_t target = kResourceReferenceNull;
    bool appended = true;
    if (id.IsValid()) {
        target = FindIndexLocked(id);
        if (target < 0) target = CreateEntry(id);
        if (target < 0) appended = false;
    }
    m_aReferenceWords.PushBack(MakeResourceReferenceWord(target < 0 ? kResourceReferenceNull : target, flags));
    return appended;
}

void ZResourceTable::SetReferences(int32_t index, int32_t firstWord, int32_t count) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    m_pEntries[index].m_nFirstReference = firstWord;
    m_pEntries[index].m_nReferenceCount = count;
}

int32_t ZResourceTable::GetReferenceWordCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return int32_t(m_aReferenceWords.Size());
}

void ZResourceTable::GetReferences(int32_t index, TArray<int32_t>& targets, TArray<uint8_t>& flags) {
    targets.Reset();
    flags.Reset();
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& entry = m_pEntries[index];
    if (entry.GetState() == RESOURCE_STATE_FAILED || entry.m_nFirstReference < 0 || entry.m_nReferenceCount <= 0) {
        return;
    }
    targets.Reserve(uint32_t(entry.m_nReferenceCount));
    flags.Reserve(uint32_t(entry.m_nReferenceCount));
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        const uint32_t word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        targets.PushBack(GetResourceReferenceTarget(word));
        flags.PushBack(GetResourceReferenceFlags(word));
    }
}

void ZResourceTable::GetInstallReferences(int32_t index, TArray<int32_t>& targets) {
    targets.Reset();
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& entry = m_pEntries[index];
    if (entry.m_nFirstReference < 0) return;
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        const uint32_t word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        if (GetResourceReferenceKind(GetResourceReferenceFlags(word)) == RESOURCE_REFERENCE_INSTALL_DEPENDENCY) {
            targets.PushBack(GetResourceReferenceTarget(word));
        }
    }
}

EResourceState ZResourceTable::GetReferencesState(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& entry = m_pEntries[index];
    EResourceState result = RESOURCE_STATE_VALID;
    if (entry.m_nFirstReference < 0) return result;
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        const uint32_t word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        if (GetResourceReferenceKind(GetResourceReferenceFlags(word)) != RESOURCE_REFERENCE_INSTALL_DEPENDENCY) continue;
        const int32_t target = GetResourceReferenceTarget(word);
        if (target < 0 || target == index || m_pEntries[target].m_ID == entry.m_ID) continue;
        const EResourceState state = GetState(target);
        if (state == RESOURCE_STATE_FAILED) return RESOURCE_STATE_FAILED;
        if (state != RESOURCE_STATE_VALID) result = state;
    }
    return result;
}

bool ZResourceTable::IsSettledRecursive(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ZIndexSet visiting;
    return IsSettledRecursive(index, visiting);
}

bool ZResourceTable::IsSettledRecursive(int32_t index, ZIndexSet& visiting) {
    const SResourceTableEntry& entry = m_pEntries[index];
    const EResourceState state = entry.GetState();
    if (state == RESOURCE_STATE_FAILED) return true;
    if (state != RESOURCE_STATE_VALID) return false;
    if (entry.m_nFirstReference < 0 || entry.m_nReferenceCount <= 0) return true;
    // An entry met again on the way down is being looked at already: a cycle does not decide.
    if (visiting.FindValue(index) != nullptr) return true;
    visiting.Insert(index, 1);
    for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
        const uint32_t word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
        if (GetResourceReferenceKind(GetResourceReferenceFlags(word)) == RESOURCE_REFERENCE_WEAK) continue;
        const int32_t target = GetResourceReferenceTarget(word);
        if (target < 0 || target == index) continue;
        if (visiting.FindValue(target) != nullptr) continue;
        if (!IsSettledRecursive(target, visiting)) return false;
    }
    return true;
}

void ZResourceTable::CollectReferencesRecursive(int32_t index, ZIndexSet& set) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    TArray<int32_t> stack;
    stack.PushBack(index);
    while (!stack.IsEmpty()) {
        const int32_t current = stack.Back();
        stack.PopBack();
        const SResourceTableEntry& entry = m_pEntries[current];
        if (entry.GetState() == RESOURCE_STATE_FAILED || entry.m_nFirstReference < 0) continue;
        for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
            const uint32_t word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
            if (GetResourceReferenceKind(GetResourceReferenceFlags(word)) == RESOURCE_REFERENCE_WEAK) continue;
            const int32_t target = GetResourceReferenceTarget(word);
            if (target < 0 || GetState(target) == RESOURCE_STATE_FAILED || set.FindValue(target) != nullptr) continue;
            set.Insert(target, 1);
            stack.PushBack(target);
        }
    }
}

bool ZResourceTable::AreReferencesAvailable(int32_t index) {
    if (index < 0) return false;
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ZIndexSet set;
    CollectReferencesRecursive(index, set);
    for (const auto& member : set) {
        if (!IsPresent(member.m_key)) return false;
    }
    return true;
}

void ZResourceTable::CollectUnloadedReferences(const TArray<int32_t>& roots, TArray<int32_t>& installFirst,
                                               TArray<int32_t>& others, bool hold) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    ZIndexSet visited;
    ZIndexSet installFirstSet;
    ZIndexSet otherSet;
    ZIndexSet reachedRoots;
    struct SStep {
        int32_t m_nIndex;
        bool m_bInstallPath;
    };
    TArray<SStep> stack;
    for (const int32_t root : roots) {
        if (root < 0 || !IsPresent(root) || visited.FindValue(root) != nullptr) continue;
        visited.Insert(root, 1);
        stack.PushBack({root, true});
        while (!stack.IsEmpty()) {
            const SStep step = stack.Back();
            stack.PopBack();
            const SResourceTableEntry& entry = m_pEntries[step.m_nIndex];
            if (entry.m_nFirstReference < 0) continue;
            for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
                uint32_t& word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
                const uint8_t flags = GetResourceReferenceFlags(word);
                const int32_t target = GetResourceReferenceTarget(word);
                if ((flags & kResourceReferenceHeld) != 0 || target < 0 || m_pEntries[target].m_ID == entry.m_ID) continue;
                const EResourceReferenceKind kind = GetResourceReferenceKind(flags);
                if (kind == RESOURCE_REFERENCE_WEAK || m_pEntries[target].m_nPackageSlot == kNoPackageSlot ||
                    GetState(target) == RESOURCE_STATE_FAILED) {
                    continue;
                }
                if (hold) {
                    AddReference(target);
                    word = SetResourceReferenceFlags(word, uint8_t(flags | kResourceReferenceHeld));
                }
                reachedRoots.InsertIfAbsent(target, 1);
                if (visited.FindValue(target) != nullptr) continue;
                visited.Insert(target, 1);
                const bool installPath = step.m_bInstallPath && kind == RESOURCE_REFERENCE_INSTALL_DEPENDENCY;
                if (GetState(target) == RESOURCE_STATE_UNKNOWN) {
                    if (installPath) {
                        if (installFirstSet.FindValue(target) == nullptr) {
                            installFirstSet.Insert(target, 1);
                            installFirst.PushBack(target);
                        }
                    } else if (otherSet.FindValue(target) == nullptr) {
                        otherSet.Insert(target, 1);
                        others.PushBack(target);
                    }
                }
                stack.PushBack({target, installPath});
            }
        }
    }
    // Roots no other root reached load first too.
    for (const int32_t root : roots) {
        if (root < 0 || reachedRoots.FindValue(root) != nullptr || installFirstSet.FindValue(root) != nullptr) continue;
        installFirstSet.Insert(root, 1);
        installFirst.PushBack(root);
    }
    for (uint32_t i = 0; i < others.Size();) {
        if (installFirstSet.FindValue(others[i]) != nullptr) {
            others.EraseAt(others.Begin() + i);
        } else {
            ++i;
        }
    }
}

int32_t ZResourceTable::FollowReplacementChain(int32_t index) const {
    int32_t current = index;
    // The chain only points forward (a replacement is always a newer entry), so it ends.
    for (int32_t next = m_pEntries[current].GetReplacement(); next > current && next < GetEntryCount();
         next = m_pEntries[current].GetReplacement()) {
        current = next;
    }
    return current;
}

void ZResourceTable::RetargetReplacedReferences(bool allEntries) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const int32_t count = GetEntryCount();
    for (int32_t index = 0; index < count; ++index) {
        const SResourceTableEntry& entry = m_pEntries[index];
        if (!allEntries && entry.GetRefCount() == 0) continue;
        if (entry.m_nFirstReference < 0) continue;
        for (int32_t i = 0; i < entry.m_nReferenceCount; ++i) {
            uint32_t& word = m_aReferenceWords[uint32_t(entry.m_nFirstReference + i)];
            const int32_t target = GetResourceReferenceTarget(word);
            if (target < 0 || m_pEntries[target].GetReplacement() < 0) continue;
            const int32_t newest = FollowReplacementChain(target);
            if (newest == target) continue;
            if ((GetResourceReferenceFlags(word) & kResourceReferenceHeld) != 0) {
                AddReference(newest);
                ReleaseReference(target);
            }
            word = SetResourceReferenceTarget(word, newest);
        }
    }
}

int32_t ZResourceTable::CountReferenced() {
    const int32_t count = GetEntryCount();
    int32_t referenced = 0;
    for (int32_t index = 0; index < count; ++index) {
        if (m_pEntries[index].GetRefCount() != 0) ++referenced;
    }
    return referenced;
}

ZString ZResourceTable::FormatStatusLine(int32_t index) {
    const SResourceTableEntry& entry = m_pEntries[index];
    char type[5] = {'-', '-', '-', '-', 0};
    if (entry.m_nType != 0) {
        for (int i = 0; i < 4; ++i) type[i] = char(entry.m_nType >> (24 - 8 * i));
    }
    char line[256];
    std::snprintf(line, sizeof line, "[%5d] %4s %10s %4d %7u@%7" PRIu64 " (%4d,%3d) %2d %4d ", index, type,
                  GetResourceStateName(entry.GetState()), entry.GetRefCount(), entry.m_nDataSize, entry.m_nDataOffset,
                  entry.m_nFirstReference, entry.m_nReferenceCount, int32_t(entry.m_nPriority), entry.m_nReserved);
    return ZString::FromCString(line) + entry.m_ID.ToString();
}

void ZResourceTable::PrintStatus() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const int32_t count = GetEntryCount();
    for (int32_t index = 0; index < count; ++index) {
        const ZString line = FormatStatusLine(index) + "\n";
        platform::DebugOutput(line.CStr());
    }
}

ZRuntimeResourceID ZResourceTable::GetUnresolvedId(int32_t target) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    if (target > -2) return ZRuntimeResourceID::Invalid();
    const int64_t position = -int64_t(target);
    if (position >= int64_t(m_aUnresolvedIds.Size())) return ZRuntimeResourceID::Invalid();
    return m_aUnresolvedIds[uint32_t(position)];
}

void ZResourceTable::CopyPackageLocation(int32_t from, int32_t to) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    const SResourceTableEntry& source = m_pEntries[from];
    if (source.m_nPackageSlot == kNoPackageSlot) return;
    SResourceTableEntry& target = m_pEntries[to];
    target.m_nPackageSlot = source.m_nPackageSlot;
    target.m_nDataOffset = source.m_nDataOffset;
    target.m_nDataSize = source.m_nDataSize;
    target.m_nStoredSize = source.m_nStoredSize;
    target.m_nFlags = source.m_nFlags;
    target.m_nType = source.m_nType;
    if (source.m_nFirstReference < 0) return;
    const int32_t first = int32_t(m_aReferenceWords.Size());
    for (int32_t i = 0; i < source.m_nReferenceCount; ++i) {
        const uint32_t word = m_aReferenceWords[uint32_t(source.m_nFirstReference + i)];
        m_aReferenceWords.PushBack(SetResourceReferenceFlags(word, uint8_t(GetResourceReferenceFlags(word) & ~kResourceReferenceHeld)));
    }
    target.m_nFirstReference = first;
    target.m_nReferenceCount = source.m_nReferenceCount;
}

// ---- packages ------------------------------------------------------------------------------------

uint32_t ZResourceTable::GetPackageCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_aPackagePaths.Size();
}

ZString ZResourceTable::GetPackagePath(uint32_t slot) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return slot < m_aPackagePaths.Size() ? m_aPackagePaths[slot] : ZString();
}

TArray<uint8_t> ZResourceTable::GetBaseMountStack() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_aBaseMountStack;
}

void ZResourceTable::TruncateBaseMountStack(uint32_t n) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    while (m_aBaseMountStack.Size() > n) m_aBaseMountStack.PopBack();
}

uint8_t ZResourceTable::GetLateBatchStart() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_nLastLateBatch;
}

void ZResourceTable::ClearLateBatchStart() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    m_nLastLateBatch = 0xFF;
}

uint8_t ZResourceTable::GetDynamicBatchStart() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    return m_nLastDynamicBatch;
}

bool ZResourceTable::MountPackages(const TArray<ZString>& paths, const TArray<SPackageFileRecord>& records,
                                   int32_t kind) {
    platform::RecursiveMutex& lock = m_Lock;
    lock.Lock();
    if (paths.Size() != records.Size()) {
        lock.Unlock();
        platform::DebugOutputF("Mounting packages: %u paths for %u package records\n", paths.Size(), records.Size());
        return false;
    }
    const uint32_t before = m_aPackagePaths.Size();
    if (uint64_t(before) + paths.Size() > kMaxPackages) {
        lock.Unlock();
        platform::DebugOutputF("Mounting %u packages on %u mounted ones needs a package slot past the last (%u): "
                               "nothing is mounted\n",
                               paths.Size(), before, kMaxPackages);
        return false;
    }

    // 1. The batch.
    if (kind == MOUNT_BASE) m_aBaseMountStack.PushBack(uint8_t(before));
    else if (kind == MOUNT_DYNAMIC) m_nLastDynamicBatch = uint8_t(before);
    else m_nLastLateBatch = uint8_t(before);

    // 2. Slots and paths.
    for (uint32_t p = 0; p < paths.Size(); ++p) {
        m_aPackagePaths.PushBack(paths[p]);
        m_MountEvent.Invoke(uint8_t(before + p), paths[p]);
    }

    // Within the batch, the last package that provides or deletes an id.
    THashMap<ZRuntimeResourceID, uint32_t> lastProvider;
    for (uint32_t p = 0; p < records.Size(); ++p) {
        for (const SPackageIndexEntry& entry : records[p].m_aIndex) lastProvider[ZRuntimeResourceID::FromUInt64(entry.m_nID)] = p;
        for (const uint64_t id : records[p].m_aDeletedIds) lastProvider[ZRuntimeResourceID::FromUInt64(id)] = p;
    }

    // 3. Entries.
    struct SUsed {
        int32_t m_nIndex;
        uint32_t m_nRecord;
    };
    TArray<TArray<SUsed>> used;
    used.Resize(records.Size());
    uint64_t words = 0;
    for (uint32_t p = 0; p < records.Size(); ++p) {
        const SPackageFileRecord& record = records[p];
        const uint8_t slot = uint8_t(before + p);
        m_aFirstEntryPerPackage.PushBack(GetEntryCount());
        for (uint32_t r = 0; r < record.m_aIndex.Size(); ++r) {
            const SPackageIndexEntry& stored = record.m_aIndex[r];
            const ZRuntimeResourceID id = ZRuntimeResourceID::FromUInt64(stored.m_nID);
            if (!id.IsValid()) continue;
            const int32_t existing = FindIndexLocked(id);
            const bool present = !m_bUsePackageFiles || (existing >= 0 && m_pEntries[existing].m_nPackageSlot != kNoPackageSlot);
            bool later = *lastProvider.FindValue(id) > p;
            if (kind == MOUNT_DYNAMIC) {
                m_ReinstallIds.InsertIfAbsent(id, 1);
            } else if (m_ReinstallIds.FindValue(id) != nullptr) {
                later = true;
            }
            int32_t index = -1;
            if (kind == MOUNT_DYNAMIC && present) {
                if (existing < 0) continue; // without package files: nothing to move
                index = existing;
            } else if (present || later) {
                continue;
            } else {
                index = CreateEntry(id);
                if (index < 0) continue;
            }
            const SResourceHeader header = record.GetHeader(r);
            SResourceTableEntry& entry = m_pEntries[index];
            entry.m_nPackageSlot = slot;
            entry.m_nType = header.m_nType;
            entry.m_nDataSize = header.m_nDataSize;
            entry.m_nStoredSize = stored.m_nSizeWord & package_format::kStoredSizeMask;
            entry.m_nDataOffset = stored.m_nDataOffset;
            entry.m_nFlags = (stored.m_nSizeWord & package_format::kScrambledBit) != 0 ? kResourceFlagScrambled : 0;
            used[p].PushBack(SUsed{index, r});
            words += header.m_nReferenceBlockSize / 9 + 1;
        }
    }

    // 4, 5. Reference words.
    m_aReferenceWords.Reserve(uint32_t(m_aReferenceWords.Size() + (words < 0x10000000 ? words : 0)));
    TArray<uint8_t> flags;
    TArray<ZRuntimeResourceID> ids;
    for (uint32_t p = 0; p < records.Size(); ++p) {
        m_aFirstWordPerPackage.PushBack(int32_t(m_aReferenceWords.Size()));
        for (const SUsed& item : used[p]) {
            const SPackageFileRecord& record = records[p];
            const SResourceHeader header = record.GetHeader(item.m_nRecord);
            flags.Reset();
            ids.Reset();
            ZString error;
            // The record was checked when it was read; a block that fails now leaves no references.
            if (!ZResourceReferenceBlock::Read(record.GetReferenceBlock(item.m_nRecord), header.m_nReferenceBlockSize,
                                               flags, ids, error)) {
                flags.Reset();
                ids.Reset();
            }
            const int32_t first = int32_t(m_aReferenceWords.Size());
            for (uint32_t i = 0; i < ids.Size(); ++i) {
                if (!ids[i].IsValid() || FindIndexLocked(ids[i]) >= 0) {
                    AppendReferenceWord(ids[i], flags[i]);
                } else if ((flags[i] & kResourceReferenceSubFlags) == kResourceReferenceSubFlags) {
                    m_aReferenceWords.PushBack(MakeResourceReferenceWord(kResourceReferenceNull, flags[i]));
                } else {
                    const int32_t target = -int32_t(m_aUnresolvedIds.Size());
                    m_aReferenceWords.PushBack(MakeResourceReferenceWord(target, flags[i]));
                    m_aUnresolvedIds.PushBack(ids[i]);
                }
            }
            SResourceTableEntry& entry = m_pEntries[item.m_nIndex];
            entry.m_nFirstReference = first;
            entry.m_nReferenceCount = int32_t(ids.Size());
        }
    }

    // 6. A late batch resolves what was unresolved.
    if (kind == MOUNT_LATE) {
        for (uint32_t& word : m_aReferenceWords) {
            const int32_t target = GetResourceReferenceTarget(word);
            if (target > -2) continue;
            const int32_t index = FindIndexLocked(GetUnresolvedId(target));
            if (index >= 0) word = SetResourceReferenceTarget(word, index);
        }
    }

    // 7. A dynamic batch reinstalls the resources it moved, before the mount returns.
    if (kind == MOUNT_DYNAMIC) {
        ZResourceManager* manager = GetResourceManager();
        TArray<ZRuntimeResourceID> reinstall;
        for (const auto& pair : m_ReinstallIds) reinstall.PushBack(pair.m_key);
        m_ReinstallIds.Clear();
        if (manager != nullptr) {
            for (const ZRuntimeResourceID& id : reinstall) {
                const int32_t index = FindIndexLocked(id);
                if (index >= 0) manager->ReinstallResource(index);
            }
            const uint32_t depth = lock.GetDepthOfOwner();
            for (uint32_t i = 0; i < depth; ++i) lock.Unlock();
            manager->Update(true, 0.0f);
            while (!manager->IsIdle()) {
                platform::YieldThread();
                manager->Update(true, 0.0f);
            }
            for (uint32_t i = 0; i < depth; ++i) lock.Lock();
        }
    }
    lock.Unlock();
    return true;
}

bool ZResourceTable::UnmountPackage(uint32_t slot) {
    if (slot >= GetPackageCount()) return false;
    if (ZResourceManager* manager = GetResourceManager()) {
        manager->Update(true, 0.0f);
        while (!manager->IsIdle()) {
            platform::YieldThread();
            manager->Update(true, 0.0f);
        }
        manager->StopDirectPreloading();
        manager->ProcessDeferredReleases();
    }
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    if (slot >= m_aPackagePaths.Size()) return false;
    const int32_t firstEntry = m_aFirstEntryPerPackage[slot];
    const int32_t firstWord = m_aFirstWordPerPackage[slot];
    const int32_t count = GetEntryCount();
    // Everything is checked before anything changes.
    for (int32_t index = firstEntry; index < count; ++index) {
        const int32_t references = m_pEntries[index].GetRefCount();
        if (references != 0) {
            ResourceFatalError("Resource '%s' has non-zero refcount '%d' when unmounting package",
                               m_pEntries[index].m_ID.ToString().CStr(), references);
            return false;
        }
    }
    for (int32_t index = firstEntry; index < count; ++index) {
        ResetEntry(index);
        const int32_t* mapped = m_IdMap.FindValue(m_pEntries[index].m_ID);
        if (mapped != nullptr && *mapped == index) m_IdMap.Erase(m_pEntries[index].m_ID);
    }
    for (uint32_t s = slot; s < m_aPackagePaths.Size(); ++s) m_UnmountEvent.Invoke(uint8_t(s));

    // Cut back. Older entries whose replacement is cut are the newest of their id again.
    m_nEntryCount.store(firstEntry, std::memory_order_release);
    for (int32_t index = 0; index < firstEntry; ++index) {
        SResourceTableEntry& entry = m_pEntries[index];
        if (entry.GetReplacement() >= firstEntry) {
            entry.m_nReplacement.store(-1, std::memory_order_release);
            m_IdMap.Insert(entry.m_ID, index);
        }
    }
    while (m_aReferenceWords.Size() > uint32_t(firstWord)) m_aReferenceWords.PopBack();
    while (m_aPackagePaths.Size() > slot) m_aPackagePaths.PopBack();
    while (m_aFirstEntryPerPackage.Size() > slot) m_aFirstEntryPerPackage.PopBack();
    while (m_aFirstWordPerPackage.Size() > slot) m_aFirstWordPerPackage.PopBack();
    while (!m_aBaseMountStack.IsEmpty() && m_aBaseMountStack.Back() >= slot) m_aBaseMountStack.PopBack();
    if (m_nLastDynamicBatch != 0xFF && m_nLastDynamicBatch >= slot) m_nLastDynamicBatch = 0xFF;
    if (m_nLastLateBatch != 0xFF && m_nLastLateBatch >= slot) m_nLastLateBatch = 0xFF;
    return true;
}

bool ZResourceTable::UnmountBaseMount(uint32_t position) {
    uint8_t slot;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        if (position >= m_aBaseMountStack.Size()) return false;
        slot = m_aBaseMountStack[position];
    }
    if (!UnmountPackage(slot)) return false;
    TruncateBaseMountStack(position);
    return true;
}

void ZResourceTable::UnresolveReferences() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    THashMap<ZRuntimeResourceID, int32_t> positions;
    for (uint32_t i = 2; i < m_aUnresolvedIds.Size(); ++i) positions.InsertIfAbsent(m_aUnresolvedIds[i], int32_t(i));
    for (uint32_t& word : m_aReferenceWords) {
        const uint8_t flags = GetResourceReferenceFlags(word);
        const int32_t target = GetResourceReferenceTarget(word);
        if ((flags & kResourceReferenceSubFlags) == kResourceReferenceSubFlags || target < 0) continue;
        const ZRuntimeResourceID& id = m_pEntries[target].m_ID;
        const int32_t* position = positions.FindValue(id);
        int32_t at;
        if (position != nullptr) {
            at = *position;
        } else {
            at = int32_t(m_aUnresolvedIds.Size());
            m_aUnresolvedIds.PushBack(id);
            positions.Insert(id, at);
        }
        if ((flags & kResourceReferenceHeld) != 0) {
            // The word no longer names the entry: its count goes with it.
            word = SetResourceReferenceFlags(word, uint8_t(flags & ~kResourceReferenceHeld));
            ReleaseReference(target);
        }
        word = SetResourceReferenceTarget(word, -at);
    }
}
