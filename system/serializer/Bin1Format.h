#pragma once
// The BIN1 image format shared by the binary serializer and deserializer.
//
// An image is a 16-byte header, the data block and the segments, back to back:
//   header: "BIN1", byte order (0 little-endian, 1 big-endian), the data block's alignment, the
//           segment count, a zero byte, the data block's size (32-bit, always most significant
//           byte first) and four zero bytes;
//   data block: the root value at offset 0 and everything it reaches, each value laid out as it
//           lies in memory in the 64-bit program, with offsets (from the block's start) where
//           the program holds pointers;
//   segments: each a 32-bit id, a 32-bit payload size and the payload. The pointer-fixup segment
//           lists the 8-byte slots that hold data-block offsets, the type-id segment the slots
//           that hold indices into its table of type names.
//
// Values of each kind: a ZVariant is (type-name index, offset of its value or all ones); a
// ZString is (length | 0x40000000, zero, offset of its characters), the characters preceded by
// a 32-bit count (length + 1) and followed by a zero byte; a TypeID is a type-name index; a
// TArray is (first element, end, end), the elements preceded by a 32-bit count. Classes are their
// bases and reflected members, fixed-size arrays their elements, numbers, characters, booleans and
// enumerations their bytes. Other bytes are zero.
//
// Loading marks the capacity word of every array with TArray's not-owned bit (bit 63), so that an
// array read from an image never frees or reallocates the image's memory as its own. Relocation
// adds the block's address to the offset below that bit and keeps the bit, should an image carry
// it. Which slots are arrays follows from the pointer-fixup slots alone: an array's three words
// are all such slots, while a string's or a variant's one slot follows a word that is not (its
// length word, its type index). So a run of adjacent slots is either whole arrays, or one string
// or variant slot followed by whole arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bin1 {

inline constexpr uint8_t kSignature[4] = {'B', 'I', 'N', '1'};
inline constexpr uint32_t kHeaderSize = 16;

inline constexpr uint8_t kByteOrderLittle = 0;
inline constexpr uint8_t kByteOrderBig = 1;

// Byte-order arguments of the serializer (construction argument 2).
inline constexpr uint32_t kTargetLittleEndian = 1;
inline constexpr uint32_t kTargetBigEndian = 0;

// Segment ids.
inline constexpr uint32_t kPointerFixupSegment = 0x12EBA5ED;
inline constexpr uint32_t kTypeIDSegment = 0x3989BF9F;
inline constexpr uint32_t kResourceIDSegment = 0x578FBCEE;
inline constexpr uint32_t kResourceIDAndPointerSegment = 0x64603664;

// An offset slot that stands for a null pointer.
inline constexpr uint64_t kNullOffset = 0xFFFFFFFFFFFFFFFFull;
// Bit 63 of an offset slot: the array capacity word's not-owned bit, kept by relocation.
inline constexpr uint64_t kNotOwnedBit = 0x8000000000000000ull;
// Bit 30 of a ZString length word: the characters are not owned.
inline constexpr uint32_t kBorrowedStringBit = 0x40000000u;

// Type-name records: index, 0xFFFFFFFF, length + 1, characters, zero, padding to 4 bytes.
inline constexpr uint32_t kTypeNameRecordMark = 0xFFFFFFFFu;

// Type flag of fixed-size arrays (with the container flag); such types carry the array
// extension of their description (element type), their element count being their size divided
// by the element size.
inline constexpr uint32_t kTypeFlagFixedArray = 0x0040;

struct SHeader {
    uint8_t m_aSignature[4];
    uint8_t m_nByteOrder;
    uint8_t m_nAlignment;
    uint8_t m_nSegmentCount;
    uint8_t m_nReserved0;
    uint8_t m_aDataSize[4]; // most significant byte first
    uint8_t m_aReserved1[4];

    uint32_t GetDataSize() const {
        return (uint32_t(m_aDataSize[0]) << 24) | (uint32_t(m_aDataSize[1]) << 16) | (uint32_t(m_aDataSize[2]) << 8) |
               uint32_t(m_aDataSize[3]);
    }
    void SetDataSize(uint32_t size) {
        m_aDataSize[0] = uint8_t(size >> 24);
        m_aDataSize[1] = uint8_t(size >> 16);
        m_aDataSize[2] = uint8_t(size >> 8);
        m_aDataSize[3] = uint8_t(size);
    }
    bool HasSignature() const { return std::memcmp(m_aSignature, kSignature, 4) == 0; }
};
static_assert(sizeof(SHeader) == kHeaderSize);
static_assert(offsetof(SHeader, m_nByteOrder) == 4 && offsetof(SHeader, m_nAlignment) == 5 &&
              offsetof(SHeader, m_nSegmentCount) == 6 && offsetof(SHeader, m_nReserved0) == 7 &&
              offsetof(SHeader, m_aDataSize) == 8 && offsetof(SHeader, m_aReserved1) == 12);

// Little-endian loads and stores at any address (the host is little-endian).
inline uint32_t LoadU32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t LoadU64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void StoreU32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreU64(void* p, uint64_t v) { std::memcpy(p, &v, 8); }

} // namespace bin1
