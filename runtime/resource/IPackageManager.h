#pragma once
// IPackageManager: the interface of the package manager, which decides which package files are
// mounted (ZPackageManagerBase implements it). The resource manager creates it when it is given
// the language list (ZResourceManager::SetLanguages) and keeps it as the global package manager.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"

// One line of a state report: state 5 means the name or language code is not known to the
// package definition.
struct SPackageState {
    int32_t m_nState;
    int32_t m_nKind;  // 0 for names, 2 for language codes
    int32_t m_nIndex; // -1
    float m_fProgress;
};
static_assert(sizeof(SPackageState) == 16);

class IPackageManager {
public:
    virtual ~IPackageManager() = default;
    // Mounts partition 0 (engine start). False when the definition has no partition.
    virtual bool MountBasePartition() = 0;
    virtual void ReportPartitionStates(const TArray<ZString>& names, TArray<SPackageState>& out) = 0;
    virtual void ReportLanguageStates(const TArray<ZString>& codes, TArray<SPackageState>& out) = 0;
    virtual bool NeedsMount(const TArray<ZString>& names) = 0;
    virtual bool IsLanguageMountedFor(const TArray<ZString>& codes) = 0;
    virtual bool IsLanguageMounted() = 0;
    // Mounts the partitions the lower-case resource paths belong to, with their parents and the
    // current language's files.
    virtual void MountForNames(const TArray<ZString>& names) = 0;
    virtual void UnmountFrom(uint8_t position) = 0;
    virtual void ResetMounts() = 0;
    // All content is present: calls the callback at once with true.
    virtual void RequestContent(const ZDelegate<void(bool)>& completion) = 0;
};

// The package manager the resource manager made, or null.
IPackageManager* GetPackageManager();
