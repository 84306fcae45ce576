#include "runtime/input/ProjectFolders.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>

#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

namespace {

// The largest projectselect.ini read; the file holds one short section.
constexpr int64_t kMaxSelectFileSize = 1 << 20;

std::string ProgramFolder(const char* programFolder) {
    return programFolder != nullptr ? std::string(programFolder) : platform::GetExecutableFolder();
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

int32_t Answer(const std::string& text, char* buffer, int32_t size) {
    if (text.empty() || text.size() > 0x7FFFFFFE) return 0;
    const int32_t length = static_cast<int32_t>(text.size());
    if (buffer != nullptr && size > length) memcpy(buffer, text.c_str(), size_t(length) + 1);
    return length;
}

} // namespace

int32_t ReadProjectSelectPath(char* buffer, int32_t size, const char* programFolder) {
    const std::string folder = ProgramFolder(programFolder);
    if (folder.empty()) return 0;
    platform::File file;
    if (!file.Open((folder + "/projectselect.ini").c_str(), platform::FileOpenMode::Read)) return 0;
    const int64_t fileSize = file.GetSize();
    if (fileSize <= 0 || fileSize > kMaxSelectFileSize) return 0;
    std::string text(size_t(fileSize), '\0');
    if (file.Read(text.data(), uint64_t(fileSize)) != fileSize) return 0;

    bool inSection = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), "Application");
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, equals)), "ProjectPath"))
            continue;
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return Answer(std::string(value), buffer, size);
    }
    return 0;
}

int32_t FindSettingsFolder(char* buffer, int32_t size, const char* programFolder) {
    std::string folder = ProgramFolder(programFolder);
    while (!folder.empty()) {
        const std::string candidate = (folder == "/" ? std::string() : folder) + "/settings.xml";
        if (platform::PathExists(candidate.c_str()) && !platform::IsFolder(candidate.c_str()))
            return Answer(folder, buffer, size);
        if (folder == "/") break;
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) break;
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    }
    return 0;
}
