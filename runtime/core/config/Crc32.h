#pragma once
// CRC-32 as zlib computes it: reflected polynomial 0xEDB88320, start value 0xFFFFFFFF, result
// inverted. Checks the plain text of enciphered text containers; the type registry's member ids
// are the CRC-32 of member names.
#include <cstddef>
#include <cstdint>

// The CRC-32 of length bytes; no bytes give 0. bytes may be null when length is 0.
uint32_t Crc32(const void* bytes, size_t length);

// Continues a CRC over more bytes: Crc32Update(Crc32(a), b) == Crc32(a followed by b), and
// Crc32Update(0, b) == Crc32(b). Lets callers checksum data that arrives in pieces.
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length);
