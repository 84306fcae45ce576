#pragma once
// The application's storage folders and the mapping of storage paths. The game's per-user folder
// is "<roaming data folder>/Brennvik/VANTOR3/", the roaming data folder being the platform's
// per-user data folder. Paths that begin with "temporaryOnlineStorage:" name files of the
// temporary online storage, kept in "TemporaryStorage/" under the per-user folder.
//
// Core code that only needs the user's data root asks platform::GetUserDataFolder; the
// application object installs ResolveStoragePath as the resolver of the core's file deletes
// (SetStoragePathResolver, runtime/core/io/FileSystemHelpers.h).
#include "runtime/core/string/ZString.h"

// "<roaming data folder>/Brennvik/VANTOR3/"; "?APPDATA_PATH:NOT_FOUND?" stands in for the data
// folder when the platform cannot name one.
ZString GetUserDataFolder();

// The path with leading and trailing white space removed and every backslash turned into '/';
// a leading "temporaryOnlineStorage:" (case-sensitive) is replaced by the temporary storage
// folder, GetUserDataFolder() + "TemporaryStorage/".
ZString ResolveStoragePath(const ZString& path);
