#pragma once
// The reflected type ZRepositoryID (a ZGuid naming a repository record: "ZRepositoryID", 16 bytes,
// ZGuid as its base, constructed from a ZGuid or from GUID text), the converter from ZGuid to
// ZRepositoryID, and the hash that repository maps use for their keys.
#include <cstdint>
#include <cstring>

#include "runtime/core/reflection/ZGuid.h"

// The bucket hash of a repository id: ((byte 10 << 24) | byte 15) xor ((16-bit word at byte 4
// << 16) | 16-bit word at byte 6) xor (32-bit word at byte 0), words little-endian.
struct SRepositoryIDHash {
    uint32_t operator()(const ZGuid& id) const {
        uint8_t bytes[16];
        std::memcpy(bytes, &id, sizeof bytes);
        const uint32_t word0 = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        const uint32_t word4 = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8;
        const uint32_t word6 = uint32_t(bytes[6]) | uint32_t(bytes[7]) << 8;
        return ((uint32_t(bytes[10]) << 24) | bytes[15]) ^ ((word4 << 16) | word6) ^ word0;
    }
};

// Registers ZRepositoryID and the converter (once; later calls do nothing).
void RegisterRepositoryTypes();
