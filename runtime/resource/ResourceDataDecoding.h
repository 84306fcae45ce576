#pragma once
// How stored resource data becomes the bytes an installer reads: descrambled when the package
// marks it scrambled (DescrambleResourceData), then copied as it is or, when it is stored
// compressed, decompressed from its LZ4 block. The streamers and the file source share it.
#include <cstdint>

#include "runtime/core/string/ZString.h"

// Decodes storedSize bytes (0: the data is stored plain, size bytes) into destination, which
// holds size bytes; stored and destination may be the same block for plain data. The stored bytes
// are changed by descrambling. A compressed block must decompress to exactly size bytes: false
// with the reason otherwise.
bool DecodeResourceData(uint8_t* stored, uint32_t storedSize, bool scrambled, uint8_t* destination, uint32_t size,
                        ZString& error);
