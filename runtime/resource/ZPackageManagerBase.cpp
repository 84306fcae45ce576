#include "runtime/resource/ZPackageManagerBase.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runtime/core/config/TextContainer.h"
#include "runtime/core/io/FileSystemHelpers.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ResourceFatalError.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

// The value of a key: from right after its first occurrence to the next blank or the end.
ZString KeyValue(const ZString& line, const char* key) {
    const char* found = std::strstr(line.CStr(), key);
    if (found == nullptr) return ZString();
    const char* start = found + std::strlen(key);
    const char* end = start;
    const char* limit = line.CStr() + line.Length();
    while (end < limit && *end != ' ') ++end;
    return ZString::FromBytes(start, uint32_t(end - start));
}

// The leading decimal digits (an optional sign); 0 when there are none.
int32_t LeadingNumber(const ZString& text) {
    uint32_t i = 0;
    bool negative = false;
    if (i < text.Length() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return int32_t(negative ? -value : value);
}

ZResourceManager* Manager() { return GetResourceManager(); }
ZResourceTable* Table() { return GetResourceTable(); }

} // namespace

ZPackageManagerBase::ZPackageManagerBase(const ZString& runtimeFolder) : m_sRuntimeFolder(runtimeFolder) {
    const ZString path = runtimeFolder + kDefinitionFileName;
    TArray<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        ResourceFatalError("The package definition '%s' is missing or does not read", path.CStr());
        return;
    }
    LoadDefinition(bytes);
}

ZPackageManagerBase::ZPackageManagerBase(const ZString& runtimeFolder, const TArray<uint8_t>& definition)
    : m_sRuntimeFolder(runtimeFolder) {
    LoadDefinition(definition);
}

ZPackageManagerBase::~ZPackageManagerBase() {
    for (SPackagePartition* partition : m_aPartitions) DeleteObject(partition);
    for (SPackagePartition* record : m_aLanguageRecords) DeleteObject(record);
}

void ZPackageManagerBase::LoadDefinition(const TArray<uint8_t>& bytes) {
    if (IsTextContainer(bytes.Data(), bytes.Size())) {
        const ZString text = UnwrapTextContainer(bytes);
        if (text.IsEmpty()) {
            ResourceFatalError("The enciphered package definition in '%s' does not read", m_sRuntimeFolder.CStr());
            return;
        }
        ReadDefinition(text);
        return;
    }
    // Plain text, up to a zero byte.
    const void* zero = bytes.IsEmpty() ? nullptr : std::memchr(bytes.Data(), 0, bytes.Size());
    const uint32_t length = zero != nullptr ? uint32_t(static_cast<const uint8_t*>(zero) - bytes.Data()) : bytes.Size();
    ReadDefinition(ZString::FromBytes(reinterpret_cast<const char*>(bytes.Data()), length));
}

void ZPackageManagerBase::ReadDefinition(const ZString& text) {
    SPackagePartition* current = nullptr;
    SPackagePartition* currentChunk = nullptr;
    const ZResourceManager* manager = Manager();
    uint32_t start = 0;
    const char* characters = text.CStr();
    const uint32_t size = text.Length();
    while (start <= size) {
        uint32_t end = start;
        while (end < size && characters[end] != '\n' && characters[end] != '\0') ++end;
        const bool last = end >= size || characters[end] == '\0';
        // Carriage returns are dropped, then the line is trimmed.
        TArray<char> kept;
        kept.Reserve(end - start);
        for (uint32_t i = start; i < end; ++i) {
            if (characters[i] != '\r') kept.PushBack(characters[i]);
        }
        const ZString raw = ZString::FromBytes(kept.Data(), kept.Size());
        const ZString line = raw.Trim();

        if (line.StartsWith("@end")) break;
        if (line.IsEmpty() || line.StartsWith("//") || line.StartsWith(";")) {
            // comment
        } else if (line.StartsWith("@partition")) {
            SPackagePartition* partition = NewObject<SPackagePartition>();
            partition->m_nIndex = int32_t(m_aPartitions.Size());
            partition->m_sName = KeyValue(line, "name=").ToLower();
            partition->m_nKind = KeyValue(line, "type=") == "standard" ? 0 : 1;
            partition->m_nPatchLevel = LeadingNumber(KeyValue(line, "patchlevel="));
            const ZString parent = KeyValue(line, "parent=").ToLower();
            for (SPackagePartition* earlier : m_aPartitions) {
                if (earlier->m_sName == parent) {
                    partition->m_pParent = earlier;
                    break;
                }
            }
            m_aPartitions.PushBack(partition);
            current = partition;
        } else if (line.StartsWith("@chunk") || line.StartsWith("@dlc")) {
            SPackagePartition* partition = NewObject<SPackagePartition>();
            partition->m_nIndex = int32_t(m_aPartitions.Size());
            partition->m_sName = "chunk"_zs;
            partition->m_nKind = 0;
            partition->m_nPatchLevel = LeadingNumber(KeyValue(line, "patchlevel="));
            partition->m_pParent = currentChunk;
            if (line.StartsWith("@chunk")) currentChunk = partition;
            m_aPartitions.PushBack(partition);
            current = partition;
        } else if (line.StartsWith("@lang")) {
            const int32_t blank = line.FindLastChar(' ');
            const ZString code = blank >= 0 ? line.Substring(blank + 1) : ZString();
            SPackagePartition* record = NewObject<SPackagePartition>();
            record->m_nIndex = manager != nullptr && !code.IsEmpty() ? manager->FindLanguage(code) : -1;
            record->m_sName = code;
            record->m_nKind = 2;
            record->m_nPatchLevel = 0;
            m_aLanguageRecords.PushBack(record);
            current = nullptr;
        } else {
            m_NameMap.Insert(line.ToLower(), current);
        }
        if (last) break;
        start = end + 1;
    }
}

