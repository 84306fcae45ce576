#include "system/serializer/ZBinaryDeserializer.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "runtime/core/module/ReferenceCounting.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/Bin1Types.h"
#include "system/serializer/SerializerSupport.h"
#include "system/serializer/ZBin1ValueChecker.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

const SInterfaceTableEntry kDeserializerInterfaces[] = {
    {ZBinaryDeserializer::StaticTypeID(), 0},
    {nullptr, 0},
};

// Segment payloads are read in pieces of this size, so that a stream shorter than its header
// claims fails before the whole claimed size is allocated.
constexpr uint32_t kPayloadPiece = 1u << 20;

} // namespace

ZBinaryDeserializer::ZBinaryDeserializer() : m_nRefCount(1), m_pStream(nullptr), m_bCollectTypes(false) {}

ZBinaryDeserializer::~ZBinaryDeserializer() = default;

ZVariantRef ZBinaryDeserializer::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZBinaryDeserializer::AddRef() { return CountedAddRef(m_nRefCount); }

int32_t ZBinaryDeserializer::Release() { return CountedRelease(this, m_nRefCount); }

void* ZBinaryDeserializer::QueryInterface(TypeID type) {
    return QueryInterfaceTable(this, kDeserializerInterfaces, type);
}

bool ZBinaryDeserializer::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_sError = serializer::FormatText(format, args);
    va_end(args);
    return false;
}

void ZBinaryDeserializer::AddCustomDeserializer(ICustomDeserializer* handler) {
    if (handler != nullptr) m_aHandlers.PushBack(handler);
}

// ---- header ----------------------------------------------------------------------------------

bool ZBinaryDeserializer::ReadHeader(const uint8_t* bytes, uint64_t available, bin1::SHeader& header) {
    std::memcpy(&header, bytes, sizeof header);
    if (!header.HasSignature()) return Fail("BIN1 reader: the image does not start with \"BIN1\"");
    if (header.m_nByteOrder != bin1::kByteOrderLittle)
        return Fail("BIN1 reader: byte order %u is not supported (only little-endian images)",
                    unsigned(header.m_nByteOrder));
    const uint32_t alignment = header.m_nAlignment;
    if ((alignment & (alignment - 1)) != 0)
        return Fail("BIN1 reader: alignment %u is not a power of two", alignment);
    if (header.GetDataSize() > available)
        return Fail("BIN1 reader: a data block of %u bytes does not fit the %llu bytes after the header",
                    header.GetDataSize(), (unsigned long long)available);
    return true;
}

bool ZBinaryDeserializer::SetStream(IInputStream* stream) {
    m_pStream = stream;
    m_aBuffer.Reset();
    m_sError = ZString();
    if (stream == nullptr) return Fail("BIN1 reader: no stream");
    m_aBuffer.Resize(bin1::kHeaderSize);
    const int64_t read = stream->Read(m_aBuffer.Data(), bin1::kHeaderSize);
    if (read != int64_t(bin1::kHeaderSize)) {
        m_aBuffer.Reset();
        return Fail("BIN1 reader: the stream holds %lld of the 16 header bytes", (long long)(read < 0 ? 0 : read));
    }
    // What the stream holds after the header, when it can tell.
    uint64_t available = ~0ull;
    const int64_t size = stream->GetSize();
    const int64_t position = stream->GetPosition();
    if (size >= 0 && position >= 0 && position <= size) available = uint64_t(size - position);
    bin1::SHeader header;
    if (!ReadHeader(m_aBuffer.Data(), available, header)) {
        m_aBuffer.Reset();
        return false;
    }
    return true;
}

uint32_t ZBinaryDeserializer::GetDataSize() const {
    if (m_aBuffer.Size() < bin1::kHeaderSize) return 0;
    return reinterpret_cast<const bin1::SHeader*>(m_aBuffer.Data())->GetDataSize();
}

uint32_t ZBinaryDeserializer::GetAlignment() const {
    if (m_aBuffer.Size() < bin1::kHeaderSize) return 1;
    const uint32_t alignment = m_aBuffer[5];
    return alignment != 0 ? alignment : 1;
}

// ---- segments --------------------------------------------------------------------------------

