#include "runtime/resource/ZLocalResourceFileMediator.h"

#include <cstring>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/config/Md5.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/resource/ZResourceReferenceBlock.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

ZLocalResourceFileMediator* g_pResourceFileMediator = nullptr;

// Back-slashes become slashes, and the text ends in a slash.
ZString AsFolder(const ZString& text) {
    ZString folder = text.ReplaceChar('\\', '/');
    if (folder.IsEmpty() || folder[folder.Length() - 1] != '/') folder = folder.AppendChar('/');
    return folder;
}

// Position of the last of ".)]?:/" in the text, or -1.
int32_t FindLastDelimiter(const ZString& text) {
    for (int32_t i = int32_t(text.Length()) - 1; i >= 0; --i) {
        const char c = text[uint32_t(i)];
        if (c == '.' || c == ')' || c == ']' || c == '?' || c == ':' || c == '/') return i;
    }
    return -1;
}

ZString ReplaceAll(const ZString& text, const char* from, const char* to) {
    const size_t fromLength = std::strlen(from);
    ZString result;
    uint32_t start = 0;
    for (uint32_t i = 0; i + fromLength <= text.Length();) {
        if (std::memcmp(text.CStr() + i, from, fromLength) == 0) {
            result += text.Substring(int32_t(start), int32_t(i - start));
            result += to;
            i += uint32_t(fromLength);
            start = i;
        } else {
            ++i;
        }
    }
    return result + text.Substring(int32_t(start));
}

} // namespace

ZLocalResourceFileMediator* GetResourceFileMediator() { return g_pResourceFileMediator; }
void SetResourceFileMediator(ZLocalResourceFileMediator* mediator) { g_pResourceFileMediator = mediator; }

ZLocalResourceFileMediator::ZLocalResourceFileMediator(ZResourceTable* table) : m_pTable(table) {
    m_sProjectFolder = AsFolder(GetApplicationOption("PROJECT_PATH"_zs));
    ZString runtime = GetApplicationOption("RUNTIME_PATH"_zs);
    if (runtime.IsEmpty()) {
        ZString sub = GetApplicationOption("RuntimeSubFolder"_zs);
        if (sub.IsEmpty()) sub = "Main"_zs;
        runtime = ZString::FromLiteral("runtime\\") + sub + "\\Win32";
    }
    m_sRuntimeFolder = AsFolder(runtime);
    m_bUsePackageFiles = GetApplicationOptionBool("USE_PACKAGE_FILES"_zs, false);
}

SResourceLocation ZLocalResourceFileMediator::Find(const ZRuntimeResourceID& id) {
    SResourceLocation location;
    if (!id.IsValid()) return location;
    if (m_bUsePackageFiles) {
        ZResourceTable* table = m_pTable != nullptr ? m_pTable : GetResourceTable();
        if (table == nullptr) return location;
        platform::ScopedLock<platform::RecursiveMutex> guard(table->GetLock());
        const int32_t index = table->FindIndex(id);
        if (index < 0) return location;
        const SResourceTableEntry& entry = table->GetEntry(index);
        // Slots are unsigned bytes below the mounted count; 0xFF is none.
        if (entry.m_nPackageSlot == kNoPackageSlot || entry.m_nPackageSlot >= table->GetPackageCount()) return location;
        location.m_sFileName = table->GetPackagePath(entry.m_nPackageSlot);
        location.m_nOffset = entry.m_nDataOffset;
        location.m_nSize = entry.m_nDataSize;
        return location;
    }
    ZString path;
    if (!GetRuntimeResourceIDPathRegistry()->Find(id, path)) return location;
    location.m_sFileName = MakeLooseFileName(path, m_sRoot + m_sProjectFolder, m_sRuntimeFolder);
    return location;
}

void ZLocalResourceFileMediator::Locate(const ZRuntimeResourceID& id, uint32_t userValue,
                                        const ZResourceLocatedDelegate& done) {
    if (done.IsEmpty()) return;
    const SResourceLocation location = Find(id);
    done(id, -1, userValue, location.m_sFileName, location.m_nOffset, location.m_nSize);
}

void ZLocalResourceFileMediator::LocateByIndex(int32_t index, uint32_t userValue, const ZResourceLocatedDelegate& done) {
    if (done.IsEmpty()) return;
    ZResourceTable* table = m_pTable != nullptr ? m_pTable : GetResourceTable();
    ZRuntimeResourceID id;
    if (table != nullptr && table->IsValidIndex(index)) id = table->GetEntry(index).m_ID;
    const SResourceLocation location = Find(id);
    done(id, index, userValue, location.m_sFileName, location.m_nOffset, location.m_nSize);
}

ZString ZLocalResourceFileMediator::MakeLooseFileName(const ZString& path, const ZString& projectFolder,
                                                      const ZString& runtimeFolder) {
    const ZString q = path.ToLower();
    if (q.IsEmpty() || !ZResourceReferenceBlock::IsSafeResourcePath(q.CStr(), q.Length())) return ZString();

    // The extension, and the stem's text (the path without its extension, final dot kept).
    const int32_t delimiter = FindLastDelimiter(q);
    const bool hasExtension = delimiter >= 0 && q[uint32_t(delimiter)] == '.';
    const ZString originalExtension = hasExtension ? q.Substring(delimiter + 1) : ZString();
    const ZString stemText = hasExtension ? q.Substring(0, delimiter + 1) : q.AppendChar('.');
    ZString extension = originalExtension;
    if (hasExtension) {
        const int32_t underscore = [&] {
            for (uint32_t i = 0; i < originalExtension.Length(); ++i) {
                if (originalExtension[i] == '_') return int32_t(i);
            }
            return -1;
        }();
        const ZString platform = underscore >= 0 ? originalExtension.Substring(0, underscore) : ZString();
        if (platform != GetPlatformName()) extension = GetPlatformName() + "_" + originalExtension;
    }

    // The source path: the innermost base of a derived path, each level without its query.
    ZResourceID source(q);
    if (!source.IsDerived()) source = source.WithoutQuery();
    while (source.IsDerived()) {
        const int32_t close = source.FindMatching(0, '[', ']');
        const ZString& uri = source.GetURI();
        source = ZResourceID(close < 0 ? uri.Substring(1) : uri.Substring(1, close - 1)).WithoutQuery();
    }

    // The folder of the source path.
    ZString folder = ReplaceAll(source.GetURI(), ":/", "/").ReplaceChar(':', '/').ReplaceChar(' ', '_');
    folder = ReplaceAll(folder, "//", "/");
    if (folder.StartsWith("assembly/")) folder = folder.Substring(9);
    if (folder.Length() > 100) {
        folder = folder.Substring(0, 100);
        uint32_t length = folder.Length();
        while (length > 0 && (folder[length - 1] == '/' || folder[length - 1] == '.')) --length;
        folder = folder.Substring(0, int32_t(length)).AppendChar('~');
    }
    folder = folder.AppendChar('/');

    uint8_t digest[kMd5DigestSize];
    Md5(stemText.CStr(), stemText.Length(), digest);
    char stem[2 * kMd5DigestSize + 1];
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < kMd5DigestSize; ++i) {
        stem[2 * i] = kDigits[digest[i] >> 4];
        stem[2 * i + 1] = kDigits[digest[i] & 15];
    }
    stem[2 * kMd5DigestSize] = '\0';
    return projectFolder + runtimeFolder + folder + ZString::FromCString(stem) + "." + extension;
}
