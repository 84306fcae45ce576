#include "runtime/resource/ResourceDataDecoding.h"

#include <lz4.h>

#include <cstring>

#include "runtime/resource/ResourceScrambleKey.h"
#include "system/serializer/SerializerSupport.h"

bool DecodeResourceData(uint8_t* stored, uint32_t storedSize, bool scrambled, uint8_t* destination, uint32_t size,
                        ZString& error) {
    const uint32_t bytes = storedSize != 0 ? storedSize : size;
    if (scrambled) DescrambleResourceData(stored, bytes, 0);
    if (storedSize == 0) {
        if (stored != destination) std::memmove(destination, stored, size);
        return true;
    }
    if (storedSize > uint32_t(INT32_MAX) || size > uint32_t(INT32_MAX)) {
        error = "the compressed data is too large to decode"_zs;
        return false;
    }
    const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(stored), reinterpret_cast<char*>(destination),
                                            int(storedSize), int(size));
    if (decoded != int(size)) {
        error = decoded < 0 ? serializer::FormatText("the LZ4 data of %u bytes is damaged", storedSize)
                            : serializer::FormatText("the LZ4 data decompressed to %d bytes instead of %u", decoded, size);
        return false;
    }
    return true;
}
