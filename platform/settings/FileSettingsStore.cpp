#include "platform/settings/FileSettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/os/DebugOutput.h"

namespace platform {

namespace {

bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, size_t(n));
        if (out.size() > (64u << 20)) return false; // not a settings file
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and its missing parents, new ones closed to other users.
bool MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Makes the entries of path's folder (a rename, a new file) durable.
void SyncFolderOf(const std::string& path) {
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

// Writes text to path through a temporary file in the same folder and a rename.
bool ReplaceFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// Beyond this many kept copies something keeps damaging the file; writes then fail rather than
// lose the damaged contents.
constexpr int32_t kMaxDamagedCopies = 1000;

// Writes text to a new file "<path>.damaged", or "<path>.damaged.1", ".2", ... when earlier copies
// exist (they are never replaced). The name used goes to kept.
bool KeepDamagedCopy(const std::string& path, const std::string& text, std::string& kept) {
    for (int32_t n = 0; n < kMaxDamagedCopies; ++n) {
        const std::string name = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = WriteAll(fd, text) && fsync(fd) == 0;
        if (close(fd) != 0 || !written) {
            unlink(name.c_str());
            return false;
        }
        SyncFolderOf(name);
        kept = name;
        return true;
    }
    return false;
}

// An exclusive lock on "<path>.lock", held for the life of the object. The lock file is removed
// when the lock is let go, so none is left behind. A process that opened the file before it was
// removed may then lock a file that no longer has that name: after locking, the name must still
// lead to the locked file, else the lock is taken again on whatever the name leads to now.
class FileLock {
public:
    explicit FileLock(const std::string& path) : m_sPath(path + ".lock") {
        for (;;) {
            m_fd = open(m_sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0) return;
            int locked;
            while ((locked = flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat held;
            struct stat named;
            if (locked == 0 && fstat(m_fd, &held) == 0 && stat(m_sPath.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return;
            const bool retry = locked == 0; // the file was removed or replaced while we waited
            close(m_fd);
            m_fd = -1;
            if (!retry) return;
        }
    }
    ~FileLock() {
        if (m_fd < 0) return;
        unlink(m_sPath.c_str()); // while still held: no one can hold the removed file after us
        close(m_fd);             // closing releases the lock
    }
    bool IsHeld() const { return m_fd >= 0; }

private:
    std::string m_sPath;
    int m_fd = -1;
};

} // namespace

FileSettingsStore::FileSettingsStore(std::string path) : m_sPath(std::move(path)) {}

FileSettingsStore::SFileStamp FileSettingsStore::Stamp() const {
    SFileStamp stamp;
    struct stat info;
    if (m_sPath.empty()) {
        stamp.m_nError = ENOENT;
        return stamp;
    }
    if (stat(m_sPath.c_str(), &info) != 0) {
        stamp.m_nError = errno;
        return stamp;
    }
    stamp.m_bExists = true;
    stamp.m_nDevice = uint64_t(info.st_dev);
    stamp.m_nInode = uint64_t(info.st_ino);
    stamp.m_nSize = uint64_t(info.st_size);
    stamp.m_nSeconds = int64_t(info.st_mtim.tv_sec);
    stamp.m_nNanoseconds = int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

FileSettingsStore::ELoad FileSettingsStore::Refresh() {
    const SFileStamp stamp = Stamp();
    if (m_bLoaded && stamp == m_LoadedStamp && !m_bUnreadable) return ELoad::Ok;
    if (!stamp.m_bExists) {
        const int error = stamp.m_nError;
        m_Tree.Clear();
        m_bLoaded = true;
        m_LoadedStamp = stamp;
        m_bDamaged = false;
        m_sDamagedBytes.clear();
        // A missing file is an empty store; a path that can't even be examined can't be written.
        m_bUnreadable = error != ENOENT && error != ENOTDIR;
        return m_bUnreadable ? ELoad::Unreadable : ELoad::Ok;
    }
    std::string text;
    const int fd = open(m_sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !ReadAll(fd, text)) {
        if (fd >= 0) close(fd);
        if (!m_bUnreadable) DebugOutputF("settings: cannot read %s; the file is left as it is\n", m_sPath.c_str());
        m_bUnreadable = true;
        return ELoad::Unreadable;
    }
    close(fd);
    m_bUnreadable = false;
    m_bLoaded = true;
    m_LoadedStamp = stamp;
    const int32_t bad = m_Tree.Parse(text);
    m_bDamaged = bad > 0;
    m_sDamagedBytes.clear();
    if (m_bDamaged) {
        DebugOutputF("settings: %d line(s) of %s could not be read and are ignored\n", bad, m_sPath.c_str());
        m_sDamagedBytes = std::move(text);
    }
    return ELoad::Ok;
}

bool FileSettingsStore::WriteFile() {
    if (m_bDamaged) {
        // Keep the damaged original beside the file before it is replaced, next to any earlier one.
        std::string kept;
        if (!KeepDamagedCopy(m_sPath, m_sDamagedBytes, kept)) {
            DebugOutputF("settings: cannot keep a copy of the damaged %s, so it is not replaced\n", m_sPath.c_str());
            return false;
        }
        DebugOutputF("settings: the damaged %s was copied to %s before it was replaced\n", m_sPath.c_str(),
                     kept.c_str());
        m_bDamaged = false;
        m_sDamagedBytes.clear();
    }
    if (!ReplaceFile(m_sPath, m_Tree.Serialise())) {
        DebugOutputF("settings: cannot write %s\n", m_sPath.c_str());
        return false;
    }
    m_LoadedStamp = Stamp();
    return true;
}

template <typename Change>
bool FileSettingsStore::Modify(Change&& change) {
    if (m_sPath.empty() || !MakeFolders(FolderOf(m_sPath))) return false;
    FileLock lock(m_sPath);
    if (!lock.IsHeld()) return false;
    if (Refresh() != ELoad::Ok) return false;
    // Work on a copy: a failed write leaves the store as the file still is.
    SettingsTree before = m_Tree;
    if (!change(m_Tree)) return true; // nothing to write
    if (WriteFile()) return true;
    m_Tree = std::move(before);
    return false;
}

bool FileSettingsStore::ReadValue(std::string_view keyPath, std::string_view name, SSettingValue& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (Refresh() != ELoad::Ok) return false;
    const SSettingValue* found = m_Tree.Find(keyPath, name);
    if (found == nullptr) return false;
    value = *found;
    return true;
}

bool FileSettingsStore::KeyExists(std::string_view keyPath) {
    std::lock_guard<std::mutex> guard(m_lock);
    return Refresh() == ELoad::Ok && m_Tree.HasKey(keyPath);
}

bool FileSettingsStore::WriteValue(std::string_view keyPath, std::string_view name, const SSettingValue& value) {
    if (CanonicalSettingsKey(keyPath).empty()) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return Modify([&](SettingsTree& tree) {
        const SSettingValue* old = tree.Find(keyPath, name);
        if (old != nullptr && old->m_eType == value.m_eType && old->m_aData == value.m_aData) return false;
        tree.Set(keyPath, name, value);
        return true;
    });
}

bool FileSettingsStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    std::lock_guard<std::mutex> guard(m_lock);
    bool existed = false;
    const bool ok = Modify([&](SettingsTree& tree) { return existed = tree.Delete(keyPath, name); });
    return ok && existed;
}

bool FileSettingsStore::CreateKey(std::string_view keyPath) {
    if (CanonicalSettingsKey(keyPath).empty()) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return Modify([&](SettingsTree& tree) {
        if (tree.HasKey(keyPath)) return false;
        tree.CreateKey(keyPath);
        return true;
    });
}

} // namespace platform
