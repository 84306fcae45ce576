#include "runtime/core/io/TextParsers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/os/FileTime.h"
#include "runtime/core/memory/MemoryManager.h"

uint64_t ParseIso8601Time(const ZString& text) {
    if (text.IsEmpty()) return 0;
    platform::SCalendarTime time;
    float seconds = 0.0f;
    const int fields = sscanf(text.CStr(), "%04d-%02d-%02dT%02d:%02d:%fZ", &time.year, &time.month, &time.day,
                              &time.hour, &time.minute, &seconds);
    if (fields != 6) return 0;
    // Out-of-range seconds are refused by the calendar check below; keep the cast defined.
    if (!(seconds > -1.0f && seconds < 100.0f)) return 0;
    const int32_t whole = static_cast<int32_t>(seconds);
    time.second = whole;
    time.milliseconds = static_cast<int32_t>((seconds - static_cast<float>(whole)) * 1000.0f);
    uint64_t fileTime = 0;
    if (!platform::CalendarTimeToFileTime(time, &fileTime)) return 0;
    return fileTime;
}

namespace {

// One component as strtoui64 reads it; false for no digits, a minus sign or a value above 65535.
bool ReadVersionComponent(const char*& p, uint16_t& value) {
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    uint32_t number = 0;
    while (isdigit(static_cast<unsigned char>(*p))) {
        if (number <= 65535) number = number * 10 + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative || number > 65535) return false;
    value = static_cast<uint16_t>(number);
    return true;
}

} // namespace

bool ParseVersionNumber(const char* text, uint16_t (&numbers)[4]) {
    numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
    if (text == nullptr) return false;
    const char* p = text;
    for (int32_t i = 0; i < 4; ++i) {
        if (!ReadVersionComponent(p, numbers[i])) {
            numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
            return false;
        }
        if (i == 3) break;
        if (*p != '.') {
            if (i == 0) {
                numbers[0] = 0;
                return false;
            }
            break;
        }
        ++p;
    }
    return true;
}

namespace {

bool IsCommandLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

char** SplitCommandLine(const char* text, int32_t* count) {
    if (text == nullptr) text = "";
    const size_t n = strlen(text);
    const size_t pointers = (n + 1) / 2 + 1;
    const size_t bytes = pointers * sizeof(char*) + n + 1;
    auto** list = static_cast<char**>(MemAlloc(bytes));
    if (list == nullptr) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    memset(list, 0, bytes);
    char* out = reinterpret_cast<char*>(list + pointers);

    int32_t arguments = 0;
    const char* p = text;
    while (IsCommandLineSpace(*p)) ++p;
    while (*p != '\0') {
        char* start = out;
        bool quoting = false;
        while (*p != '\0') {
            if (*p == '\\' || *p == '"') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    ++backslashes;
                    ++p;
                }
                if (*p != '"') {
                    for (size_t i = 0; i < backslashes; ++i) *out++ = '\\';
                    continue;
                }
                for (size_t i = 0; i < backslashes / 2; ++i) *out++ = '\\';
                if (backslashes % 2 == 1) {
                    *out++ = '"';
                    ++p;
                } else if (!quoting) {
                    quoting = true;
                    ++p;
                } else if (p[1] == '"') {
                    *out++ = '"'; // a doubled quote inside quotes: one literal quote, still quoting
                    p += 2;
                } else {
                    quoting = false;
                    ++p;
                }
                continue;
            }
            if (!quoting && IsCommandLineSpace(*p)) break;
            *out++ = *p++;
        }
        *out++ = '\0';
        list[arguments++] = start;
        while (IsCommandLineSpace(*p)) ++p;
    }
    if (count != nullptr) *count = arguments;
    return list;
}
