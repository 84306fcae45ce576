#pragma once
// The enciphered text container: how the program stores the text files it ships.
//
//   offset  size  field
//        0    16  signature 22 3D 6F 9A B3 F8 FE B6 61 D9 CC 1C 62 DE 83 41
//       16     4  CRC-32 of the plain text, little-endian
//       20     n  payload: the text followed by zero bytes up to a whole number of 8-byte
//                 blocks, each block enciphered with XTEA (32 rounds); the two words of a
//                 block are little-endian, the first at the lower address
//
// Reading: the text is the deciphered payload up to its first zero byte (all of it when it holds
// none); it is returned only when its CRC-32 matches the stored one, so a damaged file, a
// truncated one or one written with another key reads as empty text. An empty text is also
// empty to callers, which treat it as a failed load.
//
// Every function takes the key as an argument, defaulting to the program's own key.
#include <cstddef>
#include <cstdint>

#include "runtime/core/config/TextContainerKey.h"

class ZString;
template <typename T>
class TArray;

inline constexpr size_t kTextContainerSignatureSize = 16;
inline constexpr size_t kTextContainerHeaderSize = 20; // signature and checksum
inline constexpr size_t kTextContainerBlockSize = 8;
extern const uint8_t g_aTextContainerSignature[kTextContainerSignatureSize];

enum class ETextContainerResult : int32_t {
    Ok = 0,
    TooShort,          // fewer than 20 bytes
    BadSignature,      // the first 16 bytes are not the signature
    ChecksumMismatch,  // damaged, truncated or enciphered under another key
    EmptyText,         // a valid container of no text
    OutputTooSmall,    // the caller's buffer cannot hold the result
    TextHoldsZero,     // writing only: a zero byte would end the text early when read back
    InvalidArgument,   // writing only: no text pointer for a non-empty text, or a size beyond reach
};

// A short English description of a result, for error messages.
const char* GetTextContainerResultText(ETextContainerResult result);

// True when the bytes are at least a header long and start with the signature.
bool IsTextContainer(const uint8_t* bytes, size_t size);

// Reads a container of size bytes. The text (without a terminating zero) goes to text, which
// needs room for size - 20 bytes; its length goes to textLength. On any result but Ok,
// textLength is 0 and the contents of text are unspecified.
ETextContainerResult DecodeTextContainer(const uint8_t* bytes, size_t size, char* text,
                                         size_t textCapacity, size_t* textLength,
                                         const STextContainerKey& key = g_TextContainerKey);

// The size of the container that holds a text of textLength bytes: 20 bytes and the text
// rounded up to whole blocks; 0 when that size does not fit in a size_t.
size_t GetTextContainerSize(size_t textLength);

// Writes the container of a text into out, which needs GetTextContainerSize(textLength) bytes.
// Refuses a text that holds a zero byte (TextHoldsZero) because reading stops at the first zero.
ETextContainerResult EncodeTextContainer(const char* text, size_t textLength, uint8_t* out,
                                         size_t outCapacity,
                                         const STextContainerKey& key = g_TextContainerKey);

// The engine's reader: the plain text of a container, interned, or the empty string when the
// bytes are not a valid container (too short, no signature, checksum mismatch, empty text).
// Nothing is reported; callers report their own failure.
ZString UnwrapTextContainer(const TArray<uint8_t>& bytes, const STextContainerKey& key = g_TextContainerKey);

// Replaces out with the container of text. Returns false (out emptied) when the text holds a
// zero byte.
bool WrapTextContainer(const ZString& text, TArray<uint8_t>& out, const STextContainerKey& key = g_TextContainerKey);