bool ZBinaryDeserializer::ApplyPointerFixups(const uint8_t* payload, uint32_t size, uint8_t* data, uint32_t dataSize) {
    if (size < 4) return Fail("BIN1 reader: pointer-fixup segment of %u bytes has no count", size);
    const uint32_t n = bin1::LoadU32(payload);
    if (4 + 4 * uint64_t(n) > size)
        return Fail("BIN1 reader: %u pointer fixups do not fit their segment of %u bytes", n, size);
    if (m_aRelocated.IsEmpty()) m_aRelocated.Resize(uint32_t((uint64_t(dataSize) / 8 + 63) / 64 + 1));

    // Check every slot before changing any: inside the block on an 8-byte boundary, not relocated
    // before, and holding the null mark or an offset no larger than the block.
    const uint8_t* offsets = payload + 4;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = bin1::LoadU32(offsets + 4 * uint64_t(i));
        if (uint64_t(offset) + 8 > dataSize || (offset & 7) != 0)
            return Fail("BIN1 reader: pointer fixup %u names offset %u, not an 8-byte slot of the %u-byte data block", i,
                        offset, dataSize);
        uint64_t& word = m_aRelocated[offset >> 9];
        const uint64_t bit = 1ull << ((offset >> 3) & 63);
        if ((word & bit) != 0) return Fail("BIN1 reader: the slot at offset %u is relocated twice", offset);
        word |= bit;
        const uint64_t value = bin1::LoadU64(data + offset);
        if (value != bin1::kNullOffset && (value & ~bin1::kNotOwnedBit) > dataSize)
            return Fail("BIN1 reader: the slot at offset %u holds offset %llu, past the %u-byte data block", offset,
                        (unsigned long long)(value & ~bin1::kNotOwnedBit), dataSize);
    }
    const uint64_t base = reinterpret_cast<uint64_t>(data);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = bin1::LoadU32(offsets + 4 * uint64_t(i));
        const uint64_t value = bin1::LoadU64(data + offset);
        uint64_t address;
        if (value == bin1::kNullOffset) {
            address = 0;
        } else {
            // The not-owned bit of an array's capacity word stays on the relocated address.
            address = (base + (value & ~bin1::kNotOwnedBit)) | (value & bin1::kNotOwnedBit);
        }
        bin1::StoreU64(data + offset, address);
    }
    return true;
}

bool ZBinaryDeserializer::ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t size, uint8_t* data,
                                         uint32_t dataSize) {
    for (ICustomDeserializer* handler : m_aHandlers) {
        ZString error;
        if (!handler->ProcessSegment(id, payload, size, data, dataSize, error)) {
            if (error.IsEmpty()) return Fail("BIN1 reader: a handler rejected segment 0x%08X", id);
            return Fail("%s", error.CStr());
        }
    }
    if (id == bin1::kPointerFixupSegment) return ApplyPointerFixups(payload, size, data, dataSize);
    if (id == bin1::kTypeIDSegment && m_bCollectTypes) {
        // A checked read needs the set of types the image names.
        ZTypeIDCustomDeserializer::SParsedSegment segment;
        ZString error;
        if (!ZTypeIDCustomDeserializer::ParseSegment(payload, size, data, dataSize, segment, error))
            return Fail("%s", error.CStr());
        for (TypeID type : segment.m_aTypes) m_aImageTypes.PushBack(type);
    }
    return true;
}

