#pragma once
// ZResourceReferenceBlock: the stored list of a resource's references (PackageFormat.h gives the
// four layouts), read into table flag bytes and runtime ids.
//
// Stored flag bytes become kind 2 (weak) when (b & 0x44) is not 0, else kind 0 (install
// dependency) when bit 7 is set, else kind 1 (load dependency); flag words the same with
// 0x44000000 and bit 31; both get all sub-flags (0x1F). Raw flag bytes are table flag bytes as
// they stand. Names are lower-cased and hashed (and recorded in the id-path registry).
//
// Blocks come from package files and loose resource files, outside input: the count, every
// id, flag and name must lie inside the block, and a name that climbs out of the folder it names
// (a ".." path segment) is refused. A block that breaks any of this reads as an error and leaves
// the outputs as they were.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZResourceReferenceBlock {
public:
    // Appends the block's N table flag bytes and N ids. size is the block's size (the header's
    // reference block size); a size of 0 holds no references.
    static bool Read(const uint8_t* block, uint32_t size, TArray<uint8_t>& flags, TArray<ZRuntimeResourceID>& ids,
                     ZString& error);

    static uint8_t ConvertStoredFlagByte(uint8_t stored);
    static uint8_t ConvertStoredFlagWord(uint32_t stored);
    // False for a path with a ".." segment (between slashes, backslashes, brackets or the ends).
    static bool IsSafeResourcePath(const char* path, size_t length);
};
