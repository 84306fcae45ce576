#include "system/io/StreamPath.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/FileSystem.h"
#include "runtime/core/string/ZResourceID.h"

namespace {

std::atomic<StreamPathResolver> g_pResolver{nullptr};

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The root part of a path: "/" (also for several leading slashes), "C:/", "C:" (a drive without
// a slash), or nothing for a relative path. Sets *rest to the index after it.
std::string_view RootOf(std::string_view path, size_t* rest) {
    size_t i = 0;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') i = 2;
    const size_t driveEnd = i;
    while (i < path.size() && path[i] == '/') ++i;
    *rest = i;
    if (i == driveEnd) return path.substr(0, driveEnd);
    return path.substr(0, driveEnd + 1); // the drive (if any) and one slash
}

// Splits the part after the root into folded components. Answers false when a ".." climbs above
// the start of a relative path (the components then hold that leading ".."), true otherwise.
bool FoldComponents(std::string_view path, bool rooted, std::vector<std::string_view>* parts) {
    bool stayedInside = true;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(i, end - i);
        i = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts->empty() && parts->back() != "..") {
                parts->pop_back();
            } else if (!rooted) {
                parts->push_back(name);
                stayedInside = false;
            } // at the root a ".." stays at the root
            continue;
        }
        parts->push_back(name);
    }
    return stayedInside;
}

ZString ToZString(const std::string& text) { return ZString::FromBytes(text.data(), static_cast<uint32_t>(text.size())); }

} // namespace

StreamPathResolver SetStreamPathResolver(StreamPathResolver resolver) { return g_pResolver.exchange(resolver); }

ZString FoldStreamPath(const ZString& path) {
    const std::string_view text(path.CStr(), path.Length());
    if (text.empty()) return ZString();
    size_t rest = 0;
    const std::string_view root = RootOf(text, &rest);
    std::vector<std::string_view> parts;
    FoldComponents(text.substr(rest), !root.empty(), &parts);
    if (root.empty() && parts.empty()) return ZString::FromLiteral("."); // "a/..": the folder it started in
    std::string folded;
    folded.reserve(text.size());
    folded.append(root.data(), root.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k != 0) folded.push_back('/');
        folded.append(parts[k].data(), parts[k].size());
    }
    return ToZString(folded);
}

bool StaysInsideFolder(const ZString& relativePath) {
    const std::string_view text(relativePath.CStr(), relativePath.Length());
    size_t rest = 0;
    if (!RootOf(text, &rest).empty()) return false; // absolute, or on a drive of its own
    std::vector<std::string_view> parts;
    return FoldComponents(text, false, &parts);
}

bool MapStreamPath(const ZString& path, ZString& mapped, ZString& refusal) {
    const ZString plain = path.Trim().ReplaceChar('\\', '/');
    const ZString& prefix = GetTemporaryOnlineStoragePrefix();
    if (!plain.StartsWith(prefix)) {
        mapped = FoldStreamPath(plain);
        return true;
    }
    mapped = plain;
    const ZString inside = plain.Substring(static_cast<int32_t>(prefix.Length()));
    if (!StaysInsideFolder(inside)) {
        refusal = ZString::FromLiteral("the path leaves the temporary online storage folder");
        return false;
    }
    const StreamPathResolver resolver = g_pResolver.load(std::memory_order_acquire);
    if (resolver == nullptr) {
        refusal = ZString::FromLiteral("no temporary online storage folder is set");
        return false;
    }
    const ZString resolved = resolver(plain);
    if (resolved.StartsWith(prefix)) { // the resolver did not map it
        refusal = ZString::FromLiteral("no temporary online storage folder is set");
        return false;
    }
    mapped = FoldStreamPath(resolved.ReplaceChar('\\', '/'));
    return true;
}

bool CreateFoldersForFile(const ZString& path) {
    const std::string_view text(path.CStr(), path.Length());
    const size_t slash = text.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return true; // in the current folder or at the root
    const std::string_view folder = text.substr(0, slash);

    std::string prefix;
    size_t i = 0;
    if (folder.size() >= 2 && folder[1] == ':' && IsDriveLetter(folder[0])) {
        prefix.push_back(folder[0]); // a bare drive is never made
        prefix.push_back(':');
        i = 2;
    }
    if (i < folder.size() && folder[i] == '/') {
        prefix += '/';
        ++i;
    }
    while (i < folder.size()) {
        size_t end = folder.find('/', i);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view name = folder.substr(i, end - i);
        i = end + 1;
        if (name.empty()) continue;
        if (!prefix.empty() && prefix.back() != '/' && prefix.back() != ':') prefix += '/';
        prefix.append(name);
        // The leading ".." of a relative path name folders above the current one: never made.
        if (name == "." || name == "..") continue;
        if (platform::IsFolder(prefix.c_str())) continue;
        if (!platform::CreateFolder(prefix.c_str()) && !platform::IsFolder(prefix.c_str())) return false;
    }
    return true;
}

bool OpenStreamFile(platform::File& file, const ZString& path, platform::FileOpenMode mode, ZString& mapped,
                    ZString& reason) {
    if (!MapStreamPath(path, mapped, reason)) return false;
    const bool creates = mode == platform::FileOpenMode::CreateAlways || mode == platform::FileOpenMode::CreateNew ||
                         mode == platform::FileOpenMode::OpenAlways;
    if (creates) CreateFoldersForFile(mapped); // a folder that could not be made shows as the open's failure
    errno = 0;
    if (file.Open(mapped.CStr(), mode)) return true;
    int error = errno;
    if (mapped.IsEmpty()) {
        error = ENOENT;
    } else if (error == 0 && platform::IsFolder(mapped.CStr())) {
        error = EISDIR; // the file layer refuses folders without a system error of its own
    }
    reason = error != 0 ? ZString::FromCString(std::strerror(error)) : ZString::FromLiteral("the file could not be opened");
    return false;
}
