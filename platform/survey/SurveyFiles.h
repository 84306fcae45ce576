#pragma once
// Reading the small text files of /proc, /sys and /etc for the survey. Every path is taken below
// a root folder: "" for the machine itself, a test's folder laid out the same way otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// root + path ("/sys/class/drm" below "/tmp/tree" is "/tmp/tree/sys/class/drm").
std::string SurveyPath(const std::string& root, const std::string& path);

// The whole file (at most `limit` bytes). False when it cannot be read.
bool ReadSurveyFile(const std::string& path, std::string* out, size_t limit = 4u << 20);
bool ReadSurveyFileBytes(const std::string& path, std::vector<uint8_t>* out, size_t limit = 1u << 20);

// The file's first line without leading and trailing white space; empty when unreadable.
std::string ReadSurveyLine(const std::string& path);

// The file's first line as a number: decimal, or hexadecimal after "0x". False when it is not one.
bool ReadSurveyNumber(const std::string& path, uint64_t* out);

// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> ListSurveyFolder(const std::string& path);

// The target of a symbolic link as stored; empty when the path is no link.
std::string ReadSurveyLink(const std::string& path);

// The last component of a path ("a/b/c" gives "c").
std::string LastPathComponent(const std::string& path);

std::string TrimSurveyText(const std::string& text);

// Calls visit(const std::string& line) for every line of the text, without its line feed, in
// order, until visit answers false. Answers whether every line was visited.
template <typename Visit>
bool ForEachSurveyLine(const std::string& text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!visit(text.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// The value of "key<sep>value" lines of a text (the first line whose key matches exactly after
// trimming; the value trimmed, and unquoted when it is in double quotes). False when none.
bool FindSurveyKeyValue(const std::string& text, const std::string& key, char separator, std::string* value);

} // namespace platform
