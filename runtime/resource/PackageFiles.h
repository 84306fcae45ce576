#pragma once
// Package files: their names, the reader that turns one file into an SPackageFileRecord (its
// header, deleted list, index and resource headers; the data stays in the file), and the mount of
// a list of files on the resource table.
//
// File names ({0} the runtime folder, which ends in "/", so the names hold a doubled slash that
// every file operation accepts; numbers in decimal):
//   "{0}/chunk{1}.rpkg", "{0}/chunk{1}patch{2}.rpkg", "{0}/chunk{1}lang{2}.rpkg",
//   "{0}/chunk{1}lang{2}patch{3}.rpkg".
//
// The reader treats a file as outside input: the index size must be 20 times the resource count,
// every size and count must fit the file, every resource header and reference block must lie in
// the header block and read cleanly, and every resource's data must lie in the file (a compressed
// resource must be able to decompress to its size). A file that breaks any of this is refused with
// a clear error and mounts as an empty package.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/PackageFormat.h"

class IInputStream;

struct SPackageFileRecord {
    TArray<SPackageIndexEntry> m_aIndex;
    TArray<uint8_t> m_aHeaders;      // the resource header block, raw
    TArray<uint64_t> m_aDeletedIds;  // patch files: the ids files before it in the mount lose
    TArray<uint32_t> m_aHeaderOffsets; // where each index entry's header begins in m_aHeaders
    bool m_bIsPatch = false;

    // Header i (i < index size); the reference block follows it.
    SResourceHeader GetHeader(uint32_t i) const;
    const uint8_t* GetReferenceBlock(uint32_t i) const;
    void Clear();
};

ZString MakePackageFileName(const ZString& folder, int32_t partition);
ZString MakePatchFileName(const ZString& folder, int32_t partition, int32_t patch);
ZString MakeLanguageFileName(const ZString& folder, int32_t partition, const ZString& language);
ZString MakeLanguagePatchFileName(const ZString& folder, int32_t partition, const ZString& language, int32_t patch);

// Whether a version 1 file of that path is a patch: its file name (after the last slash or
// backslash) contains "patch".
bool IsPatchFileName(const ZString& path);

// Reads the file's header, deleted list, index and resource headers, checking all of it against
// the file. False, with the record empty and the reason in error, when the file does not open, is
// no package or is damaged.
bool ReadPackageFile(const ZString& path, SPackageFileRecord& record, ZString& error);
// The same from a stream positioned at the start of a package; fileName decides whether a version 1
// package is a patch.
bool ReadPackage(IInputStream* stream, const ZString& fileName, SPackageFileRecord& record, ZString& error);

// The whole file into bytes; false when it does not open or read (or holds 2 GiB or more).
bool ReadFileBytes(const ZString& path, TArray<uint8_t>& bytes);

// Reads every named file into a record, in order (a file that cannot be read leaves its record
// empty, with a message on the debug output), and mounts them on the resource table with the kind
// (ZResourceTable::MountPackages). False when the table refused the mount.
bool MountPackageFiles(const TArray<ZString>& names, int32_t kind);
