#pragma once
// File-system helpers on UTF-8 paths. Every helper reports failure only through its result.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// True when anything (file, folder, symbolic link) exists at the path.
bool PathExists(const ZString& path);

// Creates the last level of the path only; false when it exists already or its parent is
// missing.
bool MakeDirectory(const ZString& path);

// How DeleteDirectoryTree resolves its path. The application installs its ResolveStoragePath,
// which also maps "temporaryOnlineStorage:" paths into its storage folder; without a resolver,
// white space is trimmed at both ends and every backslash becomes '/'.
using StoragePathResolver = ZString (*)(const ZString& path);

// Installs the resolver (null restores the default); returns the previous one.
StoragePathResolver SetStoragePathResolver(StoragePathResolver resolver);

// Deletes a file, or a folder with everything under it, with no interaction. The path is first
// resolved by the storage-path resolver. For safety the call deletes only inside the user's data
// folder (platform::GetUserDataFolder) and refuses, with false:
//   - empty paths, relative paths, the root and paths with "." or ".." components;
//   - the user's data folder itself and anything outside it;
//   - paths that reach their target through a symbolic link below the user's data folder.
// Symbolic links are never followed: a link inside the tree, or a link as the target, is
// removed as a link and whatever it points at is kept. True only when the target existed and
// everything was removed.
bool DeleteDirectoryTree(const ZString& path);

// Appends to files the full path of every file under the folder, at any depth, whose path ends
// with suffix (byte-wise; an empty suffix matches every file). Names that begin with '.' are
// skipped, and so is everything under such a folder. Linked folders are not entered (nor
// listed); links to files are listed as files. The search is depth-first, the files of a
// folder before its subfolders. Paths are the folder ('\' turned into '/', one trailing '/'
// removed), '/' and the names below it. True when at least one path was appended; false at once
// (files untouched) when the folder does not exist. Folders that cannot be read are skipped.
bool FindFilesRecursive(const ZString& folder, ZString suffix, TArray<ZString>& files);

// The folder of the running program's executable, without a trailing separator.
ZString GetExecutableDirectory();
