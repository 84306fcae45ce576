#include "system/io/ZTextReader.h"

#include "system/io/StreamObjects.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZTextReader::StaticTypeID(), 0},
    {ITextReader::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZTextReader::ZTextReader(IInputStream* stream, int32_t bufferSize) : m_pStream(stream), m_nFilled(0), m_nTaken(0) {
    if (m_pStream != nullptr) m_pStream->AddRef();
    const int32_t size = bufferSize <= 0 ? kDefaultBufferSize : bufferSize > kMaxBufferSize ? kMaxBufferSize : bufferSize;
    m_aBuffer.Resize(static_cast<uint32_t>(size));
}

ZTextReader::~ZTextReader() {
    if (m_pStream != nullptr) m_pStream->Release();
}

ZTextReader* ZTextReader::Create(IInputStream* stream, int32_t bufferSize) {
    return NewStreamObject<ZTextReader>(stream, bufferSize);
}

ZVariantRef ZTextReader::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZTextReader::AddRef() { return ReturnMinusOne(); }
int32_t ZTextReader::Release() {
    DeleteObject(this);
    return 0;
}
void* ZTextReader::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

IInputStream* ZTextReader::GetStream() { return m_pStream; }

bool ZTextReader::ReadLine(ZString& line) {
    char characters[kMaxLineLength];
    uint32_t length = 0;
    bool more = false; // a line feed ended the line, or the line was too long to end here
    while (m_pStream != nullptr) {
        if (m_nTaken >= m_nFilled) {
            const int64_t n = m_pStream->Read(m_aBuffer.Data(), m_aBuffer.Size());
            if (n <= 0) break; // the data has ended
            m_nFilled = static_cast<uint32_t>(n);
            m_nTaken = 0;
        }
        const uint8_t c = m_aBuffer[m_nTaken++];
        if (c == '\0') break;
        if (c == '\n') {
            more = true;
            break;
        }
        if (c == '\r') continue;
        characters[length++] = static_cast<char>(c);
        if (length == kMaxLineLength) {
            more = true;
            break;
        }
    }
    line = ZString::FromBytes(characters, length);
    return more;
}

bool ZTextReader::Reserved() { return false; }
