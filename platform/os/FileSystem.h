#pragma once
// Files and folders by UTF-8 path: tests, creation, deletion, listing and renaming.
//
// Nothing here deletes recursively or follows a symbolic link when it lists or deletes: a link
// is an entry of its own. Code that removes whole trees builds on ListFolder, which reports
// links as links, so that it never descends through one.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One entry of a folder, or the information about one path.
struct SFolderEntry {
    std::string name;              // the entry's name, as the file system stores it
    bool isFolder = false;         // a folder itself (a link to a folder is not)
    bool isSymbolicLink = false;
    uint64_t size = 0;             // bytes of a file; the link's own size for a link; 0 for folders
    uint64_t modificationTime = 0; // file time (100 ns ticks since 1601-01-01 UTC)
};

// Whether anything exists at `path`. A final symbolic link is not followed, so a link whose
// target is missing exists.
bool PathExists(const char* path);

// Whether `path` is a folder, or a symbolic link that leads to one.
bool IsFolder(const char* path);

// Whether `path` itself is a symbolic link.
bool IsSymbolicLink(const char* path);

// Information about `path` itself, without following a final symbolic link. The name is the
// last component of the path. False when nothing is there.
bool GetPathInfo(const char* path, SFolderEntry* info);

// Creates one folder; its parent must exist. False when the path exists already.
bool CreateFolder(const char* path);

// Creates a folder and every missing folder above it. True when the folder exists at the end
// (also when it existed before); false when some part of the path is not a folder.
bool CreateFolders(const char* path);

// Deletes a file, or a symbolic link (never its target). Refuses folders.
bool DeleteFile(const char* path);

// Deletes a folder that has no entries. Refuses files, links and folders with entries.
bool DeleteEmptyFolder(const char* path);

// Lists the entries of a folder, without "." and "..", sorted by name (byte order). Entries are
// not followed when they are symbolic links. `entries` is replaced. False when the folder cannot
// be read; entries that vanish while listing are left out.
bool ListFolder(const char* path, std::vector<SFolderEntry>* entries);

// Renames (moves) a file or folder within one file system. With `replaceExisting` an existing
// file at `to` is replaced atomically; without it an existing `to` makes the call fail.
bool RenamePath(const char* from, const char* to, bool replaceExisting);

} // namespace platform
