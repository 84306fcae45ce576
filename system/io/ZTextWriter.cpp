#include "system/io/ZTextWriter.h"

#include <cstdio>

#include "platform/os/DebugOutput.h"
#include "system/io/StreamObjects.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZTextWriter::StaticTypeID(), 0},
    {ITextWriter::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZTextWriter::ZTextWriter(IOutputStream* stream) : m_pStream(stream) {
    if (m_pStream != nullptr) m_pStream->AddRef();
}

ZTextWriter::~ZTextWriter() {
    if (m_pStream != nullptr) m_pStream->Release();
}

ZTextWriter* ZTextWriter::Create(IOutputStream* stream) { return NewStreamObject<ZTextWriter>(stream); }

ZVariantRef ZTextWriter::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }
int32_t ZTextWriter::AddRef() { return ReturnMinusOne(); }
int32_t ZTextWriter::Release() {
    DeleteObject(this);
    return 0;
}
void* ZTextWriter::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

IOutputStream* ZTextWriter::GetStream() { return m_pStream; }

bool ZTextWriter::Write(const void* buffer, int64_t count) {
    return m_pStream != nullptr && count >= 0 && m_pStream->Write(buffer, count) == count;
}

bool ZTextWriter::WriteString(const ZString& text) { return Write(text.CStr(), text.Length()); }

bool ZTextWriter::WriteLine(const ZString& text) { return WriteString(text) && Write("\r\n", 2); }

bool ZTextWriter::WriteFormatted(bool log, const char* format, va_list arguments) {
    if (format == nullptr) return false;
    char text[kMaxFormattedLength + 1];
    const int n = vsnprintf(text, sizeof text, format, arguments);
    if (n < 0) return false;
    const uint32_t length = uint32_t(n) < kMaxFormattedLength ? uint32_t(n) : kMaxFormattedLength;
    if (log) platform::DebugOutput(text);
    return Write(text, length);
}

bool ZTextWriter::Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool ok = WriteFormatted(false, format, arguments);
    va_end(arguments);
    return ok;
}

bool ZTextWriter::PrintfAndLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool ok = WriteFormatted(true, format, arguments);
    va_end(arguments);
    return ok;
}
