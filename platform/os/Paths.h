#pragma once
// Where things are: the running executable and the user's folders.
//
// Every function returns an absolute UTF-8 path without a trailing '/' (except the root "/"), or
// an empty string when the place cannot be found.
#include <string>

namespace platform {

// The running program's executable (from /proc/self/exe).
std::string GetExecutablePath();
// The folder that holds the executable.
std::string GetExecutableFolder();

// The process's current folder, or empty when it can't be named (it was removed, say).
std::string GetCurrentFolder();
// Makes `path` the current folder; false when it is not an accessible folder.
bool SetCurrentFolder(const char* path);

// The user's home folder: $HOME, else the home folder of the user's passwd entry.
std::string GetHomeFolder();

// The per-user data folder: $XDG_DATA_HOME, else <home>/.local/share. Relative values of the
// variable are ignored, as the base-directory convention asks.
std::string GetUserDataFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME, else <home>/.config.
std::string GetUserConfigFolder();

// The user's runtime folder (sockets, locks, other files that live only while the user is
// logged in): $XDG_RUNTIME_DIR, else a private folder /tmp/vantor3-runtime-<uid>, created on
// first use. The fallback is accepted only when it is a real folder (not a link) owned by the
// user and closed to everyone else; otherwise the result is empty.
std::string GetUserRuntimeFolder();

// Makes sure `path` is a private folder of the current user: creates it with mode 0700 when
// missing, and accepts an existing one only when it is a folder, not a symbolic link, owned by
// the user and without any access for group or others.
bool EnsurePrivateFolder(const char* path);

} // namespace platform
