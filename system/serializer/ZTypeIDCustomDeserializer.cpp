#include "system/serializer/ZTypeIDCustomDeserializer.h"

#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/Bin1Types.h"
#include "system/serializer/SerializerSupport.h"

bool ZTypeIDCustomDeserializer::ParseSegment(const uint8_t* payload, uint32_t payloadSize, const uint8_t* /*data*/,
                                             uint64_t dataSize, SParsedSegment& out, ZString& error) {
    out.m_aTypes.Reset();
    out.m_pSlotOffsets = nullptr;
    out.m_nSlotCount = 0;
    const uint64_t size = payloadSize;
    if (size < 4) {
        error = serializer::FormatText("BIN1 type-id segment: payload of %u bytes has no slot count", payloadSize);
        return false;
    }
    const uint32_t n = bin1::LoadU32(payload);
    // The n offsets and the record count m must fit.
    if (8 + 4 * uint64_t(n) > size) {
        error = serializer::FormatText("BIN1 type-id segment: %u slots do not fit its %u bytes", n, payloadSize);
        return false;
    }
    const uint32_t m = bin1::LoadU32(payload + 4 + 4 * uint64_t(n));
    // Each record takes at least 13 bytes: a bound before anything is allocated.
    const uint64_t recordsStart = 8 + 4 * uint64_t(n);
    if (uint64_t(m) * 13 > size - recordsStart) {
        error = serializer::FormatText("BIN1 type-id segment: %u type names do not fit its %u bytes", m, payloadSize);
        return false;
    }

    // The names, resolved in record order.
    out.m_aTypes.Reserve(m);
    ZTypeRegistry* registry = GetTypeRegistry();
    uint64_t position = recordsStart;
    for (uint32_t k = 0; k < m; ++k) {
        position = bin1::RoundUp(position, 4);
        if (position + 12 > size) {
            error = serializer::FormatText("BIN1 type-id segment: type name %u lies past the payload's end", k);
            return false;
        }
        const uint32_t lengthWithZero = bin1::LoadU32(payload + position + 8);
        const uint64_t nameStart = position + 12;
        if (lengthWithZero == 0 || lengthWithZero > size - nameStart) {
            error = serializer::FormatText("BIN1 type-id segment: type name %u of %u bytes lies past the payload's end", k,
                                     lengthWithZero);
            return false;
        }
        const char* name = reinterpret_cast<const char*>(payload + nameStart);
        if (name[lengthWithZero - 1] != '\0') {
            error = serializer::FormatText("BIN1 type-id segment: type name %u does not end with a zero byte", k);
            return false;
        }
        const ZTypeInfo* type = registry->FindType(ZString::FromBorrowed(name, lengthWithZero - 1));
        out.m_aTypes.PushBack(type != nullptr ? type->m_pTypeID : TypeOf<void>());
        position = nameStart + lengthWithZero;
    }

    // Every slot: inside the data block, on an 8-byte boundary, with an index that names a record.
    const uint8_t* offsets = payload + 4;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = bin1::LoadU32(offsets + 4 * uint64_t(i));
        if (uint64_t(offset) + 8 > dataSize || (offset & 7) != 0) {
            error = serializer::FormatText("BIN1 type-id segment: slot offset %u does not name an 8-byte slot of the %llu-byte "
                                     "data block",
                                     offset, (unsigned long long)dataSize);
            return false;
        }
    }
    out.m_pSlotOffsets = offsets;
    out.m_nSlotCount = n;
    return true;
}

bool ZTypeIDCustomDeserializer::ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize, uint8_t* data,
                                               uint64_t dataSize, ZString& error) {
    if (id != bin1::kTypeIDSegment) return true;
    SParsedSegment segment;
    if (!ParseSegment(payload, payloadSize, data, dataSize, segment, error)) return false;
    const uint32_t m = segment.m_aTypes.Size();
    // Read and check every index first, so that a bad segment changes nothing (and a slot listed
    // twice gets the same type both times).
    TArray<uint32_t> indices;
    indices.Resize(segment.m_nSlotCount);
    for (uint32_t i = 0; i < segment.m_nSlotCount; ++i) {
        const uint32_t offset = bin1::LoadU32(segment.m_pSlotOffsets + 4 * uint64_t(i));
        const uint32_t index = bin1::LoadU32(data + offset);
        if (index >= m) {
            error = serializer::FormatText("BIN1 type-id segment: the slot at offset %u holds type index %u of %u names",
                                     offset, index, m);
            return false;
        }
        indices[i] = index;
    }
    for (uint32_t i = 0; i < segment.m_nSlotCount; ++i) {
        const uint32_t offset = bin1::LoadU32(segment.m_pSlotOffsets + 4 * uint64_t(i));
        bin1::StoreU64(data + offset, reinterpret_cast<uint64_t>(segment.m_aTypes[indices[i]]));
    }
    return true;
}
