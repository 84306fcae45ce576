#include "platform/survey/SurveyFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/os/FileSystem.h"

namespace platform {

std::string SurveyPath(const std::string& root, const std::string& path) {
    if (root.empty()) return path;
    if (!root.empty() && root.back() == '/') return root.substr(0, root.size() - 1) + path;
    return root + path;
}

bool ReadSurveyFile(const std::string& path, std::string* out, size_t limit) {
    out->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    while (out->size() < limit) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        out->append(buffer, std::min(size_t(n), limit - out->size()));
    }
    close(fd);
    return ok;
}

bool ReadSurveyFileBytes(const std::string& path, std::vector<uint8_t>* out, size_t limit) {
    std::string text;
    const bool ok = ReadSurveyFile(path, &text, limit);
    out->assign(text.begin(), text.end());
    return ok;
}

std::string TrimSurveyText(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string ReadSurveyLine(const std::string& path) {
    std::string text;
    if (!ReadSurveyFile(path, &text, 65536)) return std::string();
    const size_t newline = text.find('\n');
    return TrimSurveyText(newline == std::string::npos ? text : text.substr(0, newline));
}

bool ReadSurveyNumber(const std::string& path, uint64_t* out) {
    const std::string line = ReadSurveyLine(path);
    if (line.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = strtoull(line.c_str(), &end, 0);
    if (errno != 0 || end == line.c_str() || (*end != '\0' && *end != ' ')) return false;
    *out = value;
    return true;
}

std::vector<std::string> ListSurveyFolder(const std::string& path) {
    std::vector<SFolderEntry> entries;
    std::vector<std::string> names;
    if (!ListFolder(path.c_str(), &entries)) return names;
    for (const SFolderEntry& entry : entries) names.push_back(entry.name);
    return names;
}

std::string ReadSurveyLink(const std::string& path) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::string();
    return std::string(target, size_t(n));
}

std::string LastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool FindSurveyKeyValue(const std::string& text, const std::string& key, char separator, std::string* value) {
    return !ForEachSurveyLine(text, [&](const std::string& line) {
        const size_t at = line.find(separator);
        if (at == std::string::npos || TrimSurveyText(line.substr(0, at)) != key) return true;
        std::string found = TrimSurveyText(line.substr(at + 1));
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"') found = found.substr(1, found.size() - 2);
        *value = found;
        return false;
    });
}

} // namespace platform
