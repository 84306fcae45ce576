#pragma once
// ZPackageManagerBase: the package manager. It reads the package definition ("packagedefinition.txt"
// in the runtime folder; enciphered or plain) into partitions, language records and a map from
// lower-case resource paths to partitions, and decides which package files are mounted: partition 0
// at engine start, then, before a set of resource paths loads, the partitions they belong to with
// their parent chains and the current package language's files, re-stacking the mounts when a
// lower partition that is not mounted is needed, and resetting them when the language changes.
//
// Package definition lines (trimmed; the first test that matches decides):
//   "@end..."                 ends the definition;
//   "", "//...", ";..."       comments;
//   "@partition..."           a partition: "name=" (lower-cased), "type=" ("standard" exactly:
//                             kind 0, else 1), "patchlevel=", "parent=" (the first earlier
//                             partition of that lower-cased name);
//   "@chunk..." / "@dlc..."   a partition named "chunk" of kind 0 with "patchlevel=", under the
//                             current chunk; "@chunk" makes it the current chunk;
//   "@lang..."                a language record: the code after the last blank, its index the
//                             code's position in the resource manager's language list (exact) or
//                             -1; no partition is current afterwards;
//   anything else             a resource path of the current partition (or of none).
// A key's value starts right after its first occurrence and ends before the next blank; numbers
// are the leading decimal digits (an optional sign), 0 when there are none.
//
// Used from the main thread only; the table takes the resource manager's main lock inside each
// mount and unmount.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/IPackageManager.h"

struct SPackagePartition {
    int32_t m_nIndex = 0;         // partition: position in the list; language record: language index or -1
    ZString m_sName;              // lower-cased name, "chunk", or the language code
    int32_t m_nKind = 0;          // 0 standard, 1 other, 2 language record
    int32_t m_nPatchLevel = 0;    // patches 1 .. patch level may exist
    bool m_bMounted = false;
    SPackagePartition* m_pParent = nullptr;
};

class ZPackageManagerBase final : public IPackageManager {
public:
    static constexpr const char* kDefinitionFileName = "packagedefinition.txt";

    // Reads runtimeFolder + "packagedefinition.txt". A definition that is missing or does not
    // read is a fatal error (ResourceFatalError); when that returns, the manager has an empty
    // definition.
    explicit ZPackageManagerBase(const ZString& runtimeFolder);
    // A definition given as the file's bytes (enciphered or plain), for tools and tests.
    ZPackageManagerBase(const ZString& runtimeFolder, const TArray<uint8_t>& definition);
    ~ZPackageManagerBase() override;
    ZPackageManagerBase(const ZPackageManagerBase&) = delete;
    ZPackageManagerBase& operator=(const ZPackageManagerBase&) = delete;

    bool MountBasePartition() override;
    void ReportPartitionStates(const TArray<ZString>& names, TArray<SPackageState>& out) override;
    void ReportLanguageStates(const TArray<ZString>& codes, TArray<SPackageState>& out) override;
    bool NeedsMount(const TArray<ZString>& names) override;
    bool IsLanguageMountedFor(const TArray<ZString>& codes) override;
    bool IsLanguageMounted() override { return m_nMountedLanguage != -1; }
    void MountForNames(const TArray<ZString>& names) override;
    void UnmountFrom(uint8_t position) override;
    void ResetMounts() override;
    void RequestContent(const ZDelegate<void(bool)>& completion) override { completion(true); }

    // Adds the partitions of the names with their parent chains to the set (no duplicates); true
    // when some name is not in the definition (or the definition lists no names).
    bool CollectPartitions(const TArray<ZString>& names, TArray<SPackagePartition*>& set);
    // Mounts the partition's files (base, existing patches, and with a language record its
    // language file and existing language patches) as one base batch. False when the mount failed.
    bool MountPartition(SPackagePartition* partition, const SPackagePartition* language);
    // Mounts the language files of partition 0 as a late batch.
    bool MountLanguage(const SPackagePartition* language);
    // The file lists those two mount.
    void GetPartitionFiles(const SPackagePartition& partition, const SPackagePartition* language, TArray<ZString>& out);
    void GetLanguageFiles(TArray<ZString>& out);

    const TArray<SPackagePartition*>& GetPartitions() const { return m_aPartitions; }
    const TArray<SPackagePartition*>& GetLanguageRecords() const { return m_aLanguageRecords; }
    // The partition a lower-case path is listed under (null for none), and whether it is listed.
    bool FindPathPartition(const ZString& path, SPackagePartition*& partition);
    int32_t GetMountedLanguage() const { return m_nMountedLanguage; }
    const ZString& GetRuntimeFolder() const { return m_sRuntimeFolder; }

    // Parses definition text (already deciphered) into partitions, language records and paths.
    void ReadDefinition(const ZString& text);

private:
    struct SNameHash {
        uint32_t operator()(const ZString& key) const { return HashBytesFnv1a(key.CStr(), key.Length()); }
    };
    struct SNameEqual {
        bool operator()(const ZString& a, const ZString& b) const { return a.CompareNoCase(b) == 0; }
    };

    void LoadDefinition(const TArray<uint8_t>& bytes);
    SPackagePartition* FindLanguageRecord(int32_t languageIndex);
    // Keeps the mounted flag of the first n mounted partitions (in partition order); clears it on
    // the others.
    void KeepFirstMounted(uint32_t n);

    ZString m_sRuntimeFolder;
    TArray<SPackagePartition*> m_aPartitions;
    TArray<SPackagePartition*> m_aLanguageRecords;
    THashMap<ZString, SPackagePartition*, SNameHash, SNameEqual> m_NameMap;
    int32_t m_nMountedLanguage = -1;
};
