#include "system/xml/ZSXMLParser.h"

#include <expat.h>

#include "runtime/core/memory/MemoryManager.h"

namespace {

static_assert(sizeof(XML_Char) == 1, "Expat must hand out UTF-8 text");

ISXMLParserCallback* CallbackOf(void* userData) { return static_cast<ISXMLParserCallback*>(userData); }

ZString ErrorText(XML_Error code) {
    const XML_LChar* text = XML_ErrorString(code);
    return text != nullptr ? ZString::FromCString(text) : ZString::FromLiteral("unknown XML error");
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
    ISXMLParserCallback* callback = CallbackOf(userData);
    callback->StartElement(ZString::FromCString(name));
    for (const XML_Char** at = attributes; at != nullptr && at[0] != nullptr; at += 2) {
        callback->Attribute(ZString::FromCString(at[0]), ZString::FromCString(at[1]));
    }
}

void XMLCALL OnEndElement(void* userData, const XML_Char* name) {
    CallbackOf(userData)->EndElement(ZString::FromCString(name));
}

void XMLCALL OnCharacterData(void* userData, const XML_Char* text, int length) {
    // The text ends at its first zero byte, if any.
    CallbackOf(userData)->CharacterData(ZString::FromCStringN(text, length));
}

} // namespace

ZVariantRef ZSXMLParser::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZSXMLParser::AddRef() { return ReturnMinusOne(); }

int32_t ZSXMLParser::Release() {
    DeleteObject(this);
    return 0;
}

void* ZSXMLParser::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {
        {StaticTypeID(), 0},
        {ISXMLParser::StaticTypeID(), 0},
        {nullptr, 0},
    };
    return QueryInterfaceTable(this, kTable, type);
}

bool ZSXMLParser::Parse(IInputStream* stream, ISXMLParserCallback* callback) {
    if (callback == nullptr) return false;

    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        callback->OnError(ErrorText(XML_ERROR_NO_MEMORY), 0, 0);
        return false;
    }
    XML_SetUserData(parser, callback);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);

    bool failed = false;
    char buffer[kReadSize];
    while (stream != nullptr && stream->IsOpen()) {
        const int64_t read = stream->Read(buffer, kReadSize);
        if (read <= 0) break;
        if (XML_Parse(parser, buffer, static_cast<int>(read), XML_FALSE) == XML_STATUS_ERROR) {
            failed = true;
            break;
        }
    }
    if (!failed && XML_Parse(parser, buffer, 0, XML_TRUE) == XML_STATUS_ERROR) failed = true;

    if (failed) {
        const ZString message = ErrorText(XML_GetErrorCode(parser));
        const auto line = static_cast<uint32_t>(XML_GetCurrentLineNumber(parser));
        const auto column = static_cast<uint32_t>(XML_GetCurrentColumnNumber(parser));
        XML_ParserFree(parser);
        callback->OnError(message, line, column);
        return false;
    }
    XML_ParserFree(parser);
    return true;
}