bool ZBinaryDeserializer::CheckRoot(uint8_t* data, uint32_t dataSize, TypeID rootType) {
    if (rootType == nullptr) return true;
    std::sort(m_aImageTypes.begin(), m_aImageTypes.end(),
              [](TypeID a, TypeID b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    ZBin1ValueChecker checker(data, dataSize, m_aImageTypes);
    if (!checker.Check(serializer::InfoOf(rootType))) return Fail("%s", checker.GetErrorText().CStr());
    return true;
}

bool ZBinaryDeserializer::MarkArraysNotOwned(uint8_t* data, uint32_t dataSize) {
    // Each run of adjacent relocated slots: an optional string or variant slot, then arrays of
    // three slots each, whose third is the capacity word.
    auto markRun = [&](uint64_t first, uint64_t count) {
        if (count % 3 == 2)
            return Fail("BIN1 reader: the %llu adjacent pointer slots from offset %llu on are no whole arrays",
                        (unsigned long long)count, (unsigned long long)(first * 8));
        for (uint64_t slot = first + count % 3; slot < first + count; slot += 3) {
            uint8_t* capacity = data + (slot + 2) * 8;
            const uint64_t word = bin1::LoadU64(capacity);
            if (word != 0) bin1::StoreU64(capacity, word | bin1::kNotOwnedBit);
        }
        return true;
    };
    const uint64_t slots = uint64_t(dataSize) / 8;
    uint64_t runStart = 0;
    uint64_t runLength = 0;
    for (uint32_t w = 0; w < m_aRelocated.Size() && uint64_t(w) * 64 < slots; ++w) {
        const uint64_t bits = m_aRelocated[w];
        if (bits == 0 && runLength == 0) continue;
        for (uint32_t b = 0; b < 64; ++b) {
            const uint64_t slot = uint64_t(w) * 64 + b;
            if ((bits >> b) & 1) {
                if (runLength++ == 0) runStart = slot;
            } else if (runLength != 0) {
                if (!markRun(runStart, runLength)) return false;
                runLength = 0;
                if ((bits >> b) == 0) break; // nothing more in this word
            }
        }
    }
    return runLength == 0 || markRun(runStart, runLength);
}

bool ZBinaryDeserializer::FinishRead(uint8_t* data, uint32_t dataSize, TypeID rootType) {
    return rootType != nullptr ? CheckRoot(data, dataSize, rootType) : MarkArraysNotOwned(data, dataSize);
}

void ZBinaryDeserializer::EndRead() {
    m_aBuffer.Clear();
    m_aRelocated.Clear();
    m_aImageTypes.Clear();
    m_bCollectTypes = false;
}

// ---- reads -----------------------------------------------------------------------------------

bool ZBinaryDeserializer::ReadFromStream(void* destination, TypeID rootType) {
    m_sError = ZString();
    if (m_pStream == nullptr) return Fail("BIN1 reader: no stream");
    if (m_aBuffer.Size() < bin1::kHeaderSize) {
        if (m_sError.IsEmpty()) Fail("BIN1 reader: no valid header was read");
        return false;
    }
    bin1::SHeader header;
    std::memcpy(&header, m_aBuffer.Data(), sizeof header);
    const uint32_t dataSize = header.GetDataSize();
    uint8_t* data = static_cast<uint8_t*>(destination);
    bool ok = true;
    if (data == nullptr && dataSize != 0) {
        ok = Fail("BIN1 reader: no buffer for the data block");
    } else if (reinterpret_cast<uintptr_t>(data) % GetAlignment() != 0) {
        ok = Fail("BIN1 reader: the buffer is not aligned to %u bytes", GetAlignment());
    } else if (dataSize != 0 && m_pStream->Read(data, dataSize) != int64_t(dataSize)) {
        ok = Fail("BIN1 reader: the stream ends inside the %u-byte data block", dataSize);
    }
    m_bCollectTypes = rootType != nullptr;
    for (uint32_t k = 0; ok && k < header.m_nSegmentCount; ++k) {
        uint8_t segmentHeader[8];
        if (m_pStream->Read(segmentHeader, 8) != 8) {
            ok = Fail("BIN1 reader: the stream ends before segment %u of %u", k, unsigned(header.m_nSegmentCount));
            break;
        }
        const uint32_t id = bin1::LoadU32(segmentHeader);
        const uint32_t size = bin1::LoadU32(segmentHeader + 4);
        m_aBuffer.Reset();
        for (uint32_t done = 0; ok && done < size;) {
            const uint32_t piece = std::min(size - done, kPayloadPiece);
            m_aBuffer.Resize(done + piece);
            if (m_pStream->Read(m_aBuffer.Data() + done, piece) != int64_t(piece)) {
                ok = Fail("BIN1 reader: the stream ends inside segment 0x%08X of %u bytes", id, size);
            }
            done += piece;
        }
        if (ok) ok = ProcessSegment(id, m_aBuffer.Data(), size, data, dataSize);
    }
    if (ok) ok = FinishRead(data, dataSize, rootType);
    EndRead();
    return ok;
}

void* ZBinaryDeserializer::ReadInPlace(TypeID rootType) {
    m_sError = ZString();
    if (m_pStream == nullptr) {
        Fail("BIN1 reader: no stream");
        return nullptr;
    }
    auto* memory = static_cast<ZMemoryInputStream*>(m_pStream->QueryInterface(ZMemoryInputStream::StaticTypeID()));
    if (memory == nullptr) {
        Fail("BIN1 reader: reading in place needs a memory input stream");
        return nullptr;
    }
    const int64_t size = memory->GetSize();
    return ReadInPlace(const_cast<uint8_t*>(memory->GetData()), size > 0 ? uint64_t(size) : 0, rootType);
}

void* ZBinaryDeserializer::ReadInPlace(void* imageBytes, uint64_t size, TypeID rootType) {
    m_sError = ZString();
    m_aBuffer.Clear();
    uint8_t* image = static_cast<uint8_t*>(imageBytes);
    if (image == nullptr || size < bin1::kHeaderSize) {
        Fail("BIN1 reader: an image of %llu bytes has no header", (unsigned long long)(image == nullptr ? 0 : size));
        return nullptr;
    }
    bin1::SHeader header;
    if (!ReadHeader(image, size - bin1::kHeaderSize, header)) return nullptr;
    uint8_t* data = image + bin1::kHeaderSize;
    const uint32_t alignment = header.m_nAlignment != 0 ? header.m_nAlignment : 1;
    if (reinterpret_cast<uintptr_t>(data) % alignment != 0) {
        Fail("BIN1 reader: the image's data block is not aligned to %u bytes", alignment);
        return nullptr;
    }
    const uint32_t dataSize = header.GetDataSize();
    m_bCollectTypes = rootType != nullptr;
    uint64_t position = bin1::kHeaderSize + uint64_t(dataSize);
    bool ok = true;
    for (uint32_t k = 0; ok && k < header.m_nSegmentCount; ++k) {
        if (size - position < 8) {
            ok = Fail("BIN1 reader: the image ends before segment %u of %u", k, unsigned(header.m_nSegmentCount));
            break;
        }
        const uint32_t id = bin1::LoadU32(image + position);
        const uint32_t payloadSize = bin1::LoadU32(image + position + 4);
        if (payloadSize > size - position - 8) {
            ok = Fail("BIN1 reader: the image ends inside segment 0x%08X of %u bytes", id, payloadSize);
            break;
        }
        ok = ProcessSegment(id, image + position + 8, payloadSize, data, dataSize);
        position += 8 + uint64_t(payloadSize);
    }
    if (ok) ok = FinishRead(data, dataSize, rootType);
    EndRead();
    return ok ? data : nullptr;
}
