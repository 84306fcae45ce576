#include "runtime/core/io/FileSystemHelpers.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

namespace {

std::atomic<StoragePathResolver> g_pStoragePathResolver{nullptr};

ZString ResolveWithoutApplication(const ZString& path) { return path.Trim().ReplaceChar('\\', '/'); }

// Splits an absolute path into its names; false for a relative path or one with "." or ".."
// (which could lead anywhere once links or the folder's own position come into play).
bool SplitAbsolutePath(std::string_view path, std::vector<std::string_view>* names) {
    names->clear();
    if (path.empty() || path[0] != '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name == "." || name == "..") return false;
        if (!name.empty()) names->push_back(name);
        start = end + 1;
    }
    return true;
}

std::string JoinAbsolutePath(const std::vector<std::string_view>& names, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        path += '/';
        path += names[i];
    }
    return path.empty() ? std::string("/") : path;
}

// Removes a folder tree bottom-up without ever entering a symbolic link: links are deleted as
// entries of their own. Keeps going after a failure so that as much as possible goes.
bool RemoveTree(const std::string& root) {
    struct SPending {
        std::string m_Path;
        bool m_bListed;
    };
    std::vector<SPending> pending;
    pending.push_back({root, false});
    std::vector<platform::SFolderEntry> entries;
    bool ok = true;
    while (!pending.empty()) {
        const size_t index = pending.size() - 1;
        if (pending[index].m_bListed) {
            ok &= platform::DeleteEmptyFolder(pending[index].m_Path.c_str());
            pending.pop_back();
            continue;
        }
        pending[index].m_bListed = true;
        const std::string folder = pending[index].m_Path;
        // The entry was a folder when its parent was listed; should it have been swapped for a
        // link since, it is removed as a link and not entered.
        platform::SFolderEntry self;
        if (!platform::GetPathInfo(folder.c_str(), &self)) {
            ok = false;
            pending.pop_back();
            continue;
        }
        if (self.isSymbolicLink || !self.isFolder) {
            ok &= platform::DeleteFile(folder.c_str());
            pending.pop_back();
            continue;
        }
        if (!platform::ListFolder(folder.c_str(), &entries)) {
            ok = false; // the empty-folder delete below reports it too
            continue;
        }
        for (const platform::SFolderEntry& entry : entries) {
            std::string child = folder + "/" + entry.name;
            if (entry.isFolder && !entry.isSymbolicLink) {
                pending.push_back({std::move(child), false});
            } else {
                ok &= platform::DeleteFile(child.c_str());
            }
        }
    }
    return ok;
}

} // namespace

bool PathExists(const ZString& path) { return platform::PathExists(path.CStr()); }

bool MakeDirectory(const ZString& path) { return platform::CreateFolder(path.CStr()); }

StoragePathResolver SetStoragePathResolver(StoragePathResolver resolver) {
    return g_pStoragePathResolver.exchange(resolver);
}

bool DeleteDirectoryTree(const ZString& path) {
    const StoragePathResolver resolver = g_pStoragePathResolver.load();
    const ZString resolved = resolver != nullptr ? resolver(path) : ResolveWithoutApplication(path);
    const std::string_view target(resolved.CStr(), resolved.Length());
    std::vector<std::string_view> names;
    if (!SplitAbsolutePath(target, &names) || names.empty()) return false; // relative, dotted or the root

    const std::string userData = platform::GetUserDataFolder();
    const std::string_view folder(userData);
    std::vector<std::string_view> folderNames;
    if (!SplitAbsolutePath(folder, &folderNames) || folderNames.empty()) return false;
    if (names.size() <= folderNames.size()) return false; // the data folder itself, or above it
    for (size_t i = 0; i < folderNames.size(); ++i) {
        if (names[i] != folderNames[i]) return false;
    }

    // Every folder on the way from the data folder to the target must be a real folder.
    for (size_t depth = folderNames.size() + 1; depth < names.size(); ++depth) {
        platform::SFolderEntry step;
        const std::string on = JoinAbsolutePath(names, depth);
        if (!platform::GetPathInfo(on.c_str(), &step) || step.isSymbolicLink || !step.isFolder) return false;
    }

    const std::string canonical = JoinAbsolutePath(names, names.size());
    platform::SFolderEntry info;
    if (!platform::GetPathInfo(canonical.c_str(), &info)) return false;
    if (info.isSymbolicLink || !info.isFolder) return platform::DeleteFile(canonical.c_str());
    return RemoveTree(canonical);
}

bool FindFilesRecursive(const ZString& folder, ZString suffix, TArray<ZString>& files) {
    if (!PathExists(folder)) return false;

    ZString root = folder.ReplaceChar('\\', '/');
    if (!root.IsEmpty() && root[root.Length() - 1] == '/') root = root.Substring(0, static_cast<int32_t>(root.Length()) - 1);

    bool found = false;
    TArray<ZString> work;
    work.PushBack(root);
    std::vector<platform::SFolderEntry> entries;
    while (!work.IsEmpty()) {
        const ZString entry = std::move(work.Back());
        work.PopBack();
        // The root "/" loses its separator above; it is listed as itself.
        if (!platform::ListFolder(entry.IsEmpty() ? "/" : entry.CStr(), &entries)) continue;
        for (const platform::SFolderEntry& item : entries) {
            if (item.name.empty() || item.name[0] == '.') continue;
            const ZString path = entry + "/" + item.name.c_str();
            if (item.isFolder && !item.isSymbolicLink) {
                work.PushBack(path);
                continue;
            }
            // A link to a folder is neither entered nor listed.
            if (item.isSymbolicLink && platform::IsFolder(path.CStr())) continue;
            const uint32_t n = path.Length();
            const uint32_t m = suffix.Length();
            if (m == 0 || (n >= m && memcmp(path.CStr() + (n - m), suffix.CStr(), m) == 0)) {
                files.PushBack(path);
                found = true;
            }
        }
    }
    return found;
}

ZString GetExecutableDirectory() {
    const std::string path = platform::GetExecutablePath();
    const size_t slash = path.find_last_of("/\\");
    const size_t length = slash == std::string::npos ? path.size() : slash;
    if (length == 0) return ZString();
    return ZString::FromBytes(path.data(), static_cast<uint32_t>(length));
}
