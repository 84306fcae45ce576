#include "system/io/ZBinaryReader.h"

#include "system/io/StreamObjects.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZBinaryReader::StaticTypeID(), 0},
    {IFormattedReader::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZBinaryReader::ZBinaryReader(IInputStream* stream, bool byteSwap) : m_pStream(stream), m_bByteSwap(byteSwap) {
    if (m_pStream != nullptr) m_pStream->AddRef();
}

ZBinaryReader::~ZBinaryReader() {
    if (m_pStream != nullptr) m_pStream->Release();
}

ZBinaryReader* ZBinaryReader::Create(IInputStream* stream, bool byteSwap) {
    return NewStreamObject<ZBinaryReader>(stream, byteSwap);
}

ZVariantRef ZBinaryReader::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZBinaryReader::AddRef() { return ReturnMinusOne(); }
int32_t ZBinaryReader::Release() {
    DeleteObject(this);
    return 0;
}
void* ZBinaryReader::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

IInputStream* ZBinaryReader::GetStream() { return m_pStream; }

bool ZBinaryReader::ReadBytes(void* buffer, int64_t count) {
    return m_pStream != nullptr && count >= 0 && m_pStream->Read(buffer, count) == count;
}

bool ZBinaryReader::ReadString(ZString& value) {
    uint32_t count = 0;
    if (!ReadBytes(&count, sizeof count)) return false;
    if (count == 0) {
        value = ZString();
        return true;
    }
    if (count > ZString::kLengthMask + 1u) return false;
    const int64_t size = m_pStream->GetSize();
    const int64_t position = m_pStream->GetPosition();
    if (size >= 0 && position >= 0 && int64_t(count) > size - position) return false;

    char* buffer = static_cast<char*>(MemAlloc(size_t(count) + 1));
    if (buffer == nullptr) return false;
    const bool complete = ReadBytes(buffer, count);
    if (complete) {
        buffer[count] = '\0';
        value = ZString::FromCString(buffer); // up to the first zero byte
    }
    MemFree(buffer);
    return complete;
}

bool ZBinaryReader::ReadValue(void* value, TypeID type) {
    const TypeID plain = UnqualifiedType(type);
    if (plain == nullptr || value == nullptr) return false;
    switch (plain->m_nBasicType) {
    case BASICTYPE_INT8:
    case BASICTYPE_UINT8:
    case BASICTYPE_CHAR: return ReadBytes(value, 1);
    case BASICTYPE_BOOL: {
        uint8_t byte = 0;
        if (!ReadBytes(&byte, 1)) return false;
        *static_cast<bool*>(value) = byte != 0;
        return true;
    }
    case BASICTYPE_INT16:
    case BASICTYPE_UINT16: return ReadBytes(value, 2);
    case BASICTYPE_INT32:
    case BASICTYPE_UINT32:
    case BASICTYPE_FLOAT32: return ReadBytes(value, 4);
    case BASICTYPE_FLOAT64: return ReadBytes(value, 8);
    case BASICTYPE_ZSTRING: return ReadString(*static_cast<ZString*>(value));
    default: return false;
    }
}

bool ZBinaryReader::Reserved() { return false; }
