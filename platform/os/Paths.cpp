#include "platform/os/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment variable that holds an absolute path, or empty.
std::string AbsolutePathFromEnvironment(const char* name) {
    const char* value = getenv(name);
    if (value == nullptr || value[0] != '/') return std::string();
    return WithoutTrailingSeparators(value);
}

std::string UnderHome(const char* relative) {
    const std::string home = GetHomeFolder();
    if (home.empty()) return std::string();
    return home == "/" ? std::string("/") + relative : home + "/" + relative;
}

} // namespace

std::string GetExecutablePath() {
    std::vector<char> buffer(256);
    while (buffer.size() <= (1u << 20)) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2); // the name may have been cut: try a larger buffer
    }
    return std::string();
}

std::string GetExecutableFolder() {
    const std::string path = GetExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string GetCurrentFolder() {
    std::vector<char> buffer(512);
    while (buffer.size() <= (1u << 20)) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}

bool SetCurrentFolder(const char* path) { return path != nullptr && path[0] != '\0' && chdir(path) == 0; }

std::string GetHomeFolder() {
    std::string home = AbsolutePathFromEnvironment("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
    passwd entry;
    passwd* found = nullptr;
    while (true) {
        const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::string();
    return WithoutTrailingSeparators(found->pw_dir);
}

std::string GetUserDataFolder() {
    const std::string folder = AbsolutePathFromEnvironment("XDG_DATA_HOME");
    return folder.empty() ? UnderHome(".local/share") : folder;
}

std::string GetUserConfigFolder() {
    const std::string folder = AbsolutePathFromEnvironment("XDG_CONFIG_HOME");
    return folder.empty() ? UnderHome(".config") : folder;
}

std::string GetUserRuntimeFolder() {
    const std::string folder = AbsolutePathFromEnvironment("XDG_RUNTIME_DIR");
    if (!folder.empty()) return folder;
    const std::string fallback = "/tmp/vantor3-runtime-" + std::to_string(getuid());
    return EnsurePrivateFolder(fallback.c_str()) ? fallback : std::string();
}

bool EnsurePrivateFolder(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    // Whether just made or found, check what is there now: a folder in a shared place such as
    // /tmp may have been put there by someone else, possibly as a link to elsewhere.
    struct stat info;
    if (lstat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

} // namespace platform
