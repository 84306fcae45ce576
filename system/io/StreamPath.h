#pragma once
// How the file streams turn the path they are given into the path they open.
//
//   1. White space is trimmed at both ends and every '\' becomes '/'.
//   2. A path that begins with "temporaryOnlineStorage:" (case-sensitive) names a file of the
//      temporary online storage. The rest of the path must stay inside that folder: it may not be
//      absolute, begin with a drive ("C:"), or climb above its start with "..". Such a path is
//      refused. An accepted one is handed to the storage-path resolver the application installs
//      (SetStreamPathResolver), and the resolver's answer is taken as given. Without a resolver
//      storage paths are refused, since there is no folder to put them in.
//   3. The result is folded lexically, the way the Windows path rules fold it before the file
//      system sees it: empty and "." components go, a ".." removes the name before it (a ".."
//      at the root stays at the root; leading ".." of a relative path are kept), and trailing
//      slashes go. So "a/../b/c.txt" is "b/c.txt" whether or not "a" exists.
#include "platform/os/File.h"
#include "runtime/core/string/ZString.h"

// Maps a storage path ("temporaryOnlineStorage:...") to a real path; the application installs
// its storage-path resolver here.
using StreamPathResolver = ZString (*)(const ZString& path);

// Installs the resolver (null removes it); returns the previous one.
StreamPathResolver SetStreamPathResolver(StreamPathResolver resolver);

// Maps path as described above. True with the result in mapped; false with the reason in
// refusal (mapped is then the trimmed path with forward slashes, for messages).
bool MapStreamPath(const ZString& path, ZString& mapped, ZString& refusal);

// Step 3 alone: the path folded lexically.
ZString FoldStreamPath(const ZString& path);

// True when the relative path, folded lexically, stays inside the folder it starts from: it is
// not absolute, has no drive and never climbs above its start.
bool StaysInsideFolder(const ZString& relativePath);

// Creates every missing folder of the folder that holds the file at path (already mapped and
// folded), from the top down; a bare drive such as "C:" is skipped. False when a folder could not
// be made.
bool CreateFoldersForFile(const ZString& path);

// Maps path as described above and opens the file there (mapped receives the mapped path, or the
// trimmed one when it was refused). For a mode that may create the file, the missing folders of
// its own folder are made first: only that folder and the folders above it. False, with the
// refusal or the system's reason for the failure in reason (the C library's text for the error:
// "No such file or directory" ...), when the file does not open.
bool OpenStreamFile(platform::File& file, const ZString& path, platform::FileOpenMode mode, ZString& mapped,
                    ZString& reason);
