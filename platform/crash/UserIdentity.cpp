#include "platform/crash/UserIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

void CopyCut(char* buffer, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = strlen(text);
    if (n >= size) n = size - 1;
    memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

bool GetCurrentUserName(char* name, size_t nameSize, char* domain, size_t domainSize) {
    CopyCut(name, nameSize, "");
    CopyCut(domain, domainSize, "");
    char storage[4096];
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, storage, sizeof storage, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        CopyCut(name, nameSize, found->pw_name);
        return nameSize > 1;
    }
    static const char* const kVariables[] = {"USER", "LOGNAME"};
    for (const char* variable : kVariables) {
        const char* value = getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            CopyCut(name, nameSize, value);
            return nameSize > 1;
        }
    }
    return false;
}

bool GetLocalHostName(char* buffer, size_t size) {
    if (size == 0) return false;
    char name[256];
    if (gethostname(name, sizeof name) != 0) {
        buffer[0] = '\0';
        return false;
    }
    name[sizeof name - 1] = '\0';
    CopyCut(buffer, size, name);
    return buffer[0] != '\0';
}

} // namespace platform
