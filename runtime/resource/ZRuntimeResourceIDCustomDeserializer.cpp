#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/resource/ZResourceReader.h"
#include "system/serializer/Bin1Format.h"

namespace {

constexpr uint32_t kNoReference = 0xFFFFFFFFu;
constexpr uint32_t kPointerBit = 0x80000000u;
constexpr uint32_t kNullPointerMark = 0x80000000u;
constexpr uint32_t kInvalidIdMarkHigh = 0x7FFFFFFFu;

bool Fail(ZString& error, const char* format, uint32_t a, uint32_t b) {
    char text[192];
    std::snprintf(text, sizeof text, format, a, b);
    error = ZString::FromCString(text);
    return false;
}

// The slot list of a segment, each slot checked against the data block.
bool CheckSlots(const uint8_t* payload, uint32_t payloadSize, uint64_t dataSize, const char* name, uint32_t& count,
                ZString& error) {
    if (payloadSize < 4) {
        char text[160];
        std::snprintf(text, sizeof text, "%s segment: payload of %u bytes has no count", name, payloadSize);
        error = ZString::FromCString(text);
        return false;
    }
    count = bin1::LoadU32(payload);
    if (4 + 4 * uint64_t(count) > payloadSize) {
        char text[192];
        std::snprintf(text, sizeof text, "%s segment: %u offsets do not fit its %u bytes", name, count, payloadSize);
        error = ZString::FromCString(text);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = bin1::LoadU32(payload + 4 + 4 * uint64_t(i));
        if (uint64_t(offset) + 8 > dataSize || (offset & 3) != 0) {
            char text[192];
            std::snprintf(text, sizeof text, "%s segment: offset %u names no 8-byte field of the %" PRIu64
                          "-byte data block", name, offset, dataSize);
            error = ZString::FromCString(text);
            return false;
        }
    }
    return true;
}

uint32_t SlotOffset(const uint8_t* payload, uint32_t i) { return bin1::LoadU32(payload + 4 + 4 * uint64_t(i)); }

void WriteId(uint8_t* field, const ZRuntimeResourceID& id) {
    bin1::StoreU32(field, id.m_IDHigh);
    bin1::StoreU32(field + 4, id.m_IDLow);
}

} // namespace

bool ZRuntimeResourceIDCustomDeserializer::ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t payloadSize,
                                                          uint8_t* data, uint64_t dataSize, ZString& error) {
    if (id != bin1::kResourceIDSegment) return true;
    uint32_t count = 0;
    if (!CheckSlots(payload, payloadSize, dataSize, "Runtime resource id", count, error)) return false;
    const uint32_t references = m_pReader != nullptr ? m_pReader->GetNumReferences() : 0;
    // Every reference number first, so that a bad segment writes nothing.
    TArray<uint32_t> numbers;
    numbers.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t number = bin1::LoadU32(data + SlotOffset(payload, i) + 4);
        if (number != kNoReference && number >= references) {
            return Fail(error, "Runtime resource id segment: reference number %u of a resource with %u references",
                        number, references);
        }
        numbers[i] = number;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ZRuntimeResourceID value =
            numbers[i] == kNoReference ? ZRuntimeResourceID::Invalid() : m_pReader->GetReferenceRuntimeResourceID(numbers[i]);
        WriteId(data + SlotOffset(payload, i), value);
    }
    return true;
}

bool ZRuntimeResourceIDAndResourcePtrCustomDeserializer::ProcessSegment(uint32_t id, const uint8_t* payload,
                                                                        uint32_t payloadSize, uint8_t* data,
                                                                        uint64_t dataSize, ZString& error) {
    if (id != bin1::kResourceIDAndPointerSegment) return true;
    uint32_t count = 0;
    if (!CheckSlots(payload, payloadSize, dataSize, "Runtime resource id and pointer", count, error)) return false;
    const uint32_t references = m_pReader != nullptr ? m_pReader->GetNumReferences() : 0;

    enum EFieldKind : uint8_t { FIELD_NULL_POINTER, FIELD_POINTER, FIELD_INVALID_ID, FIELD_ID };
    struct SField {
        EFieldKind m_eKind;
        uint32_t m_nReference;
    };
    TArray<SField> fields;
    fields.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* field = data + SlotOffset(payload, i);
        const uint32_t a = bin1::LoadU32(field);
        const uint32_t b = bin1::LoadU32(field + 4);
        SField parsed{FIELD_ID, b};
        if ((a & kPointerBit) != 0) {
            parsed = a == kNullPointerMark && b == 0 ? SField{FIELD_NULL_POINTER, 0} : SField{FIELD_POINTER, ~b};
        } else if (a == kInvalidIdMarkHigh && b == kNoReference) {
            parsed = SField{FIELD_INVALID_ID, 0};
        } else if (b == kNoReference) {
            parsed = SField{FIELD_INVALID_ID, 0};
        }
        if ((parsed.m_eKind == FIELD_POINTER || parsed.m_eKind == FIELD_ID) && parsed.m_nReference >= references) {
            return Fail(error,
                        "Runtime resource id and pointer segment: reference number %u of a resource with %u references",
                        parsed.m_nReference, references);
        }
        fields[i] = parsed;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* field = data + SlotOffset(payload, i);
        switch (fields[i].m_eKind) {
        case FIELD_NULL_POINTER:
            bin1::StoreU32(field, 0xFFFFFFFFu);
            bin1::StoreU32(field + 4, 0);
            break;
        case FIELD_POINTER: {
            const int32_t target = m_pReader->GetReferenceTarget(fields[i].m_nReference);
            bin1::StoreU32(field, uint32_t(target >= 0 ? target : -1));
            bin1::StoreU32(field + 4, 0);
            if (target >= 0) m_aResourcePtrs.PushBack(ZResourcePtr::FromIndex(target));
            break;
        }
        case FIELD_INVALID_ID: WriteId(field, ZRuntimeResourceID::Invalid()); break;
        case FIELD_ID: WriteId(field, m_pReader->GetReferenceRuntimeResourceID(fields[i].m_nReference)); break;
        }
    }
    return true;
}
