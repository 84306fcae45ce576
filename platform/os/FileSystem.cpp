#include "platform/os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/FileTime.h"

namespace platform {
namespace {

bool IsUsablePath(const char* path) { return path != nullptr && path[0] != '\0'; }

void FillEntry(const struct stat& info, SFolderEntry* entry) {
    entry->isFolder = S_ISDIR(info.st_mode);
    entry->isSymbolicLink = S_ISLNK(info.st_mode);
    entry->size = entry->isFolder ? 0 : static_cast<uint64_t>(info.st_size);
    entry->modificationTime = FileTimeFromUnixTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

} // namespace

bool PathExists(const char* path) {
    struct stat info;
    return IsUsablePath(path) && lstat(path, &info) == 0;
}

bool IsFolder(const char* path) {
    struct stat info;
    return IsUsablePath(path) && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const char* path) {
    struct stat info;
    return IsUsablePath(path) && lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

bool GetPathInfo(const char* path, SFolderEntry* info) {
    if (!IsUsablePath(path) || info == nullptr) return false;
    struct stat status;
    if (lstat(path, &status) != 0) return false;
    std::string name(path);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos && name.size() > 1) name.erase(0, slash + 1);
    info->name = name;
    FillEntry(status, info);
    return true;
}

bool CreateFolder(const char* path) { return IsUsablePath(path) && mkdir(path, 0777) == 0; }

bool CreateFolders(const char* path) {
    if (!IsUsablePath(path)) return false;
    std::string partial(path);
    // Create each level in turn, at every '/' that ends a name and at the end; levels that
    // exist already are fine, and IsFolder decides at the end.
    for (size_t i = 1; i <= partial.size(); ++i) {
        const bool endOfName = i == partial.size() || partial[i] == '/';
        if (!endOfName || partial[i - 1] == '/') continue;
        const std::string level = partial.substr(0, i);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return IsFolder(path);
}

bool DeleteFile(const char* path) {
    struct stat info;
    if (!IsUsablePath(path) || lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return unlink(path) == 0;
}

bool DeleteEmptyFolder(const char* path) {
    struct stat info;
    // rmdir never removes a link, but check first so that a link to a folder is refused clearly.
    if (!IsUsablePath(path) || lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return rmdir(path) == 0;
}

bool ListFolder(const char* path, std::vector<SFolderEntry>* entries) {
    if (!IsUsablePath(path) || entries == nullptr) return false;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    std::vector<SFolderEntry> result;
    bool ok = true;
    while (true) {
        errno = 0;
        const dirent* item = readdir(folder);
        if (item == nullptr) {
            ok = errno == 0;
            break;
        }
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
        struct stat info;
        if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        SFolderEntry entry;
        entry.name = item->d_name;
        FillEntry(info, &entry);
        result.push_back(std::move(entry));
    }
    closedir(folder);
    if (!ok) return false;
    std::sort(result.begin(), result.end(),
              [](const SFolderEntry& a, const SFolderEntry& b) { return a.name < b.name; });
    *entries = std::move(result);
    return true;
}

bool RenamePath(const char* from, const char* to, bool replaceExisting) {
    if (!IsUsablePath(from) || !IsUsablePath(to)) return false;
    if (replaceExisting) return rename(from, to) == 0;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag: test first (not atomic, but never replaces an
    // entry that was there before the call).
    struct stat info;
    if (lstat(to, &info) == 0) return false;
    return rename(from, to) == 0;
}

} // namespace platform
