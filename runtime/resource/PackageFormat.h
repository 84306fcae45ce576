#pragma once
// The chunk package file format, shared by the engine's reader and the package writer.
//
// All numbers are little-endian. A file is:
//   magic "GKPR" (version 1) or "2KPR" (version 2; then an int32, two bytes, the patch flag byte
//   and two bytes follow);
//   resource count N, index size (20 N), resource header block size;
//   for a patch file: deleted count D and D runtime ids (uint64);
//   the index: N entries of 20 bytes (id, data offset, size word: bits 0-30 the stored size, 0 for
//   uncompressed data, bit 31 scrambled);
//   the resource header block: one header per entry in index order, 24 bytes (type, reference
//   block size R, a size not used in packages, data size once decompressed, two unused words),
//   each followed by its reference block when R is not 0;
//   the resource data at the offsets the index gives (LZ4 blocks when the stored size is not 0).
// A version 1 file is a patch when its file name contains "patch"; a version 2 file when its patch
// flag is not 0.
//
// Reference block: a count word (bits 0-29 N, bit 30 raw flag bytes, bit 31 ids), then
//   bit 30 and 31: N flag bytes, N ids (8 bytes each, unaligned);
//   bit 30 only:   N flag bytes, N names (zero-terminated paths);
//   bit 31 only:   N ids, N stored flag bytes;
//   neither:       8 bytes not read, N flag words, N names.
#include <cstddef>
#include <cstdint>

namespace package_format {

inline constexpr uint8_t kMagicVersion1[4] = {'G', 'K', 'P', 'R'};
inline constexpr uint8_t kMagicVersion2[4] = {'2', 'K', 'P', 'R'};
inline constexpr uint32_t kVersion2ExtraHeaderSize = 9;
inline constexpr uint32_t kVersion2PatchFlagOffset = 6; // within the nine extra bytes
inline constexpr uint32_t kIndexEntrySize = 20;
inline constexpr uint32_t kResourceHeaderSize = 24;

inline constexpr uint32_t kScrambledBit = 0x80000000u;
inline constexpr uint32_t kStoredSizeMask = 0x7FFFFFFFu;

inline constexpr uint32_t kReferenceCountMask = 0x3FFFFFFFu;
inline constexpr uint32_t kReferenceRawFlagsBit = 0x40000000u;
inline constexpr uint32_t kReferenceIdsBit = 0x80000000u;
// The bytes the flag-word layout leaves unread between the count word and the words.
inline constexpr uint32_t kReferenceFlagWordGap = 8;

// The most an LZ4 block of n stored bytes can decompress to.
constexpr uint64_t MaxDecompressedSize(uint64_t storedSize) { return storedSize * 255 + 16; }

} // namespace package_format

#pragma pack(push, 4)
struct SPackageIndexEntry {
    uint64_t m_nID;         // m_IDHigh in the upper half
    uint64_t m_nDataOffset; // from the start of the file
    uint32_t m_nSizeWord;   // stored size | scrambled bit
};
#pragma pack(pop)
static_assert(sizeof(SPackageIndexEntry) == 20 && offsetof(SPackageIndexEntry, m_nDataOffset) == 8 &&
              offsetof(SPackageIndexEntry, m_nSizeWord) == 16);

struct SResourceHeader {
    uint32_t m_nType;
    uint32_t m_nReferenceBlockSize;
    uint32_t m_nExtraBlockSize; // loose files only: a block after the references, skipped
    uint32_t m_nDataSize;
    uint32_t m_nUnused0;
    uint32_t m_nUnused1;
};
static_assert(sizeof(SResourceHeader) == 24 && offsetof(SResourceHeader, m_nDataSize) == 12);
