#include "system/io/ZBinaryWriter.h"

#include <cstring>

#include "system/io/StreamObjects.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZBinaryWriter::StaticTypeID(), 0},
    {IFormattedWriter::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZBinaryWriter::ZBinaryWriter(IOutputStream* stream, bool byteSwap) : m_pStream(stream), m_bByteSwap(byteSwap) {
    if (m_pStream != nullptr) m_pStream->AddRef();
}

ZBinaryWriter::~ZBinaryWriter() {
    if (m_pStream != nullptr) m_pStream->Release();
}

ZBinaryWriter* ZBinaryWriter::Create(IOutputStream* stream, bool byteSwap) {
    return NewStreamObject<ZBinaryWriter>(stream, byteSwap);
}

ZVariantRef ZBinaryWriter::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZBinaryWriter::AddRef() { return ReturnMinusOne(); }
int32_t ZBinaryWriter::Release() {
    DeleteObject(this);
    return 0;
}
void* ZBinaryWriter::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZBinaryWriter::WriteBytes(const void* buffer, int64_t count) {
    return m_pStream != nullptr && count >= 0 && m_pStream->Write(buffer, count) == count;
}

bool ZBinaryWriter::WriteOrdered(const void* value, uint32_t size) {
    uint8_t bytes[8];
    memcpy(bytes, value, size);
    if (m_bByteSwap) {
        for (uint32_t i = 0; i < size / 2; ++i) {
            const uint8_t swap = bytes[i];
            bytes[i] = bytes[size - 1 - i];
            bytes[size - 1 - i] = swap;
        }
    }
    return WriteBytes(bytes, size);
}

bool ZBinaryWriter::WriteValue(const void* value, TypeID type) {
    const TypeID plain = UnqualifiedType(type);
    if (plain == nullptr || value == nullptr) return false;
    switch (plain->m_nBasicType) {
    case BASICTYPE_INT8:
    case BASICTYPE_UINT8:
    case BASICTYPE_CHAR:
    case BASICTYPE_BOOL: return WriteBytes(value, 1);
    case BASICTYPE_INT16:
    case BASICTYPE_UINT16: return WriteOrdered(value, 2);
    case BASICTYPE_INT32:
    case BASICTYPE_UINT32:
    case BASICTYPE_FLOAT32: return WriteOrdered(value, 4);
    case BASICTYPE_INT64:
    case BASICTYPE_UINT64:
    case BASICTYPE_FLOAT64: return WriteOrdered(value, 8);
    case BASICTYPE_ZSTRING: {
        const ZString& text = *static_cast<const ZString*>(value);
        const uint32_t count = text.Length() + 1;
        // The characters and the zero after them, written separately: a borrowed string's
        // characters need not be followed by a zero in memory.
        static const char kZero = '\0';
        return WriteOrdered(&count, 4) && WriteBytes(text.CStr(), text.Length()) && WriteBytes(&kZero, 1);
    }
    default: return false;
    }
}

bool ZBinaryWriter::Reserved() { return false; }
