#pragma once
// Public hash functions and the case-insensitive comparisons shared across the engine (ASCII
// letters only: 'A'-'Z' fold to 'a'-'z', every other byte stays as it is, as the C locale does).
//
// HashMurmur2 and kStringCollectionHashSeed come from runtime/core/string/HashMurmur2.h (inline):
// the string collection hashes every text it interns with it and should not need a link to this
// module.
#include <cstddef>
#include <cstdint>

#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/HashMurmur2.h"

// MurmurHash3, x64 128-bit variant, of length bytes with a 32-bit seed. Writes the two 64-bit
// halves in order (h1 then h2, each in the machine's little-endian order) to out[16]. bytes may
// be null when length is 0.
void HashMurmur3_128(const void* bytes, size_t length, uint32_t seed, void* out);

// Compares two zero-terminated texts with 'A'-'Z' folded to 'a'-'z'. At the first difference
// returns the difference of the folded characters taken as signed bytes; when a ends first -1,
// when b ends first 1, when both end together 0. A null text compares as the empty text.
int32_t CompareNoCase(const char* a, const char* b);