bool ZPackageManagerBase::FindPathPartition(const ZString& path, SPackagePartition*& partition) {
    SPackagePartition* const* found = m_NameMap.FindValue(path);
    if (found == nullptr) return false;
    partition = *found;
    return true;
}

bool ZPackageManagerBase::CollectPartitions(const TArray<ZString>& names, TArray<SPackagePartition*>& set) {
    bool unknown = false;
    for (const ZString& name : names) {
        if (m_NameMap.IsEmpty()) {
            unknown = true;
            continue;
        }
        SPackagePartition* partition = nullptr;
        if (!FindPathPartition(name, partition)) {
            unknown = true;
            continue;
        }
        for (SPackagePartition* at = partition; at != nullptr; at = at->m_pParent) {
            if (!set.Contains(at)) set.PushBack(at);
        }
    }
    return unknown;
}

SPackagePartition* ZPackageManagerBase::FindLanguageRecord(int32_t languageIndex) {
    for (SPackagePartition* record : m_aLanguageRecords) {
        if (record->m_nIndex == languageIndex && languageIndex >= 0) return record;
    }
    return nullptr;
}

void ZPackageManagerBase::GetPartitionFiles(const SPackagePartition& partition, const SPackagePartition* language,
                                            TArray<ZString>& out) {
    out.PushBack(MakePackageFileName(m_sRuntimeFolder, partition.m_nIndex));
    for (int32_t patch = 1; patch <= partition.m_nPatchLevel; ++patch) {
        const ZString name = MakePatchFileName(m_sRuntimeFolder, partition.m_nIndex, patch);
        if (PathExists(name)) out.PushBack(name);
    }
    if (language == nullptr) return;
    const ZString code = Manager() != nullptr ? Manager()->GetPackageLanguage() : ZString();
    out.PushBack(MakeLanguageFileName(m_sRuntimeFolder, partition.m_nIndex, code));
    for (int32_t patch = 1; patch <= partition.m_nPatchLevel; ++patch) {
        const ZString name = MakeLanguagePatchFileName(m_sRuntimeFolder, partition.m_nIndex, code, patch);
        if (PathExists(name)) out.PushBack(name);
    }
}

void ZPackageManagerBase::GetLanguageFiles(TArray<ZString>& out) {
    const ZString code = Manager() != nullptr ? Manager()->GetPackageLanguage() : ZString();
    out.PushBack(MakeLanguageFileName(m_sRuntimeFolder, 0, code));
    const int32_t level = m_aPartitions.IsEmpty() ? 0 : m_aPartitions[0]->m_nPatchLevel;
    for (int32_t patch = 1; patch <= level; ++patch) {
        const ZString name = MakeLanguagePatchFileName(m_sRuntimeFolder, 0, code, patch);
        if (PathExists(name)) out.PushBack(name);
    }
}

bool ZPackageManagerBase::MountPartition(SPackagePartition* partition, const SPackagePartition* language) {
    TArray<ZString> names;
    GetPartitionFiles(*partition, language, names);
    if (!MountPackageFiles(names, ZResourceTable::MOUNT_BASE)) {
        ResourceFatalError("Mounting the package files of partition %d failed", partition->m_nIndex);
        return false;
    }
    partition->m_bMounted = true;
    return true;
}

bool ZPackageManagerBase::MountLanguage(const SPackagePartition* language) {
    TArray<ZString> names;
    GetLanguageFiles(names);
    if (!MountPackageFiles(names, ZResourceTable::MOUNT_LATE)) {
        ResourceFatalError("Mounting the package files of language '%s' failed", language->m_sName.CStr());
        return false;
    }
    return true;
}

bool ZPackageManagerBase::MountBasePartition() {
    if (m_aPartitions.IsEmpty()) {
        ResourceFatalError("The package definition in '%s' names no partition to mount", m_sRuntimeFolder.CStr());
        return false;
    }
    if (!MountPartition(m_aPartitions[0], nullptr)) return false;
    if (ZResourceTable* table = Table()) table->RetargetReplacedReferences(true);
    return true;
}

