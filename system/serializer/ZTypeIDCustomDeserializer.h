#pragma once
// ZTypeIDCustomDeserializer: the handler of the BIN1 type-id segment (0x3989BF9F). It looks each
// type name of the segment up in the type registry (an unknown name gives the void type) and
// stores the type's TypeID into every slot the segment lists, in place of the slot's index.
//
// Payload: u32 n; n u32 slot offsets; u32 m; m name records, each starting at a multiple of 4:
// u32 index, u32 0xFFFFFFFF, u32 length + 1, the characters, a zero byte.
//
// Every offset, count, length and index is checked before any slot is written: a slot must lie
// inside the data block on an 8-byte boundary, its index must name a record, and each record
// must lie inside the payload and end with its zero byte. A malformed segment changes nothing.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeID.h"
#include "system/serializer/ICustomDeserializer.h"

class ZTypeIDCustomDeserializer final : public ICustomDeserializer {
public:
    ZTypeIDCustomDeserializer() = default;
    ~ZTypeIDCustomDeserializer() override = default;

    bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize, uint8_t* data, uint64_t dataSize,
                        ZString& error) override;

    // A type-id segment checked against its payload and data block: the resolved type of each
    // name record, in record order, and the slots (offsets into the data block).
    struct SParsedSegment {
        TArray<TypeID> m_aTypes;
        const uint8_t* m_pSlotOffsets = nullptr; // n little-endian u32 inside the payload
        uint32_t m_nSlotCount = 0;
    };
    // Checks the whole segment, slots included, and resolves its names; false with the reason
    // in error when anything lies outside the payload or the data block, or an index names no
    // record.
    static bool ParseSegment(const uint8_t* payload, uint32_t payloadSize, const uint8_t* data, uint64_t dataSize,
                             SParsedSegment& out, ZString& error);
};