void ZPackageManagerBase::ReportPartitionStates(const TArray<ZString>& names, TArray<SPackageState>& out) {
    if (names.IsEmpty()) return;
    TArray<SPackagePartition*> set;
    if (CollectPartitions(names, set)) out.PushBack(SPackageState{5, 0, -1, 0.0f});
}

void ZPackageManagerBase::ReportLanguageStates(const TArray<ZString>& codes, TArray<SPackageState>& out) {
    if (codes.IsEmpty()) return;
    for (const ZString& code : codes) {
        const int32_t index = Manager() != nullptr ? Manager()->FindLanguage(code.ToLower()) : -1;
        if (FindLanguageRecord(index) == nullptr) out.PushBack(SPackageState{5, 2, -1, 0.0f});
    }
}

bool ZPackageManagerBase::NeedsMount(const TArray<ZString>& names) {
    TArray<SPackagePartition*> set;
    CollectPartitions(names, set);
    const int32_t current = Manager() != nullptr ? int32_t(Manager()->GetPackageLanguageIndex()) : -1;
    if (SPackagePartition* language = FindLanguageRecord(current)) {
        set.PushBack(language);
        if (!m_aPartitions.IsEmpty()) set.PushBack(m_aPartitions[0]);
    }
    for (const SPackagePartition* partition : set) {
        if (!partition->m_bMounted) return true;
    }
    return false;
}

bool ZPackageManagerBase::IsLanguageMountedFor(const TArray<ZString>& codes) {
    if (m_nMountedLanguage == -1 || Manager() == nullptr) return false;
    for (const ZString& code : codes) {
        if (Manager()->FindLanguage(code.ToLower()) == m_nMountedLanguage) return true;
    }
    return false;
}

void ZPackageManagerBase::KeepFirstMounted(uint32_t n) {
    uint32_t kept = 0;
    for (SPackagePartition* partition : m_aPartitions) {
        if (!partition->m_bMounted) continue;
        if (kept < n) {
            ++kept;
        } else {
            partition->m_bMounted = false;
        }
    }
}

void ZPackageManagerBase::MountForNames(const TArray<ZString>& names) {
    ZResourceTable* table = Table();
    if (table == nullptr) return;
    TArray<SPackagePartition*> set;
    CollectPartitions(names, set);
    // A: by partition index.
    for (uint32_t i = 1; i < set.Size(); ++i) {
        for (uint32_t k = i; k > 0 && set[k - 1]->m_nIndex > set[k]->m_nIndex; --k) {
            SPackagePartition* swap = set[k - 1];
            set[k - 1] = set[k];
            set[k] = swap;
        }
    }
    const int32_t current = Manager() != nullptr ? int32_t(Manager()->GetPackageLanguageIndex()) : -1;
    SPackagePartition* language = FindLanguageRecord(current);

    if (m_nMountedLanguage != -1 && m_nMountedLanguage != current) {
        ResetMounts();
    } else {
        // The first needed partition above the first that is not mounted: re-stack from there.
        for (uint32_t i = 1; i < set.Size(); ++i) {
            if (set[i]->m_bMounted) continue;
            const TArray<uint8_t> stack = table->GetBaseMountStack();
            if (i < stack.Size() && table->UnmountPackage(stack[i])) {
                table->TruncateBaseMountStack(i);
                KeepFirstMounted(i);
            }
            break;
        }
    }

    TArray<SPackagePartition*> toMount;
    for (SPackagePartition* partition : set) {
        if (!partition->m_bMounted) toMount.PushBack(partition);
    }
    if (language != nullptr && m_nMountedLanguage == -1) {
        if (!MountLanguage(language)) return;
        language->m_bMounted = true;
        m_nMountedLanguage = current;
    }
    for (SPackagePartition* partition : toMount) {
        if (!MountPartition(partition, language)) return;
    }
    if (!toMount.IsEmpty()) table->RetargetReplacedReferences(true);
}

void ZPackageManagerBase::UnmountFrom(uint8_t position) {
    ZResourceTable* table = Table();
    if (table == nullptr || !table->UnmountBaseMount(position)) return;
    KeepFirstMounted(position);
}

void ZPackageManagerBase::ResetMounts() {
    ZResourceTable* table = Table();
    if (table == nullptr) return;
    const uint8_t late = table->GetLateBatchStart();
    if (late != 0xFF) {
        table->UnresolveReferences();
        if (!table->UnmountPackage(late)) return;
        table->TruncateBaseMountStack(1);
        table->ClearLateBatchStart();
    } else if (!table->UnmountBaseMount(1)) {
        return;
    }
    for (uint32_t i = 1; i < m_aPartitions.Size(); ++i) m_aPartitions[i]->m_bMounted = false;
    for (SPackagePartition* record : m_aLanguageRecords) record->m_bMounted = false;
    m_nMountedLanguage = -1;
}
